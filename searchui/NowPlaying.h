// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the windows show of the tune that plays: a line saying which tune, how
// far it has come and that it ended; Stop buttons and menu items enabled only
// while a tune plays; and a play mark on the rows of the playing tune.

#include <functional>

class QAction;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// A label named "IDC_NOW_PLAYING" on pParent that follows the player's
// now-playing text.
QLabel* CreateNowPlayingLabel(QWidget* pParent);

// Keeps pStop (a button or an action) enabled exactly while a tune plays.
void EnableWhilePlaying(QPushButton* pStop);
void EnableWhilePlaying(QAction* pStop);

// Which rows of a list show the tune that plays (asked only while one plays).
using PlayingRowTest = std::function<bool(const QTreeWidgetItem* pRow)>;

// Marks the rows of pList that isPlaying picks with a play icon in their first
// column, now and whenever the player starts or ends a tune, and clears the
// mark of every other row. Call again after refilling the list.
void FollowPlayingRows(QTreeWidget* pList, PlayingRowTest isPlaying);
void MarkPlayingRows(QTreeWidget* pList, const PlayingRowTest& isPlaying);
