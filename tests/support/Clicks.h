// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Acting on widgets as a person does: mouse clicks on a row's or a header
// section's place on the screen, so that the widget's own handling (current
// row, selection, clickable sections) takes part as it does for a user, and
// typing with key events; and waiting for the event loop.

#include <Qt>

#include <functional>

class QMainWindow;
class QString;
class QTreeView;
class QWidget;

namespace miditest {

// Clicks the middle of row nRow's first cell (the row must be on screen).
void ClickRow(QTreeView* pList, int nRow, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Double-clicks the middle of row nRow's first cell.
void DoubleClickRow(QTreeView* pList, int nRow);

// Clicks the middle of the header section of column nColumn.
void ClickHeader(QTreeView* pList, int nColumn);

// Opens a menu of the window's menu bar and clicks one of its items, both
// with the mouse (texts with their "&"). False when either is not there.
bool ClickMenuItem(QMainWindow* pWindow, const QString& strMenu, const QString& strItem);

// Types text into pWidget a key at a time, letters outside ASCII too (which
// QTest::keyClicks cannot type).
void TypeText(QWidget* pWidget, const QString& text);

// Lets the GUI thread handle events until bDone() holds, a minute at most
// (a guard against a hang); returns bDone(). For news that comes from another
// thread, such as a player's.
bool RunUntil(const std::function<bool()>& bDone);

} // namespace miditest
