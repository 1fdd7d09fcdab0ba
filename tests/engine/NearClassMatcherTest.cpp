// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Near matches on pitch classes give what the near matcher gives on the same
// codes written in letters: the same hits and the same wrong notes.

#include "NearClassMatcher.h"
#include "NearMatcher.h"
#include "PitchClassMatcher.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// Random melodies (1 to 20 notes, and around the 64 notes a machine word
// holds) and codes holding changed copies of them: transposed, with 0 to 4
// notes replaced, left out or put in, anywhere from the first class to the
// last. Codes over all twelve classes are long enough that the pieces of a
// melody are rare; codes over three classes hold them everywhere.
TEST(NearClassMatcher, AgreesWithTheNearMatcherOnLetters)
{
    std::mt19937 rng(22);
    auto below = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    int nNearHits = 0;
    int nMisses = 0;
    for (int nCase = 0; nCase < 3000; ++nCase) {
        const std::size_t nClasses = nCase % 4 == 0 ? 3 : 12;
        auto randomClass = [&] { return static_cast<char>(below(nClasses)); };
        const std::size_t nNotes = nCase % 10 == 0 ? 60 + below(10) : 1 + below(20);
        std::string melody;
        for (std::size_t i = 0; i < nNotes; ++i)
            melody += randomClass();
        std::string code;
        const std::size_t nLength = below(nCase % 5 == 0 ? 3000 : 300);
        for (std::size_t i = 0; i < nLength; ++i)
            code += randomClass();
        for (std::size_t nCopies = below(3); nCopies > 0; --nCopies) {
            std::string copy = melody;
            const std::size_t nKey = below(12);
            for (char& c : copy)
                c = static_cast<char>((static_cast<std::size_t>(c) + nKey) % 12);
            for (std::size_t nChanges = below(5); nChanges > 0 && !copy.empty(); --nChanges) {
                const std::size_t nAt = below(copy.size());
                switch (below(3)) {
                case 0: copy[nAt] = randomClass(); break;
                case 1: copy.erase(nAt, 1); break;
                default: copy.insert(nAt, 1, randomClass()); break;
                }
            }
            const std::size_t nWhere = below(3);
            code.insert(nWhere == 0 ? 0 : nWhere == 1 ? code.size() : below(code.size() + 1), copy);
        }
        std::string melodyLetters;
        std::string codeLetters;
        CPitchClassMatcher::ToLetters(melody, melodyLetters);
        CPitchClassMatcher::ToLetters(code, codeLetters);
        for (const bool bEveryKey : {false, true}) {
            for (int nAllowed = 0; nAllowed <= kMaxWrongNotes; ++nAllowed) {
                const int nExpected = MatchWrongNotes(melodyLetters, codeLetters, bEveryKey, nAllowed);
                ASSERT_EQ(CNearClassMatcher(melodyLetters, bEveryKey, nAllowed).Match(code), nExpected)
                    << melodyLetters << " in " << codeLetters << " allowing " << nAllowed
                    << (bEveryKey ? " in every key" : "");
                nNearHits += nExpected > 0;
                nMisses += nExpected < 0;
            }
        }
    }
    // The cases reach past exact hits, and past the allowance.
    EXPECT_GT(nNearHits, 2000);
    EXPECT_GT(nMisses, 2000);
}

// Melodies that are no run of pitch letters, and empty codes.
TEST(NearClassMatcher, MelodiesNotInClassesAndEmptyCodes)
{
    const std::string code{0, 2, 4, 5};
    for (const bool bEveryKey : {false, true}) {
        for (int nAllowed = 0; nAllowed <= kMaxWrongNotes; ++nAllowed) {
            for (const std::string melody : {"", "cxde", "cdef"}) {
                EXPECT_EQ(CNearClassMatcher(melody, bEveryKey, nAllowed).Match(code),
                          MatchWrongNotes(melody, "cdef", bEveryKey, nAllowed))
                    << melody;
                EXPECT_EQ(CNearClassMatcher(melody, bEveryKey, nAllowed).Match(""), -1) << melody;
            }
        }
    }
}

} // namespace
