// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finds a melody in a code given as pitch classes: one byte a note, 0 to 11 in
// the order of the code letters ('c' 0, 'C' 1, 'd' 2, ... 'b' 11), as the
// cache of file codes hands codes out. The melody is prepared once for any
// number of codes, and sixteen places of a code are tried at a time. It finds
// what FindMelody finds in the same code written in letters.

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

class CPitchClassMatcher {
public:
    CPitchClassMatcher(std::string_view melodyCode, bool bEveryKey);

    // False when the melody code holds a letter that is no pitch letter: such
    // a melody can only be matched on letters.
    bool IsUsable() const { return m_bUsable; }

    // The index of the first note of the earliest occurrence (with every key,
    // the earliest in any key), std::string_view::npos when there is none or
    // the melody or the code is empty.
    std::size_t Find(std::string_view classes) const;
    // Every occurrence, earliest first, handed to onPlace(index) until it
    // returns true: that index then, else npos. A block of the code is
    // looked at once for all the occurrences it holds.
    template <class OnPlace>
    std::size_t FindEach(std::string_view classes, OnPlace&& onPlace) const
    {
        using Callable = std::remove_reference_t<OnPlace>;
        const CPlaceSink sink{[](void* pContext, std::size_t nAt) { return (*static_cast<Callable*>(pContext))(nAt); },
                              const_cast<void*>(static_cast<const void*>(&onPlace))};
        return FindWith(classes, sink);
    }

    // Where a search hands the places it finds.
    struct CPlaceSink {
        bool (*pTake)(void*, std::size_t);
        void* pContext;
        bool operator()(std::size_t nAt) const { return pTake(pContext, nAt); }
    };

    // The pitch class of a code letter, -1 for any other character.
    static int ClassOf(char letter);
    // The code written in letters (classes above 11 are taken modulo 12).
    static void ToLetters(std::string_view classes, std::string& letters);

private:
    std::size_t FindWith(std::string_view classes, const CPlaceSink& sink) const;

    bool m_bEveryKey;
    bool m_bUsable = true;
    std::size_t m_nNotes = 0;
    // The melody's classes, or with every key the steps between them (0 to 11
    // semitones upwards).
    std::string m_pattern;
};
