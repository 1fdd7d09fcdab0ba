// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application's message box, reachable from every layer. Windows install a
// handler that shows a real box; tests install one that records and answers.
// Without a handler the text goes to stderr and the box's first button answers.

#include <functional>
#include <string>

class QWidget;

// Buttons and icons of a box, combined with |.
constexpr unsigned MB_OK = 0x0000;
constexpr unsigned MB_OKCANCEL = 0x0001;
constexpr unsigned MB_YESNOCANCEL = 0x0003;
constexpr unsigned MB_YESNO = 0x0004;
constexpr unsigned MB_ICONSTOP = 0x0010;
constexpr unsigned MB_ICONERROR = MB_ICONSTOP;
constexpr unsigned MB_ICONQUESTION = 0x0020;
constexpr unsigned MB_ICONEXCLAMATION = 0x0030;
constexpr unsigned MB_ICONINFORMATION = 0x0040;
constexpr unsigned MB_TYPEMASK = 0x000F;
constexpr unsigned MB_ICONMASK = 0x00F0;

// What a box returns (also the result codes of dialogs).
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// The application title, the caption of the framework's own boxes.
inline constexpr const char* kAppTitle = "MIDI";

using MessageBoxHandler =
    std::function<int(QWidget* parent, const std::string& text, const std::string& caption, unsigned style)>;

// Shows a box and returns the button pressed.
int MessageBox(QWidget* parent, const std::string& text, const std::string& caption, unsigned style);

// A box captioned with the application title.
int AfxMessageBox(const std::string& text, unsigned style = MB_OK);

// Installs a handler and returns the one it replaces (empty for the default).
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);
