// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Playing a hit of a melody search from the results dialogs: from the start
// of the bar that holds the melody's first note (for SMPTE time, one second
// before it), after checking that the file still holds the melody.

#include <string>

#include <QString>

#include "MelodyPosition.h"

class QWidget;

// Finds the melody in strPath again with the search's query and plays the
// file from that hit's bar through the application's player. A file that is
// still a MIDI file but no longer holds the melody gives one box over pOwner
// saying it changed since the search; a vanished file or one that is no MIDI
// file is the player's to report, also over pOwner. strTitle and nTuneID
// name the tune for the now-playing line and marks (see CTunePlayer::Play).
// A contour's query (bContour) finds the contour's run again.
void PlayHit(QWidget* pOwner, const std::string& strPath, const CMelodyQuery& query, const QString& strTitle = {},
             long nTuneID = 0);
