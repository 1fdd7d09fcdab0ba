// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "MessageBox.h"

#include <cstdio>
#include <utility>

namespace {

// Passes each box to one process-wide handler, or prints its text and answers with its first
// button when none is set.
MessageBoxHandler& Handler()
{
    static MessageBoxHandler handler;
    return handler;
}

int FirstButton(unsigned style)
{
    // Icon bits are masked off: MB_YESNO | MB_ICONQUESTION is 0x0024, which leaves 0x0004 and
    // gives IDYES.
    switch (style & MB_TYPEMASK) {
    case MB_YESNO:
    case MB_YESNOCANCEL:
        return IDYES;
    default:
        return IDOK;
    }
}

} // namespace

int MessageBox(QWidget* parent, const std::string& text, const std::string& caption, unsigned style)
{
    if (const auto& handler = Handler())
        return handler(parent, text, caption, style);
    std::fprintf(stderr, "%s\n", text.c_str());
    return FirstButton(style);
}

int AfxMessageBox(const std::string& text, unsigned style)
{
    return MessageBox(nullptr, text, kAppTitle, style);
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler)
{
    // Passing an empty handler brings back the stderr answer.
    return std::exchange(Handler(), std::move(handler));
}
