// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The near matcher against a plain dynamic-programming reference, cases of
// single wrong notes, the limit on wrong notes, and the order of hits.

#include "HitOrder.h"
#include "NearMatcher.h"
#include "NoteEntry.h"

#include <gtest/gtest.h>

#include <numeric>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// The least number of single-letter changes (replace, leave out, put in) that
// turn some run of file into melody. d[j] is, for the melody's first i letters,
// the least changes over the runs that end just before file[j]; a run may
// start anywhere, so with no melody letters every d[j] is 0.
int ReferenceDistance(const std::string& melody, const std::string& file)
{
    std::vector<int> d(file.size() + 1, 0);
    for (std::size_t i = 1; i <= melody.size(); ++i) {
        std::vector<int> next(file.size() + 1);
        next[0] = static_cast<int>(i); // an empty run: every melody letter put in
        for (std::size_t j = 1; j <= file.size(); ++j) {
            const int nReplace = d[j - 1] + (melody[i - 1] == file[j - 1] ? 0 : 1);
            const int nPutIn = d[j] + 1;         // melody letter i missing from the run
            const int nLeaveOut = next[j - 1] + 1; // file letter j extra in the run
            next[j] = std::min({nReplace, nPutIn, nLeaveOut});
        }
        d = std::move(next);
    }
    return *std::min_element(d.begin(), d.end());
}

// The same, least over the twelve keys of the melody when bEveryKey.
int ReferenceWrongNotes(const std::string& melody, const std::string& file, bool bEveryKey)
{
    int nBest = ReferenceDistance(melody, file);
    std::string trial = melody;
    for (int nKey = 1; bEveryKey && nKey < 12; ++nKey) {
        trial = CNoteEntry::TransposeUp(trial);
        nBest = std::min(nBest, ReferenceDistance(trial, file));
    }
    return nBest;
}

// Random melodies and file codes, often drawn from a few letters so that near
// matches of every distance are common: the matcher's number of wrong notes
// and its hit decision agree with the reference for every allowance and both
// key options.
TEST(NearMatcher, AgreesWithTheReference)
{
    std::mt19937 rng(14);
    const std::string letters = "cCdDefFgGaAb";
    auto randomCode = [&](std::size_t nLength, std::size_t nLetters) {
        std::string s;
        for (std::size_t i = 0; i < nLength; ++i)
            s += letters[rng() % nLetters];
        return s;
    };
    int nNearHits = 0;
    for (int n = 0; n < 4000; ++n) {
        const std::size_t nLetters = n % 3 == 0 ? 12 : 3;
        const std::string melody = randomCode(1 + rng() % 12, nLetters);
        const std::string file = randomCode(1 + rng() % 30, nLetters);
        for (const bool bEveryKey : {false, true}) {
            const int nReference = ReferenceWrongNotes(melody, file, bEveryKey);
            for (int nAllowed = 0; nAllowed <= kMaxWrongNotes; ++nAllowed) {
                const int nExpected = nReference <= nAllowed ? nReference : -1;
                ASSERT_EQ(MatchWrongNotes(melody, file, bEveryKey, nAllowed), nExpected)
                    << melody << " in " << file << " allowing " << nAllowed << (bEveryKey ? " in every key" : "");
                nNearHits += nExpected > 0;
            }
        }
    }
    EXPECT_GT(nNearHits, 1000); // the cases reach past exact hits
}

struct WrongNoteCase {
    const char* name;
    const char* file;
    int nWrong; // wrong notes of the melody "cdefgab" in file, -1 for more than 3
};

