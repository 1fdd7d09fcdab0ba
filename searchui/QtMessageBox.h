#pragma once
// Shows the application's message boxes (MessageBox, AfxMessageBox) with
// QMessageBox. The desktop program installs it at start.

void InstallQtMessageBoxHandler();
