// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Near matches in codes given as pitch classes (one byte a note, 0 to 11, as
// the cache of file codes hands them out): what MatchWrongNotes makes of the
// same code written in letters, with the melody prepared once for any number
// of codes.
//
// The answer is the least d from 0 to the allowance for which some run of
// the code is within d changes of the melody (in some key, with every key),
// each question stopping at its first such run. 0 is an exact search. For
// the others the melody is cut into d + 1 pieces: a run within d changes
// keeps one piece whole, so only the places around the exact occurrences of
// the pieces are counted (with every key in the key of the occurrence), where
// the pieces are long enough to be rare. Else the whole code is counted by
// Myers' bit-vector algorithm, with every key the twelve transpositions side
// by side in the lanes of vector registers.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "PitchClassMatcher.h"

class CNearClassMatcher {
public:
    CNearClassMatcher(std::string_view melodyCode, bool bEveryKey, int nAllowed);

    // The file's number of wrong notes (0 for an exact hit), or -1 when it is
    // no hit: MatchWrongNotes(melodyCode, code in letters, bEveryKey, nAllowed).
    int Match(std::string_view classes) const;

private:
    // A piece of the melody: where it starts in the melody, and its matcher.
    struct CPiece {
        std::size_t nOffset = 0;
        std::string classes;
        CPitchClassMatcher matcher;
    };

    int MatchLetters(std::string_view classes) const;
    bool WithinAroundPieces(const std::vector<CPiece>& pieces, int nMax, std::string_view classes) const;
    bool WithinAnywhere(int nMax, std::string_view classes) const;
    bool OneKeyWithin(int nKey, int nMax, std::string_view classes) const;

    std::string m_strMelodyCode;
    std::string m_classes; // the melody's classes, when every letter is a pitch letter
    bool m_bEveryKey;
    int m_nAllowed;
    bool m_bClasses = false;
    CPitchClassMatcher m_exact;
    // Bit i of m_eq[t][p]: note i of the melody raised by t semitones has
    // class p (melodies of up to 64 notes; p 12 to 15 as p - 12).
    std::array<std::array<std::uint64_t, 16>, 12> m_eq{};
    // The same by class, the twelve keys in sixteen-bit lanes (melodies of up
    // to 16 notes, with every key; lanes 12 to 15 match nothing).
    alignas(16) std::array<std::array<std::uint16_t, 16>, 16> m_lanes{};
    // m_pieces[d - 1]: the melody cut into d + 1 pieces, or none when they
    // would be too short.
    std::vector<std::vector<CPiece>> m_pieces;
};
