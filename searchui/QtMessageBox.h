// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shows the application's message boxes (MessageBox, AfxMessageBox) with
// QMessageBox. The desktop program installs it at start.

void InstallQtMessageBoxHandler();
