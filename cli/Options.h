// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line of midisearch, parsed into one struct so that further
// options (and further modes) can be added in one place.

#include "OutputWriter.h"

#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

struct CSearchOptions {
    enum class Mode { Search, Code, Help, Version, Catalogue, ClearCache, Transcribe };
    Mode mode = Mode::Search;
    bool bEveryKey = false;      // --every-key: "Try in every key signature"
    bool bIgnoreHarmony = false; // --ignore-harmony: "Ignore harmony notes"
    bool bMelodyGiven = false;
    std::string strMelody;       // --melody "C Eb g"
    std::vector<std::string> paths;
    std::string strDsn = "midi"; // --dsn NAME: the data source of --catalogue
    bool bWrongNotesGiven = false;
    int nWrongNotes = 0;         // --wrong-notes K: "Wrong notes allowed"
    bool bWhere = false;         // --where: each hit's position after it
    bool bNoCache = false;       // --no-cache: read every file, leave the cache alone
    bool bClearCache = false;    // --clear-cache: empty the cache first
    // Searches by ear: ranked by distance, best first, at most nTop hits.
    std::string strHumFile;        // --hum FILE: a recording of the tune
    bool bContourGiven = false;
    std::string strContour;        // --contour CODE: a Parsons code (U, D, R)
    std::string strTranscribeFile; // --transcribe FILE: the notes heard
    int nTop = 10;                 // --top N
    OutputFormat format = OutputFormat::Plain; // -0/--null, --json
};

// A command line that cannot be run; what() says why.
class CUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses argv[1..argc-1]. Throws CUsageError.
CSearchOptions ParseOptions(int argc, const char* const* argv);

// The --help text.
const char* UsageText();

// The melody's note names: the text split at blanks (spaces and tabs).
std::vector<std::string> SplitNoteNames(const std::string& strMelody);

// The twelve note boxes of a melody (text, caret position -1): each name one
// box, first name first box, the rest empty, so no name is an empty first box.
// More than twelve names is refused: the message goes to err and the result
// is false.
bool MelodyNoteBoxes(const std::string& strMelody, std::FILE* err, std::vector<std::pair<std::string, int>>& boxes);
