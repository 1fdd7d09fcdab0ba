// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The scan of a search by ear against the near matcher it stands in for:
// each line scored on its own (in every key for a sung melody, on its steps
// for a contour), the nearest counting, the query's length when none is
// nearer.

#include "EarScan.h"

#include "LineByLineEar.h"

#include "MelodyPosition.h"
#include "NearMatcher.h"
#include "PitchLetters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

int ReferenceDistance(const std::string& query, bool bContour, const std::string& letters)
{
    return miditest::LineByLineEarDistance(query, bContour, letters);
}

std::string ClassesOf(const std::string& letters)
{
    std::string classes;
    for (const char c : letters)
        classes += c == kLineBreakLetter ? static_cast<char>(kLineBreakClass)
                                         : static_cast<char>(kPitchClassOfLetter[static_cast<unsigned char>(c)]);
    return classes;
}

// Lines of random notes, some holding the query (or a melody with its
// contour) in another key with a few notes changed, so that every distance
// from 0 up comes up.
struct CRandomCase {
    std::string query;
    std::string letters;
};

CRandomCase MakeCase(std::mt19937& rng, std::size_t nLength, bool bContour)
{
    auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    std::string melody;
    for (std::size_t i = 0; i < nLength + (bContour ? 1 : 0); ++i)
        melody += kPitchLetters[pick(4) == 0 && !melody.empty() ? kPitchClassOfLetter[static_cast<unsigned char>(melody.back())] : pick(12)];
    CRandomCase c;
    c.query = bContour ? ContourOfCode(melody) : melody;
    const int nLines = 1 + pick(5);
    for (int l = 0; l < nLines; ++l) {
        if (l > 0)
            c.letters += kLineBreakLetter;
        // Now and then a line long enough to be scanned as eight pieces
        // side by side, whatever the query's length.
        const int nNotes = pick(4) == 0 ? pick(4) : pick(6) == 0 ? 1200 + pick(1500) : pick(700);
        std::string line;
        for (int i = 0; i < nNotes; ++i)
            line += kPitchLetters[pick(pick(3) == 0 ? 3 : 12)];
        if (pick(2) == 0) {
            // The melody in another key, with up to three notes replaced,
            // left out or put in.
            std::string planted;
            const int nShift = pick(12);
            for (const char note : melody)
                planted += kPitchLetters[(kPitchClassOfLetter[static_cast<unsigned char>(note)] + nShift) % 12];
            for (int nChanges = pick(4); nChanges > 0; --nChanges) {
                const auto nAt = static_cast<std::size_t>(pick(static_cast<int>(planted.size())));
                switch (pick(3)) {
                case 0: planted[nAt] = kPitchLetters[pick(12)]; break;
                case 1: planted.erase(nAt, 1); break;
                default: planted.insert(nAt, 1, kPitchLetters[pick(12)]); break;
                }
                if (planted.empty())
                    break;
            }
            line.insert(static_cast<std::size_t>(pick(static_cast<int>(line.size()) + 1)), planted);
        }
        c.letters += line;
    }
    return c;
}

TEST(EarScan, SameDistancesAsTheNearMatcherLineByLine)
{
    std::mt19937 rng(20270104);
    // Lengths on both sides of each lane width, and past the widest.
    for (const std::size_t nLength : {1, 2, 3, 7, 10, 15, 16, 17, 31, 32, 33, 63, 64, 65, 70}) {
        for (const bool bContour : {false, true}) {
            std::vector<int> seen(nLength + 1, 0);
            for (int nTrial = 0; nTrial < 60; ++nTrial) {
                const CRandomCase c = MakeCase(rng, nLength, bContour);
                const int nExpected = ReferenceDistance(c.query, bContour, c.letters);
                const CEarScanner scanner(c.query, bContour);
                SCOPED_TRACE(testing::Message() << (bContour ? "contour " : "melody ") << c.query << " in " << c.letters);
                EXPECT_EQ(scanner.DistanceOfLetters(c.letters), nExpected);
                EXPECT_EQ(scanner.DistanceOfClasses(ClassesOf(c.letters)), nExpected);
                // Bounded: the distance when it is at most the bound, else -1.
                for (const int nMost : {0, 1, 2, 5}) {
                    const int nBounded = nExpected <= nMost ? nExpected : -1;
                    EXPECT_EQ(scanner.DistanceOfLetters(c.letters, nMost), nBounded) << "at most " << nMost;
                    EXPECT_EQ(scanner.DistanceOfClasses(ClassesOf(c.letters), nMost), nBounded) << "at most " << nMost;
                }
                ++seen[static_cast<std::size_t>(nExpected)];
            }
            EXPECT_GT(seen[0], 0) << "no exact hit among the cases of length " << nLength;
        }
    }
}

