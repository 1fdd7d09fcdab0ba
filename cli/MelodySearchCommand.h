// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two things midisearch does: search files and folders for a melody, and
// list the file codes of files. Each returns the process's exit status.

#include "MelodyPosition.h"
#include "Options.h"

#include <atomic>
#include <optional>
#include <cstddef>
#include <cstdio>
#include <string>

// Set (for example by the SIGINT handler) to stop the run: no further files are
// started, those in flight finish, and the run returns 130.
extern std::atomic<bool> g_bStopRequested;

struct CEarQuery;
struct CSearchQuery;

// The query of a search: by ear (--hum, --contour) into ear, which query then
// refers to, or the melody's note names checked with the rules of the note
// boxes and the wrong notes allowed against the melody. 0 when it is ready,
// else the exit status after a message on err.
int PrepareMelodyQuery(const CSearchOptions& options, std::FILE* err, CEarQuery& ear, CSearchQuery& query);

class COutputWriter;
class CProgressLine;
struct CFileCodeResult;
// A message about a file or folder on err, after the output so far.
void PrintFileError(COutputWriter& writer, std::FILE* err, CProgressLine& progress, const std::string& strMessage);
// A search result: a file that could not be read is named on err and
// counted in nErrors; a hit is counted in nFound. True for a hit.
bool CountResult(const CFileCodeResult& result, COutputWriter& writer, std::FILE* err, CProgressLine& progress,
                 std::size_t& nErrors, std::size_t& nFound);

// Checks the melody's note names with the rules of the note boxes and the
// wrong notes allowed against the melody; prints the message of a rejected name
// or of too many wrong notes on err and returns 2, else searches every PATH.
// Prints every matching file's path on out in walk order or, with
// --wrong-notes, WRONGNOTES<TAB>PATH per hit at the end, fewest wrong notes
// first and in path order among as many. 0: hits, 1: none.
int RunMelodySearch(const CSearchOptions& options, std::FILE* out, std::FILE* err);

// With --where, the fields a hit line carries after the file's path or name:
// TRACK<TAB>CHANNEL<TAB>BAR:BEAT<TAB>SECONDS of the melody's first occurrence
// in the file at strPath, or three tabs when it cannot be found there again.
std::string WhereFields(const std::string& strPath, const std::string& strMelodyCode, bool bEveryKey,
                        bool bIgnoreHarmony, int nWrongNotes);

// The exit status at the end of a search whose hits are all written: 130
// when stopped by a signal (the output flushed, a write it cut short is no
// failure), 2 after a failed write (reported on err) or when a file could not
// be read, else 0 with a hit and 1 without.
int EndOfSearchStatus(COutputWriter& writer, std::FILE* err, bool bUnreadable, bool bFound);

// The position of a hit of a search by ear at its distance.
std::optional<CMelodyPosition> EarPosition(const std::string& strPath, const CEarQuery& query, int nDistance);

// Prints CODE<TAB>PATH for every path in argument order. 0 (130 if stopped).
int RunCodeListing(const CSearchOptions& options, std::FILE* out, std::FILE* err);
