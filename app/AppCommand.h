// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs one user command the way the application's top-level handler does: a
// database or other error that the command itself does not catch ends the
// command, and its text is shown in a box with a stop icon, captioned "MIDI".
// Qt must never see an exception leave a slot, so every menu command, button
// and header click goes through here.

#include <exception>
#include <utility>

#include "DBException.h"
#include "MessageBox.h"

template <class F>
void AfxRunCommand(F&& command)
{
    try {
        std::forward<F>(command)();
    } catch (const CDBException& e) {
        AfxMessageBox(e.m_strError, MB_OK | MB_ICONSTOP);
    } catch (const std::exception& e) {
        AfxMessageBox(e.what(), MB_OK | MB_ICONSTOP);
    }
}
