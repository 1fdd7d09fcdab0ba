// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where in a file the melody is: the track, channel, time and bar of the note
// that starts the melody's first occurrence in the file code.
//
// The file is read again with the reader's own rules (CMIDIFileReader), which
// records where each letter of the code came from; only files already found
// are read this way, so a search without hits costs nothing more.

#include "MIDIFileReader.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

struct CMelodyPosition {
    std::size_t nIndex = 0;   // index of the first note in the file code
    int nWrongNotes = 0;      // the file's least number of wrong notes
    int nTrack = 0;           // 1 = the first track chunk read
    int nChannel = 0;         // 1..16
    double dSeconds = 0.0;    // from the start of the file, through the tempo map
    bool bHasBar = false;     // false for SMPTE time (and a division of 0)
    std::uint64_t nBar = 0;   // counted from 1
    std::uint32_t nBeat = 0;  // counted from 1, in the signature's beat note
    std::uint32_t dwTick = 0;     // the note's time in ticks
    // Where playing the hit starts, in ticks: the start of the note's bar, or
    // with SMPTE time one second before the note (0 at the earliest).
    std::uint32_t dwPlayTick = 0;
};

// What a search looked for: enough to find a hit's position again.
struct CMelodyQuery {
    std::string strMelodyCode; // or, with bContour, the contour's steps (U, D, R)
    bool bEveryKey = false;
    bool bIgnoreHarmony = false;
    int nWrongNotes = 0;
    bool bContour = false; // a contour is always searched by ear
    // A search by ear: the hit stands on whichever of the file's lines (its
    // ear code, see CMIDIFileReader::ParseEarCode) is nearest the query.
    bool bByEar = false;
};

// The query of a search by ear at one hit: the notes heard (their code
// letters), found in every key on the file's lines, or with bContour a
// contour's steps; nDistance is the hit's distance from them (or the most
// the search allowed: the file's least distance is found first).
CMelodyQuery EarHitQuery(std::string strCode, bool bContour, int nDistance);

// Where in the file at strPath the search for query finds its hit: the
// melody's first note (FindMelodyPositionInFile) or, by ear, that of the
// notes heard or the contour's steps on the line the distance came from
// (FindEarPositionInFile). Empty when it is not there or the file cannot be
// read. Safe on any thread. Every front end finds its hits' positions through
// this.
std::optional<CMelodyPosition> FindHitPosition(const std::string& strPath, const CMelodyQuery& query);

// The position of the first occurrence of melodyCode in the file code of the
// Standard MIDI File data, read with bIgnoreHarmony; with bEveryKey the
// earliest occurrence in any of the twelve keys. With nWrongNotes above 0 the
// file's least number of wrong notes is found first (as the near search does,
// up to nWrongNotes) and the position is that of the first note of the
// earliest run of the code with that many. Empty when the melody is not there.
std::optional<CMelodyPosition> FindMelodyPosition(std::span<const unsigned char> data, std::string_view melodyCode,
                                                  bool bEveryKey, bool bIgnoreHarmony, int nWrongNotes);

// As above for the file at strPath; empty also when it cannot be read.
std::optional<CMelodyPosition> FindMelodyPositionInFile(const std::string& strPath, std::string_view melodyCode,
                                                        bool bEveryKey, bool bIgnoreHarmony, int nWrongNotes);

// The contour of a code (one letter fewer than the code): U where the next
// note is higher, D lower, R the same. Codes hold pitch classes, so a step
// counts as up when the nearer way from one class to the next is up (1 to 6
// semitones), down otherwise.
std::string ContourOfCode(std::string_view code);

// Where the file at strPath holds the contour: FindEarPositionInFile for
// its steps, the first note of the earliest run whose steps are the file's
// least distance from the contour (steps replaced, left out or put in), if
// that is at most nMaxDistance, on the first of its lines that has it.
std::optional<CMelodyPosition> FindContourPositionInFile(const std::string& strPath, std::string_view contour,
                                                         int nMaxDistance);

// Reads the file at strPath with bIgnoreHarmony, recording where its notes
// are, and returns what find makes of its code and recording; empty when the
// file cannot be read.
using PositionFinder =
    std::function<std::optional<CMelodyPosition>(const std::string& code, const CFileRecording& recording)>;
std::optional<CMelodyPosition> FindPositionInFile(const std::string& strPath, bool bIgnoreHarmony,
                                                  const PositionFinder& find);

// Where a hit starts in a file code: the index of its first note, and the
// file's number of wrong notes.
struct CNoteFound {
    std::size_t nIndex;
    int nWrongNotes;
};
// As FindPositionInFile, for a find that needs only the code: a large file
// is read twice, the second time for the place of the one note found, so
// that the places of all its notes are never held.
using NoteFinder = std::function<std::optional<CNoteFound>(const std::string& code)>;
std::optional<CMelodyPosition> FindNotePositionInFile(const std::string& strPath, bool bIgnoreHarmony,
                                                      const NoteFinder& find);

// Where a search by ear finds its hit in an ear code (lines each after a
// kLineBreakLetter, as CMIDIFileReader::ParseEarCode gives them): the file's
// least distance from query over its lines, as SungMelodyDistance (the notes
// heard in every key) or with bContour ContourDistance (on the steps of each
// line) counts it, if that is at most nMaxDistance; and the first note of the
// earliest run at that distance on the first line that has it, the line the
// distance came from. nIndex is the note's index in earCode.
std::optional<CNoteFound> FindEarHit(std::string_view earCode, std::string_view query, bool bContour,
                                     int nMaxDistance);

// The position of FindEarHit's note in the file at strPath, read as
// FindNotePositionInFile reads it: a large file twice, the second time for
// the place of the one note found, whatever line it is on. Empty when the
// file has no hit or cannot be read.
std::optional<CMelodyPosition> FindEarPositionInFile(const std::string& strPath, std::string_view query,
                                                     bool bContour, int nMaxDistance);

// The start in code of the earliest run at edit distance nWrong from melody
// (in the key given), or npos when there is none.
std::size_t EarliestRunStart(std::string_view melody, std::string_view code, int nWrong);

// The position of the note at nIndex of a recorded file code (nIndex must be
// below recording.notes.size()), wrong notes left at 0.
CMelodyPosition PositionOfNote(const CFileRecording& recording, std::size_t nIndex);

// The position for people: "bar 17 beat 3 · 0:42.5 · track 2 ch 1" (UTF-8),
// without the bar and beat when there is no bar; the time as minutes and
// seconds to a tenth (hours too from an hour on).
std::string DescribePosition(const CMelodyPosition& position);

// "TRACK<TAB>CHANNEL<TAB>BAR:BEAT<TAB>SECONDS", the seconds with three
// decimals, BAR:BEAT empty when there is no bar.
std::string FormatPosition(const CMelodyPosition& position);