// One wrong note of each kind at each end and in the middle, two and more,
// and files shorter than the melody.
TEST(NearMatcher, WrongNotesOfEachKindAndPlace)
{
    const std::string melody = "cdefgab";
    const WrongNoteCase cases[] = {
        {"exact", "AAcdefgabAA", 0},
        {"replaced at the start", "AAFdefgabAA", 1},
        {"replaced in the middle", "AAcdeGgabAA", 1},
        {"replaced at the end", "AAcdefgaDAA", 1},
        {"missing at the start", "AAdefgabAA", 1},
        {"missing in the middle", "AAcdegabAA", 1},
        {"missing at the end", "AAcdefgaAA", 1},
        {"extra at the start", "AAcCdefgabAA", 1},
        {"extra in the middle", "AAcdefFgabAA", 1},
        {"extra at the end", "AAcdefgaGbAA", 1},
        {"at the very start and end of the file", "defgab", 1},
        {"one of each", "dDefGgabC", 3},
        {"four wrong", "cdDeFfGgaAb", -1},
        {"file shorter by the allowance", "cdef", 3},
        {"file shorter than that", "cde", -1},
        {"the melody's notes out of order", "bagfedc", -1},
    };
    for (const WrongNoteCase& c : cases) {
        EXPECT_EQ(NearMatchWrongNotes(melody, c.file, false, kMaxWrongNotes), c.nWrong) << c.name;
        // Raised by five semitones, the file holds the melody as closely in every key.
        const std::string raised = [&] {
            std::string s = c.file;
            for (int i = 0; i < 5; ++i)
                s = CNoteEntry::TransposeUp(s);
            return s;
        }();
        EXPECT_EQ(NearMatchWrongNotes(melody, raised, true, kMaxWrongNotes), c.nWrong) << c.name << " raised";
        // Allowing exactly the file's wrong notes finds it; one fewer does not.
        if (c.nWrong > 0) {
            EXPECT_EQ(NearMatchWrongNotes(melody, c.file, false, c.nWrong), c.nWrong) << c.name;
            EXPECT_EQ(NearMatchWrongNotes(melody, c.file, false, c.nWrong - 1), -1) << c.name;
        }
    }
    EXPECT_EQ(NearMatchWrongNotes(melody, "", true, 3), -1);
    EXPECT_EQ(NearMatchWrongNotes("", "cde", true, 3), -1);
}

// Every key is searched in one pass for melodies of up to 64 notes and key by
// key for longer ones: both agree with the reference at the boundary.
TEST(NearMatcher, MelodiesAroundSixtyFourNotes)
{
    for (const std::size_t nNotes : {64u, 65u}) {
        std::string melody;
        for (std::size_t i = 0; i < nNotes; ++i)
            melody += "cdefgab"[i * 3 % 7];
        std::string file = "AA" + melody + "AA";
        file[2 + nNotes / 2] = 'C';
        for (int i = 0; i < 11; ++i) // one semitone below: the last key tried
            file = CNoteEntry::TransposeUp(file);
        for (const bool bEveryKey : {false, true}) {
            const int nReference = ReferenceWrongNotes(melody, file, bEveryKey);
            EXPECT_EQ(NearMatchWrongNotes(melody, file, bEveryKey, 3), nReference <= 3 ? nReference : -1)
                << nNotes << (bEveryKey ? " every key" : "");
        }
        EXPECT_EQ(NearMatchWrongNotes(melody, file, true, 3), 1) << nNotes;
    }
}

TEST(NearMatcher, AllowanceIsFewerThanHalfTheNotesAndAtMostThree)
{
    const int expected[] = {0, 0, 0, 1, 1, 2, 2, 3, 3, 3, 3, 3, 3};
    for (std::size_t nNotes = 0; nNotes <= 12; ++nNotes)
        EXPECT_EQ(MaxWrongNotes(nNotes), expected[nNotes]) << nNotes;
    EXPECT_EQ(TooManyWrongNotesText(4), "Too many wrong notes for a melody of 4 notes");
}

TEST(HitOrder, FewestWrongNotesFirstTiesInTheirOwnOrder)
{
    EXPECT_EQ(RankedOrder(5, {2, 0, 1, 0, 2}), (std::vector<std::size_t>{1, 3, 2, 0, 4}));
    EXPECT_EQ(RankedOrder(3, {}), (std::vector<std::size_t>{0, 1, 2}));
    const std::vector<std::string> files = {"/m/b.mid", "/m/A.mid", "/m/c.mid", "/m/a.mid"};
    EXPECT_EQ(FoundFileOrder(files, {}), (std::vector<std::size_t>{1, 3, 0, 2}));
    EXPECT_EQ(FoundFileOrder(files, {1, 1, 0, 1}), (std::vector<std::size_t>{2, 1, 3, 0}));

    // Paths of a few letters in either case, bytes above ASCII and names
    // that begin others, in the order PathLess gives one pair at a time.
    std::mt19937 rng(3);
    const std::string alphabet = "aAbB/\xc3\xa9\xc3\x89._";
    std::vector<std::string> many(400);
    for (std::string& path : many)
        for (std::size_t n = rng() % 7; n > 0; --n)
            path += alphabet[rng() % alphabet.size()];
    std::vector<std::size_t> expected(many.size());
    std::iota(expected.begin(), expected.end(), std::size_t{0});
    std::stable_sort(expected.begin(), expected.end(),
                     [&](std::size_t a, std::size_t b) { return PathLess(many[a], many[b]); });
    EXPECT_EQ(FoundFileOrder(many, {}), expected);
}

} // namespace
