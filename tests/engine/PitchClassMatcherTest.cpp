// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The melody matcher over pitch classes finds what FindMelody finds in the
// same codes written in letters.

#include "MelodyMatcher.h"
#include "NoteEntry.h"
#include "PitchClassMatcher.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

std::string Classes(const std::string& letters)
{
    std::string classes;
    for (const char c : letters)
        classes += static_cast<char>(CPitchClassMatcher::ClassOf(c));
    return classes;
}

// Random codes over a few letters (so that hits are frequent), of lengths
// around the sixteen places tried at a time, holding the melody (in its key
// or another, whole or with a note changed) anywhere, right up to the end, or
// not at all; melodies of 1 to 20 notes, both key options.
TEST(PitchClassMatcher, FindsWhatFindMelodyFindsInLetters)
{
    std::mt19937 rng(3);
    const std::string letters = "cCdDefFgGaAb";
    auto randomCode = [&](std::size_t len) {
        std::string s;
        for (std::size_t i = 0; i < len; ++i)
            s += letters[rng() % 3 + (rng() % 2) * 4];
        return s;
    };
    for (int n = 0; n < 40000; ++n) {
        const bool bEveryKey = n % 2;
        const std::string melody = randomCode(1 + rng() % 20);
        std::string planted = melody;
        for (unsigned k = rng() % 12; k > 0; --k)
            planted = CNoteEntry::TransposeUp(planted);
        if (rng() % 3 == 0)
            planted[rng() % planted.size()] = letters[rng() % 12];
        const std::string file =
            randomCode(rng() % 50) + (rng() % 4 ? planted : std::string()) + randomCode(rng() % 3 ? 0 : rng() % 20);
        const CPitchClassMatcher matcher(melody, bEveryKey);
        ASSERT_TRUE(matcher.IsUsable());
        ASSERT_EQ(matcher.Find(Classes(file)), FindMelody(melody, file, bEveryKey))
            << melody << " in " << file << (bEveryKey ? " in every key" : "");
    }
}

TEST(PitchClassMatcher, EmptyCodesAndNonPitchLetters)
{
    for (const bool bEveryKey : {false, true}) {
        EXPECT_EQ(CPitchClassMatcher("", bEveryKey).Find(Classes("cde")), std::string_view::npos);
        EXPECT_EQ(CPitchClassMatcher("c", bEveryKey).Find(""), std::string_view::npos);
        EXPECT_FALSE(CPitchClassMatcher("cx", bEveryKey).IsUsable());
    }
    std::string letters;
    CPitchClassMatcher::ToLetters(Classes("cCdDefFgGaAb"), letters);
    EXPECT_EQ(letters, "cCdDefFgGaAb");
}

} // namespace
