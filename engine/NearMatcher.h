// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Near matches: a melody found with a few wrong notes.
//
// A file holds a melody with n wrong notes when some run of consecutive letters
// of its file code turns into the melody code with n single-note changes, each
// a note replaced, a note left out or an extra note put in (the edit distance
// of the run and the melody). The file's number of wrong notes is the least
// over all its runs and, with "Try in every key signature", over the twelve
// transpositions of the melody.

#include <cstddef>
#include <string>
#include <string_view>

// The most "Wrong notes allowed" the Search Melody dialog and midisearch offer.
constexpr int kMaxWrongNotes = 3;

// The most wrong notes a melody of nNotes notes allows: fewer than half its
// notes, and at most kMaxWrongNotes (4 notes allow 1, 6 allow 2, 7 or more 3).
int MaxWrongNotes(std::size_t nNotes);

// "Too many wrong notes for a melody of N notes".
std::string TooManyWrongNotesText(std::size_t nNotes);

// The least number of wrong notes with which fileCode holds melodyCode, or -1
// when it needs more than nMaxWrong (or either code is empty). With bEveryKey
// the melody is tried in all twelve keys, one search per key.
int NearMatchWrongNotes(std::string_view melodyCode, std::string_view fileCode, bool bEveryKey, int nMaxWrong);

// What a search with "Wrong notes allowed" nAllowed makes of one file: the
// file's number of wrong notes, or -1 when it is no hit. nAllowed 0 is the
// exact search of MatchMelody; a hit then has 0 wrong notes.
int MatchWrongNotes(std::string_view melodyCode, std::string_view fileCode, bool bEveryKey, int nAllowed);
