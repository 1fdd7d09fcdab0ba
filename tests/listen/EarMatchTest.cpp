// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Ranked matching of sung melodies and contours against files built from
// tables of notes.

#include <gtest/gtest.h>

#include <stdexcept>

#include "CachedCodeReader.h"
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

// The code a search by ear matches, read as a search reads it (and checked
// against the code made from the bytes in memory).
std::string EarCode(const Bytes& file)
{
    TempDir dir;
    const std::string strPath = dir / "tune.mid";
    WriteFile(strPath, file);
    CCachedCodeReader reader(nullptr);
    std::string code;
    reader.ReadEarCode(strPath, code);
    EXPECT_EQ(code, CMIDIFileReader::ParseEarCode(file));
    return code;
}

// Where a melody stands to the chords of its own channel.
enum class Chords { over, overWrittenFirst, under, underWrittenFirst };

// The melody (keys between 60 and 69) in one track and channel with a chord
// struck with each of its notes, a cadence I IV V I... that does not follow
// the melody: above it (from 71 up) or below (up to 57). The melody's note
// is written before or after its chord's notes. Each note lasts nLength.
std::vector<Event> MelodyWithChords(std::initializer_list<int> keys, Chords chords, std::uint32_t nLength)
{
    const bool bUnder = chords == Chords::under || chords == Chords::underWrittenFirst;
    const bool bChordFirst = chords == Chords::overWrittenFirst || chords == Chords::underWrittenFirst;
    static const int kAbove[][3] = {{72, 76, 79}, {72, 77, 81}, {71, 74, 79}};
    static const int kBelow[][3] = {{48, 52, 55}, {48, 53, 57}, {47, 50, 55}};
    std::vector<Event> events;
    int nChord = 0;
    for (const int key : keys) {
        const int* chord = bUnder ? kAbove[nChord++ % 3] : kBelow[nChord++ % 3];
        if (!bChordFirst)
            events.push_back(NoteOn(0, key));
        for (int i = 0; i < 3; ++i)
            events.push_back(NoteOn(0, chord[i]));
        if (bChordFirst)
            events.push_back(NoteOn(0, key));
        events.push_back(NoteOff(nLength, key));
        for (int i = 0; i < 3; ++i)
            events.push_back(NoteOff(0, chord[i]));
    }
    return events;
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
    // The same tune with chords in its own track and channel, at two tempos:
    // found whether the melody sounds over or under them, and whichever is
    // written first at each tick.
    struct Arrangement {
        const char* name;
        Chords chords;
    } arrangements[] = {
        {"melody over chords, melody written first", Chords::over},
        {"melody over chords, chord written first", Chords::overWrittenFirst},
        {"melody under chords, melody written first", Chords::under},
        {"melody under chords, chord written first", Chords::underWrittenFirst},
    };
    struct Query {
        const char* name;
        const char* query;
        int nDistance;
    } queries[] = {
        {"as in the file", "ccggaagff", 0},     {"another key (up a fourth)", "ffccddcAA", 0},
        {"one note wrong", "ccggaaAff", 1},     {"one note missing", "ccgaagff", 1},
        {"one note extra", "ccggaaagff", 1},    {"unrelated", "cCdDeffFg", -1},
    };
    for (const Arrangement& arrangement : arrangements) {
        for (const std::uint32_t nLength : {48u, 120u}) {
            const std::string strFile = EarCode(BuildFile(
                {MelodyWithChords({60, 60, 67, 67, 69, 69, 67, 65, 65, 64, 64, 62, 62, 60}, arrangement.chords, nLength)}));
            for (const Query& q : queries) {
                SCOPED_TRACE(std::string(arrangement.name) + ", notes of " + std::to_string(nLength) + " ticks, " +
                             q.name);
                if (q.nDistance >= 0)
                    EXPECT_EQ(SungMelodyDistance(q.query, strFile), q.nDistance);
                else
                    EXPECT_GT(SungMelodyDistance(q.query, strFile), MaxEarDistance(9));
            }
            // The contour of "ccggaagff" (a fifth up is a fourth down).
            EXPECT_EQ(ContourDistance("RDRURDDR", strFile), 0) << arrangement.name;
            EXPECT_EQ(ContourDistance("RDRUUDDR", strFile), 1) << arrangement.name;
        }
    }
    // A run is never made of the end of one line and the start of another.
    EXPECT_EQ(SungMelodyDistance("ccggaagff", "ccgga|agff"), 4);
    EXPECT_EQ(SungMelodyDistance("ccggaagff", "cdefgab|gccggaAgffe"), 1);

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
