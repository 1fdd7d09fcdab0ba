// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Ranked matching of sung melodies and contours against files built from
// tables of notes.

#include <gtest/gtest.h>

#include <stdexcept>

#include "EarMatch.h"
#include "MIDIFileReader.h"
#include "MidiWriter.h"

using namespace miditest;

namespace {

// The melody line the search matches: the file's code without harmony notes.
std::string MelodyLine(const Bytes& file)
{
    TempDir dir;
    const std::string strPath = dir / "tune.mid";
    WriteFile(strPath, file);
    CMIDIFileReader reader;
    return reader.ReadCode(strPath, true);
}

// A track where each melody note sounds over a chord struck with it in the
// same channel, the melody's note first as sequencers write a lead over its
// accompaniment.
std::vector<Event> MelodyOverChords(std::initializer_list<int> keys)
{
    std::vector<Event> events;
    for (const int key : keys) {
        const int root = key - 12;
        events.push_back(NoteOn(0, key));
        events.push_back(NoteOn(0, root + 4));
        events.push_back(NoteOn(0, root));
        events.push_back(NoteOff(96, key));
        events.push_back(NoteOff(0, root));
        events.push_back(NoteOff(0, root + 4));
    }
    return events;
}

} // namespace

TEST(EarMatch, SungMelodiesAreFoundWhateverTheKeyTempoAndSlips)
{
    // "The file" holds this tune after a few other notes; the sung query is
    // its first nine notes unless a case says otherwise.
    const std::string strTune = MelodyLine(BuildFile(
        {Melody({50, 52, 55, 60, 60, 67, 67, 69, 69, 67, 65, 65, 64, 64, 62, 62, 60, 57}, 48)}));
    const std::string strChordsBelow =
        MelodyLine(BuildFile({MelodyOverChords({60, 60, 67, 67, 69, 69, 67, 65, 65, 64})}));
    struct Case {
        const char* name;
        std::string query; // code letters
        const std::string* file;
        int nDistance;
    } cases[] = {
        {"as in the file", "ccggaagff", &strTune, 0},
        {"another key (up a fourth)", "ffccddcAA", &strTune, 0},
        {"another key (down a tone)", "AAffggfDD", &strTune, 0},
        {"one note wrong", "ccggaaAff", &strTune, 1},
        {"one note missing", "ccgaagff", &strTune, 1},
        {"one note extra", "ccggaaagff", &strTune, 1},
        {"repeated notes sung once each", "cgagfe", &strTune, 3},
        {"two slips in another key", "ddaaCbgg", &strTune, 2},
        {"melody over chords in its channel", "ccggaagff", &strChordsBelow, 0},
        {"unrelated", "cCdDeffFg", &strTune, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SungMelodyDistance(c.query, *c.file), c.nDistance);
    }
    // Tempo plays no part: the same notes twice as long.
    EXPECT_EQ(MelodyLine(BuildFile({Melody({60, 60, 67, 67, 69}, 96)})),
              MelodyLine(BuildFile({Melody({60, 60, 67, 67, 69}, 48)})));
    EXPECT_EQ(SungMelodyDistance("ccg", ""), 3);
}

TEST(EarMatch, BestFileRanksFirst)
{
    const std::string strQuery = "ccggaagffeedd"; // sung a fifth higher below
    const std::string strRight = MelodyLine(BuildFile({Melody({67, 67, 74, 74, 76, 76, 74, 72, 72, 71, 71, 69, 69})}));
    const std::string strClose = MelodyLine(BuildFile({Melody({67, 67, 74, 74, 76, 74, 72, 71, 71, 69})}));
    const std::string strOther = MelodyLine(BuildFile({Melody({60, 62, 64, 65, 67, 69, 71, 72, 71, 69, 67, 65})}));
    EXPECT_EQ(SungMelodyDistance(strQuery, strRight), 0);
    EXPECT_LT(SungMelodyDistance(strQuery, strClose), SungMelodyDistance(strQuery, strOther));
    EXPECT_LE(SungMelodyDistance(strQuery, strClose), MaxEarDistance(strQuery.size()));
    EXPECT_GT(SungMelodyDistance(strQuery, strOther), MaxEarDistance(strQuery.size()));
}

TEST(EarMatch, Contours)
{
    EXPECT_EQ(ParseContour("*UDR"), "UDR");
    EXPECT_EQ(ParseContour(" u d r u "), "UDRU");
    for (const char* bad : {"", "*", "UXD", "**U", "U*D"})
        EXPECT_THROW(ParseContour(bad), std::invalid_argument) << bad;
    // Steps by the nearer way round: a tritone counts as up.
    EXPECT_EQ(ContourOfCode("cgcFcc"), "DUUUR");
    EXPECT_EQ(ContourOfCode("c"), "");
    const std::string strTune = MelodyLine(BuildFile({Melody({60, 60, 62, 64, 65, 65, 64, 62, 62, 60})}));
    struct Case {
        const char* contour;
        int nDistance;
    } cases[] = {{"*RUUURDDRD", 0}, {"UURD", 0}, {"RUUUUDDRD", 1}, {"RUURDDRD", 1}, {"RUUURDDDRD", 1}, {"DDDDDDDDD", 6}};
    for (const Case& c : cases)
        EXPECT_EQ(ContourDistance(ParseContour(c.contour), strTune), c.nDistance) << c.contour;
}
