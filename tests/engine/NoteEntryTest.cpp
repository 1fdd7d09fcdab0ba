// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "MelodyMatcher.h"
#include "NoteEntry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include <string>
#include <utility>
#include <vector>
#include <ostream>

namespace {

// Stands in for the user interface: it keeps each message as a (text, caption) pair in the order
// shown and counts focus requests, so a test can check that a press raised the expected message
// once and no other.
struct RecordingHost : INoteEntryHost {
    void ShowMessage(const std::string& text, const std::string& caption) override
    {
        messages.emplace_back(text, caption);
    }
    void FocusFirstBox() override { ++focusFirst; }
    std::vector<std::pair<std::string, std::string>> messages;
    int focusFirst = 0;
};

TEST(NoteNames, ExactlyTheFortyTwoNamesAreAccepted)
{
    // Each pair is a typed name and the spelling NormalizeNote must turn it into. Seven letters in
    // either case, each plain, with "#" or with a lower-case "b", give 7 * 2 * 3 = 42 names.
    // Results are upper case and use sharps only, and the names that cross a natural semitone
    // resolve to naturals: "B#" to "C", "Fb" to "E".
    const std::vector<std::pair<std::string, std::string>> accepted = {
        {"C", "C"},   {"c", "C"},   {"B#", "C"},  {"b#", "C"},  {"C#", "C#"}, {"c#", "C#"}, {"Db", "C#"},
        {"db", "C#"}, {"D", "D"},   {"d", "D"},   {"D#", "D#"}, {"d#", "D#"}, {"Eb", "D#"}, {"eb", "D#"},
        {"E", "E"},   {"e", "E"},   {"Fb", "E"},  {"fb", "E"},  {"F", "F"},   {"f", "F"},   {"E#", "F"},
        {"e#", "F"},  {"F#", "F#"}, {"f#", "F#"}, {"Gb", "F#"}, {"gb", "F#"}, {"G", "G"},   {"g", "G"},
        {"G#", "G#"}, {"g#", "G#"}, {"Ab", "G#"}, {"ab", "G#"}, {"A", "A"},   {"a", "A"},   {"A#", "A#"},
        {"a#", "A#"}, {"Bb", "A#"}, {"bb", "A#"}, {"B", "B"},   {"b", "B"},   {"Cb", "B"},  {"cb", "B"},
    };
    ASSERT_EQ(accepted.size(), 42u);
    for (const auto& [name, canonical] : accepted) {
        EXPECT_TRUE(CNoteEntry::IsNoteName(name)) << name;
        // NormalizeNote rewrites its argument in place, so it gets a copy of the table's key.
        std::string s = name;
        CNoteEntry::NormalizeNote(s);
        EXPECT_EQ(s, canonical) << name;
    }
    // Every one- and two-character text made of plausible characters that is
    // not in the table is refused.
    int nAccepted = 0;
    // 18 characters give 18 + 18 * 18 = 342 different texts. "H", "h" and the blank are there to
    // be refused, and "b" counts both as a note and as the flat sign.
    const std::string chars = "ABCDEFGHabcdefgh# ";
    for (char a : chars) {
        nAccepted += CNoteEntry::IsNoteName(std::string(1, a));
        for (char b : chars)
            nAccepted += CNoteEntry::IsNoteName(std::string{a, b});
    }
    // The texts are all different and include the table's 42 names, accepted above, so a count of
    // 42 leaves no room for another accepted text.
    EXPECT_EQ(nAccepted, 42);
    // A capital "B" is no flat sign, blanks are not trimmed, and a second accidental is refused.
    for (const char* bad : {"DB", "dB", "", "C ", " C", "C##", "H", "cB", "Gbb"})
        EXPECT_FALSE(CNoteEntry::IsNoteName(bad)) << bad;
}

TEST(NoteCode, TransposeUpMovesEveryLetterOneSemitone)
{
    // In a code, lower case is a natural and upper case the sharp above it. There is no "E" or
    // "B", so "e" goes straight to "f", and "b" wraps round to "c".
    EXPECT_EQ(CNoteEntry::TransposeUp("cCdDefFgGaAb"), "CdDefFgGaAbc");
    EXPECT_EQ(CNoteEntry::TransposeUp("cDgb"), "CeGc");
    EXPECT_EQ(CNoteEntry::TransposeUp("b"), "c");
    EXPECT_EQ(CNoteEntry::TransposeUp("c-x d"), "CD"); // other characters are dropped
    std::string code = "cCdDefFgGaAb";
    for (int i = 0; i < 12; ++i)
        code = CNoteEntry::TransposeUp(code);
    EXPECT_EQ(code, "cCdDefFgGaAb");
}

// A press of Search over boxes given as (text, list selection).
struct PressCase {
    // Also becomes the suffix of the test's name, so it must be unique and hold only letters,
    // digits and underscores.
    const char* name;
    // A selection of -1 means nothing is chosen in the list; 0 to 11 count up from "C". Boxes left
    // out at the end are blank.
    std::vector<std::pair<std::string, int>> boxes;
    // The index of the box that stops the press, or -1 when the melody is accepted.
    int rejected;
    std::string code;
    // The note names as the user sees them, each followed by a blank.
    std::string text;
    std::vector<std::pair<std::string, std::string>> messages;
};

// Test names show the case name rather than the bytes of the case.
void PrintTo(const PressCase& c, std::ostream* os)
{
    *os << c.name;
}

class NoteEntryPress : public ::testing::TestWithParam<PressCase> {};

TEST_P(NoteEntryPress, BuildsMelodyOrRejects)
{
    const PressCase& c = GetParam();
    RecordingHost host;
    // The text and the melody code start out filled, so the case fails if a press adds to old
    // content or leaves it behind after a rejection.
    std::string text = "left over ";
    CNoteEntry entry(&host, &text);
    entry.m_strMelodyCode = "stale";
    std::vector<std::pair<std::string, int>> boxes = c.boxes;
    boxes.resize(12, {"", -1});
    EXPECT_EQ(entry.ValidateEntryBoxes(boxes), c.rejected);
    EXPECT_EQ(entry.m_strMelodyCode, c.code);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(host.messages, c.messages);
    // The focus goes to the first box whichever box was rejected, as the cases stopping at index 4
    // show.
    EXPECT_EQ(host.focusFirst, c.rejected >= 0 ? 1 : 0);
    EXPECT_EQ(entry.m_bFirstNote, c.rejected < 0);
}

const std::pair<std::string, std::string> kEnter{"Enter a Melody", "No Input"};
const std::pair<std::string, std::string> kTwo{"Only Two Characters Allowed", "Input Error"};
const std::pair<std::string, std::string> kInvalid{"Invalid Note", "Input Error"};

// Typed names are shown as typed, while the code holds their pitch letter: "Eb" shows "Eb" and
// adds "D". In later boxes a list selection wins over the text, so "garbage" with selection 7
// gives "g"; the first box's text is checked regardless. Length is counted in characters, not
// bytes: a two-byte letter plus "#" is an invalid note, not too long. Blank boxes after the first
// are skipped, and any rejection drops the notes already gathered.
INSTANTIATE_TEST_SUITE_P(
    Cases, NoteEntryPress,
    ::testing::Values(
        PressCase{"OnlyFirstBox", {{"a", -1}}, -1, "a", "a ", {}},
        PressCase{"AllTwelveFromLists",
                  {{"C", 0}, {"C#", 1}, {"D", 2}, {"D#", 3}, {"E", 4}, {"F", 5}, {"F#", 6}, {"G", 7}, {"G#", 8},
                   {"A", 9}, {"A#", 10}, {"B", 11}},
                  -1, "cCdDefFgGaAb", "C C# D D# E F F# G G# A A# B ", {}},
        PressCase{"ListEmptyTypedTyped", {{"C", 0}, {"", -1}, {"Eb", -1}, {"g", -1}}, -1, "cDg", "C Eb g ", {}},
        PressCase{"EnharmonicsShownAsTyped",
                  {{"B#", -1}, {"E#", -1}, {"Cb", -1}, {"Fb", -1}, {"db", -1}, {"Db", -1}, {"c#", -1}, {"C#", -1}},
                  -1, "cfbeCCCC", "B# E# Cb Fb db Db c# C# ", {}},
        PressCase{"FirstEmptySecondFilled", {{"", -1}, {"C", -1}}, 0, "", "", {kEnter}},
        PressCase{"FirstTooLong", {{"C##", -1}}, 0, "", "", {kTwo}},
        PressCase{"FirstInvalid", {{"H", -1}}, 0, "", "", {kInvalid}},
        PressCase{"TwoCharactersOfThreeBytes", {{"\xc3\xa9#", -1}}, 0, "", "", {kInvalid}},
        PressCase{"ThreeCharactersOfFourBytes", {{"\xc3\xa9#b", -1}}, 0, "", "", {kTwo}},
        PressCase{"FirstCheckedEvenWithSelection", {{"Cx", 0}}, 0, "", "", {kInvalid}},
        PressCase{"FifthTooLongEmptiesMelody", {{"C", -1}, {"D", -1}, {"E", -1}, {"F", -1}, {"C##", -1}}, 4, "", "",
                  {kTwo}},
        PressCase{"FifthInvalidEmptiesMelody", {{"C", -1}, {"D", -1}, {"E", -1}, {"F", -1}, {"H", -1}}, 4, "", "",
                  {kInvalid}},
        PressCase{"LaterSelectionTextNotExamined", {{"e", -1}, {"garbage", 7}}, -1, "eg", "e G ", {}},
        PressCase{"BlankInsideNameRejected", {{"c", -1}, {"d ", -1}}, 1, "", "", {kInvalid}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NoteEntry, SecondPressAfterCorrectionBuildsMelodyOnce)
{
    RecordingHost host;
    std::string text;
    CNoteEntry entry(&host, &text);
    // The first press stops at index 3 after three good notes. If those survived, the second press
    // would give "cdecdef" instead of "cdef".
    std::vector<std::pair<std::string, int>> boxes = {{"c", -1}, {"d", -1}, {"e", -1}, {"X", -1}};
    boxes.resize(12, {"", -1});
    EXPECT_EQ(entry.ValidateEntryBoxes(boxes), 3);
    boxes[3] = {"f", -1};
    EXPECT_EQ(entry.ValidateEntryBoxes(boxes), -1);
    EXPECT_EQ(entry.m_strMelodyCode, "cdef");
    EXPECT_EQ(text, "c d e f ");
}

TEST(NoteEntry, AppendListNoteIgnoresIndexesOutsideTheList)
{
    std::string text;
    CNoteEntry entry(nullptr, &text);
    // -1 is the value for no selection, and 12 is one past the last entry, 11.
    entry.AppendListNote(-1);
    entry.AppendListNote(12);
    EXPECT_EQ(entry.m_strMelodyCode, "");
    EXPECT_EQ(text, "");
    entry.AppendListNote(11);
    EXPECT_EQ(entry.m_strMelodyCode, "b");
    EXPECT_EQ(text, "B ");
}

struct MatchCase {
    const char* melody;
    const char* file;
    bool everyKey;
    bool expected;
};

TEST(MelodyMatcher, Table)
{
    // A match must be an unbroken run, so "cc" is not in "cdc". Keys wrap at the octave: "ce"
    // spans 4 semitones, and so does "bD", from 11 up to 3 + 12. An empty melody matches nothing,
    // though a plain string search would find it at place 0.
    const MatchCase cases[] = {
        {"ce", "cde", false, false},
        {"ce", "acea", false, true},
        {"ce", "dF", true, true},   // raised by 2
        {"ce", "bD", true, true},   // raised by 11: all twelve keys are tried
        {"ce", "bD", false, false},
        {"ce", "Cf", true, true},   // raised by 1
        {"ce", "cD", true, false},  // a different interval is no transposition
        {"cc", "cdc", false, false},
        {"cc", "ccd", false, true},
        {"C", "c", false, false},   // case matters
        {"c", "", false, false},
        {"c", "", true, false},
        {"", "cde", false, false},
        {"", "cde", true, false},
        {"cdefgab", "xxcdefgabxx", false, true},
        {"efg", "cd" "ef", false, false}, // the end of the code does not wrap
    };
    for (const MatchCase& c : cases)
        EXPECT_EQ(MatchMelody(c.melody, c.file, c.everyKey), c.expected)
            << c.melody << " in " << c.file << (c.everyKey ? " every key" : "");
}

TEST(MelodyMatcher, EveryTranspositionOfAMelodyIsFound)
{
    // Two rising whole steps occur only where "cde" itself stands, at places 0 and 4, so once the
    // file is raised the melody in its own key can't turn up by chance.
    std::string file = "cdeccdec";
    for (int n = 0; n < 12; ++n) {
        EXPECT_TRUE(MatchMelody("cde", file, true)) << file;
        EXPECT_EQ(MatchMelody("cde", file, false), n == 0) << file;
        file = CNoteEntry::TransposeUp(file);
    }
}

} // namespace

namespace {

// The one-search form of "every key" agrees with trying the twelve
// transpositions one by one, on random codes over a small alphabet (so that
// hits are frequent) with the odd stray character.
TEST(MelodyMatcher, EveryKeyAgreesWithTwelveTrials)
{
    std::mt19937 rng(7);
    const std::string letters = "cCdDefFgGaAb";
    auto randomCode = [&](std::size_t len, bool bStray) {
        std::string s;
        // The index is 0 to 2 or 4 to 6, so just six letters are drawn: c, C, d, e, f and F.
        for (std::size_t i = 0; i < len; ++i)
            s += bStray && rng() % 29 == 0 ? 'x' : letters[rng() % 3 + (rng() % 2) * 4];
        return s;
    };
    for (int n = 0; n < 20000; ++n) {
        // The melody has no stray characters because TransposeUp drops them, which would make the
        // later trials shorter than the melody. The file has 0 to 11 characters, so it may be
        // empty or shorter than the melody.
        const std::string melody = randomCode(1 + rng() % 4, false);
        const std::string file = randomCode(rng() % 12, true);
        bool expected = false;
        std::string trial = melody;
        for (int k = 0; k < 12 && !expected; ++k, trial = CNoteEntry::TransposeUp(trial))
            expected = file.find(trial) != std::string::npos;
        ASSERT_EQ(MatchMelody(melody, file, true), expected) << melody << " in " << file;
    }
}

// The place FindMelody gives in every key is the earliest of the twelve
// trials', for melodies of 2 to 20 notes (the short ones are searched by
// their steps in one pass, the longer ones otherwise), in codes that hold a
// transposition of the melody, parts of it, or none, beside stray characters.
TEST(MelodyMatcher, EveryKeyPlaceIsTheEarliestOfTwelveTrials)
{
    std::mt19937 rng(11);
    const std::string letters = "cCdDefFgGaAb";
    auto randomCode = [&](std::size_t len) {
        std::string s;
        for (std::size_t i = 0; i < len; ++i)
            s += rng() % 31 == 0 ? 'x' : letters[rng() % 3 + (rng() % 2) * 4];
        return s;
    };
    for (int n = 0; n < 20000; ++n) {
        const std::string melody = randomCode(2 + rng() % 19);
        // A stray character would vanish in TransposeUp, and the planted copy and the trials would
        // no longer have the melody's length.
        if (melody.find('x') != std::string::npos)
            continue;
        // Raised by 0 to 11 semitones, so the melody's own key is planted too.
        std::string planted = melody;
        for (unsigned k = rng() % 12; k > 0; --k)
            planted = CNoteEntry::TransposeUp(planted);
        if (rng() % 3 == 0)
            planted[rng() % planted.size()] = letters[rng() % 12]; // one note changed, or not
        const std::string file = randomCode(rng() % 40) + (rng() % 4 ? planted : std::string()) + randomCode(rng() % 40);
        std::size_t expected = std::string::npos;
        std::string trial = melody;
        // All twelve keys are tried without stopping at a hit, since a later key may stand
        // earlier: for "ce" in "dFce" the melody's own key gives 2, but raised by 2 it gives 0.
        // npos is the largest value of its type, so std::min lets any real place replace it.
        for (int k = 0; k < 12; ++k, trial = CNoteEntry::TransposeUp(trial))
            expected = std::min(expected, file.find(trial));
        ASSERT_EQ(FindMelody(melody, file, true), expected) << melody << " in " << file;
    }
}

} // namespace