// A query, a file code in letters and the distance between them.
struct CEdge {
    const char* name;
    std::string query;
    bool bContour;
    std::string letters;
    int nExpected;
};

TEST(EarScan, Edges)
{
    const std::vector<CEdge> edges = {
        {"no code", "cde", false, "", 3},
        {"empty lines only", "cde", false, "||", 3},
        {"another key", "cde", false, "Dfg", 0},
        {"a run never spans two lines", "cdef", false, "cd|ef", 2},
        {"the nearest line counts", "cdef", false, "cdeg|cDef|cdef", 0},
        {"a line shorter than the query", "cdefg", false, "ab|cd", 3},
        {"a one-note line has no step", "UU", true, "c|c|cdc", 1},
        {"a contour across a break", "UD", true, "cd|c", 1},
        {"steps counted the nearer way round", "UD", true, "bcb", 0},
        {"repeats", "RR", true, "ggg", 0},
        {"not a letter matches nothing", "cxe", false, "cde", 1},
        {"nor does a byte of the file that is no letter", "cde", false, "cxdeg", 1},
        {"which a contour counts as the class below C", "DU", true, "cxd", 0},
    };
    for (const CEdge& e : edges) {
        SCOPED_TRACE(e.name);
        const CEarScanner scanner(e.query, e.bContour);
        EXPECT_EQ(scanner.DistanceOfLetters(e.letters), e.nExpected);
        EXPECT_EQ(scanner.DistanceOfLetters(e.letters, 0), e.nExpected == 0 ? 0 : -1);
        EXPECT_EQ(scanner.DistanceOfClasses(ClassesOf(e.letters)), e.nExpected);
        EXPECT_EQ(scanner.DistanceOfClasses(ClassesOf(e.letters), 0), e.nExpected == 0 ? 0 : -1);
        EXPECT_EQ(ReferenceDistance(e.query, e.bContour, e.letters), e.nExpected);
    }
}

// Cached codes are looked at every line at once, for the query's pieces
// and its exact occurrences: a piece or an occurrence across a break, and a
// window around a piece's place, must still keep to one line.
TEST(EarScan, LinesLookedAtTogetherKeepEveryRunToOneLine)
{
    const std::vector<CEdge> cases = {
        {"an occurrence across a break", "cdefgabc", false, "gcdefg|abcg", 3},
        // A break stands where a C would, as far as the steps to and from it go.
        {"a break where the last note would be", "cdefgabc", false, "gcdefgab|dd", 1},
        {"each half in a line of its own", "cdefgabc", false, "cdef|gabc", 3},
        {"one wrong note in the middle line", "cdefgabc", false, "gg|cdefgabd|ff", 1},
        {"exact in the last line", "cdefgabc", false, "cdefga|bcdefgabc", 0},
        {"a contour's steps across a break", "UUUUUUUUUUUU", true, "cdefgab|cdefgab", 5},
        {"a contour one step off in a line", "UUUUUUUUUUUU", true, "gfe|cdefgabcdeDfg", 1},
    };
    // Long repeats of one note around the lines, where no piece stands: the
    // places found are then few enough for the windows around them to be
    // scanned, not the lines whole.
    const std::string strPad(60, 'e');
    for (const CEdge& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string letters = strPad + c.letters + strPad;
        ASSERT_EQ(ReferenceDistance(c.query, c.bContour, letters), c.nExpected);
        const CEarScanner scanner(c.query, c.bContour);
        EXPECT_EQ(scanner.DistanceOfClasses(ClassesOf(letters)), c.nExpected);
        for (const int nMost : {0, 1, 2, 5}) {
            const int nBounded = c.nExpected <= nMost ? c.nExpected : -1;
            EXPECT_EQ(scanner.DistanceOfClasses(ClassesOf(letters), nMost), nBounded) << "at most " << nMost;
            EXPECT_EQ(scanner.DistanceOfLetters(letters, nMost), nBounded) << "at most " << nMost;
        }
    }
}

} // namespace
