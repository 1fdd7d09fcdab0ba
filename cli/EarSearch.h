// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// midisearch by ear: --hum FILE (a recording of the tune sung, hummed,
// whistled or played), --contour CODE (a Parsons code) and --transcribe FILE
// (the notes heard in a recording).

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "EarScan.h"
#include "Options.h"

// True for --hum and --contour: hits are ranked by distance, best first.
bool IsEarSearch(const CSearchOptions& options);

// A query by ear, ready to match file codes.
struct CEarQuery {
    std::string strCode; // the melody code heard, or the contour
    bool bContour = false;
    int nMaxDistance = 0;
    std::shared_ptr<const CEarScanner> pScanner; // set by PrepareEarQuery

    // The file's distance from the query, -1 when it is too far to count:
    // given its ear code in letters, or as pitch classes.
    int Distance(std::string_view fileCode) const;
    int DistanceOfClasses(std::string_view classes) const;
};

// Reads and transcribes the recording of --hum, or checks the code of
// --contour. 0 when the query is ready; else the exit status after a message
// on err: 2 for a recording that cannot be read or a contour that is no
// Parsons code, 1 when no tune was heard in the recording.
int PrepareEarQuery(const CSearchOptions& options, std::FILE* err, CEarQuery& query);

// --transcribe: START<TAB>DURATION<TAB>MIDI<TAB>NAME per note heard. 0 notes
// printed, 1 none heard, 2 the recording cannot be read.
int RunTranscription(const CSearchOptions& options, std::FILE* out, std::FILE* err);
