// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The code letters of the twelve pitch classes, C first, and the pitch class
// of each letter: what file codes, melody codes and the packed codes of the
// cache all share.

#include <array>
#include <cstdint>

inline constexpr char kPitchLetters[12] = {'c', 'C', 'd', 'D', 'e', 'f', 'F', 'g', 'G', 'a', 'A', 'b'};

// The pitch class (0 to 11) of each byte that is a code letter, -1 for every
// other byte.
inline constexpr std::array<signed char, 256> kPitchClassOfLetter = [] {
    std::array<signed char, 256> table{};
    table.fill(-1);
    for (int i = 0; i < 12; ++i)
        table[static_cast<unsigned char>(kPitchLetters[i])] = static_cast<signed char>(i);
    return table;
}();

// Between the lines of a file's code for a search by ear: as a letter, and as
// a class where the lines are held as pitch classes.
inline constexpr char kLineBreakLetter = '|';
inline constexpr std::uint8_t kLineBreakClass = 12;
