// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The order in which the hits of a melody search are listed: the results
// dialogs and midisearch list them alike.

#include <cstddef>
#include <string>
#include <vector>

// Case-insensitive comparison of two texts, byte by byte with ASCII letters
// folded to lower case; a text that is a prefix of the other sorts first.
// Negative, 0 or positive as a sorts before, with or after b.
int CompareNoCase(const std::string& a, const std::string& b);

// The ascending order of found files' paths: case-insensitive as CompareNoCase,
// paths equal that way ordered by their bytes.
bool PathLess(const std::string& a, const std::string& b);

// The indices of the found files in the order they are listed: ascending path
// order, or, when wrongNotes (one per file) is given, fewest wrong notes first
// and path order among files with as many.
std::vector<std::size_t> FoundFileOrder(const std::vector<std::string>& files, const std::vector<int>& wrongNotes);

// The indices of nHits hits in the order the search found them or, when
// wrongNotes (one per hit) is given, fewest wrong notes first and the search's
// order among hits with as many.
std::vector<std::size_t> RankedOrder(std::size_t nHits, const std::vector<int>& wrongNotes);
