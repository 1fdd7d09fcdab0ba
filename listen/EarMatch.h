// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How far a file is from a sung melody or from a contour: ranked matching
// that ignores key and tempo and counts wrong, missing and extra notes.
//
// A sung melody is matched against the file's lines (its ear code, see
// CMIDIFileReader::ParseEarCode: the melody line, the code without harmony
// notes, and the top and bottom lines of each track's channels), in all
// twelve keys: the distance is the least number of notes replaced, left out
// or put in that turn some run of one line into the melody. Rhythm and tempo
// play no part, as in every melody search.
//
// A contour is a Parsons code: U the next note is higher, D lower, R the
// same. Codes hold pitch classes, so a step counts as up when the nearer way
// from one class to the next is up (1 to 6 semitones), down otherwise.

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "MelodyPosition.h"

// The distance of a file from a sung melody, both given as code letters: 0
// for the melody itself in any key, at most the melody's length. fileCode may
// hold several lines, each after a kLineBreakLetter (as ParseEarCode gives
// them): the nearest line counts. A run never spans two lines.
int SungMelodyDistance(std::string_view melodyCode, std::string_view fileCode);

// The largest distance that still counts as a match: fewer than half of the
// melody's notes (or steps) wrong.
int MaxEarDistance(std::size_t nLength);

// A contour as typed ("*UDRUU", "u d r"): blanks and one leading '*' are
// dropped, letters taken in either case. Throws std::invalid_argument with
// the message for people when it holds anything else or no step.
std::string ParseContour(std::string_view text);

// ContourOfCode, the contour of a code, and FindContourPositionInFile, where
// a file holds a contour, are the engine's (MelodyPosition.h).

// The distance of a file (code letters, lines as SungMelodyDistance takes
// them) from a contour: the least steps replaced, left out or put in, at most
// the contour's length, in its nearest line.
int ContourDistance(std::string_view contour, std::string_view fileCode);
