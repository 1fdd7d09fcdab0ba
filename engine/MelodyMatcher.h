// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Decides whether a file code holds a melody code.

#include <string>
#include <string_view>

// True when melodyCode occurs in fileCode as a contiguous run of letters
// (exact, case-sensitive). With bEveryKey the melody is also tried raised by
// 1 to 11 semitones: all twelve transpositions, so a melody that stands one
// semitone below the entered pitches is found too. An empty melody code or file
// code never matches.
bool MatchMelody(std::string_view melodyCode, std::string_view fileCode, bool bEveryKey);

// The index in fileCode of the first letter of the earliest occurrence that
// MatchMelody looks for (with bEveryKey, the earliest in any of the twelve
// keys), or std::string_view::npos when there is none.
std::size_t FindMelody(std::string_view melodyCode, std::string_view fileCode, bool bEveryKey);
