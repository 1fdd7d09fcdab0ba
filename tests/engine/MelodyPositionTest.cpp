// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "HitPositionFinder.h"
#include "MIDIFileReader.h"
#include "MelodyPosition.h"
#include "MidiWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ostream>
#include <string>
#include <vector>

using namespace miditest;

namespace {

Event Tempo(std::uint32_t delta, std::uint32_t microseconds)
{
    const char data[3] = {static_cast<char>(microseconds >> 16), static_cast<char>(microseconds >> 8),
                          static_cast<char>(microseconds)};
    return Meta(delta, 0x51, std::string_view(data, 3));
}

Event TimeSignature(std::uint32_t delta, int numerator, int power)
{
    const char data[4] = {static_cast<char>(numerator), static_cast<char>(power), 24, 8};
    return Meta(delta, 0x58, std::string_view(data, 4));
}

// A whole file with the header as given.
Bytes File(std::uint16_t format, std::uint16_t division, const std::vector<std::vector<Event>>& tracks)
{
    Bytes out = Header(format, static_cast<std::uint16_t>(tracks.size()), division);
    for (const auto& events : tracks) {
        std::vector<Event> all = events;
        all.push_back(EndOfTrack());
        const Bytes chunk = Chunk("MTrk", TrackData(all));
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    return out;
}

// Keys played one after another on a channel, each for len ticks, after rest
// ticks of silence.
std::vector<Event> Notes(std::initializer_list<int> keys, std::uint32_t rest = 0, int channel = 0,
                         std::uint32_t len = 96)
{
    std::vector<Event> events;
    for (const int key : keys) {
        events.push_back(NoteOn(rest, key, 64, channel));
        events.push_back(NoteOff(len, key, 0, channel));
        rest = 0;
    }
    return events;
}

std::vector<Event> Join(std::vector<Event> a, const std::vector<Event>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

constexpr std::uint16_t kFormat0 = 0, kFormat1 = 1, kFormat2 = 2;

struct PositionCase {
    const char* name;
    Bytes file;
    std::string melody; // a melody code
    bool bEveryKey = false;
    bool bIgnoreHarmony = false;
    int nWrongNotes = 0;
    std::string expected; // FormatPosition of the hit, "" for no hit
    std::size_t nIndex = 0;
    std::int64_t nPlayTick = -1; // where playing the hit starts; -1: not looked at
};

void PrintTo(const PositionCase& c, std::ostream* os)
{
    *os << c.name;
}

class PositionCases : public ::testing::TestWithParam<PositionCase> {};

TEST_P(PositionCases, Position)
{
    const PositionCase& c = GetParam();
    const auto position = FindMelodyPosition(c.file, c.melody, c.bEveryKey, c.bIgnoreHarmony, c.nWrongNotes);
    if (c.expected.empty()) {
        EXPECT_FALSE(position.has_value());
        return;
    }
    ASSERT_TRUE(position.has_value());
    EXPECT_EQ(FormatPosition(*position), c.expected);
    EXPECT_EQ(position->nIndex, c.nIndex);
    if (c.nPlayTick >= 0) {
        EXPECT_EQ(position->dwPlayTick, c.nPlayTick);
    }
}

// c e g, the melody of most cases.
const std::string kMelody = "ceg";

// d, then c (channel 3) with an a below it (channel 2), then e and g.
Bytes HarmonyUnderTheFirstNote()
{
    return File(kFormat0, 96,
                {{NoteOn(0, 62), NoteOff(96, 62), NoteOn(0, 60, 64, 2), NoteOn(0, 57, 64, 1), NoteOff(96, 60, 0, 2),
                  NoteOff(0, 57, 0, 1), NoteOn(0, 64), NoteOff(96, 64), NoteOn(0, 67), NoteOff(96, 67)}});
}

INSTANTIATE_TEST_SUITE_P(
    Files, PositionCases,
    ::testing::Values(
        PositionCase{"DefaultTempoAndMeter", File(kFormat0, 96, {Notes({62, 60, 64, 67}, 288)}), kMelody, false,
                     false, 0, "1\t1\t2:1\t2.000", 1, 384},
        // One second per quarter for 96 ticks, then a quarter second; the
        // change after the hit plays no part.
        PositionCase{"TempoChangesBeforeAndAfterTheHit",
                     File(kFormat0, 96,
                          {{Tempo(0, 1000000), NoteOn(0, 62), Tempo(96, 250000), NoteOff(96, 62), NoteOn(0, 60),
                            NoteOff(96, 60), Tempo(0, 2000000), NoteOn(0, 64), NoteOff(96, 64), NoteOn(0, 67),
                            NoteOff(96, 67)}}),
                     kMelody, false, false, 0, "1\t1\t1:3\t1.250", 1, 0},
        PositionCase{"TempoInALaterTrackOfFormat1",
                     File(kFormat1, 96,
                          {Notes({62, 60, 64, 67}, 96), {Tempo(0, 1000000), Tempo(96, 250000)}}),
                     kMelody, false, false, 0, "1\t1\t1:3\t1.250", 1},
        // Format 2: the track's own tempo and meter; the other track's would
        // give 1.250 and 2:1.
        PositionCase{"Format2TracksKeepTheirOwnMaps",
                     File(kFormat2, 96,
                          {{TimeSignature(0, 2, 2), Tempo(96, 250000), NoteOn(0, 69), NoteOff(96, 69)},
                           Join({Tempo(0, 1000000)}, Notes({62, 60, 64, 67}, 96))}),
                     kMelody, false, false, 0, "2\t1\t1:3\t2.000", 2},
        // 25 frames of 40 ticks: 1000 ticks a second; no bars.
        PositionCase{"SmpteDivision", File(kFormat0, 0xE728, {Notes({62, 60, 64, 67}, 1404)}), kMelody, false, false,
                     0, "1\t1\t\t1.500", 1, 500},
        // 29 means 29.97 frames a second: 100 ticks a frame make 2997 a second.
        PositionCase{"SmpteDropFrame", File(kFormat0, 0xE364, {Notes({60, 64, 67}, 2997)}), kMelody, false, false, 0,
                     "1\t1\t\t1.000", 0, 0},
        // Two bars of 4/4, then 3/4: the hit is a bar and a beat later.
        PositionCase{"FourFourThenThreeFour",
                     File(kFormat1, 96,
                          {{TimeSignature(0, 4, 2), TimeSignature(768, 3, 2)}, Notes({60, 64, 67}, 1152)}),
                     kMelody, false, false, 0, "2\t1\t4:2\t6.000", 0, 1056},
        // 3/4 on the second beat of bar 2 ends that bar: bar 3 starts there.
        PositionCase{"SignatureInsideABarStartsABar",
                     File(kFormat1, 96, {{TimeSignature(480, 3, 2)}, Notes({60, 64, 67}, 768)}), kMelody, false, false,
                     0, "2\t1\t4:1\t4.000", 0, 768},
        // 6/8: six eighths of 48 ticks a bar; the beat is the eighth.
        PositionCase{"EighthNoteBeats", File(kFormat0, 96, {Join({TimeSignature(0, 6, 3)}, Notes({60, 64, 67}, 336))}),
                     kMelody, false, false, 0, "1\t1\t2:2\t1.750", 0, 288},
        // The c and what follows come in running status on channel 4.
        PositionCase{"RunningStatusKeepsTheChannel",
                     File(kFormat0, 96,
                          {{Raw(0, {0x93, 62, 64}), Raw(96, {62, 0}), Raw(0, {60, 64}), Raw(96, {60, 0}),
                            Raw(0, {64, 64}), Raw(96, {64, 0}), Raw(0, {67, 64}), Raw(96, {67, 0})}}),
                     kMelody, false, false, 0, "1\t4\t1:2\t0.500", 1},
        PositionCase{"TrackThreeChannelTen",
                     File(kFormat1, 96, {{Tempo(0, 500000)}, Notes({62, 62}), Notes({60, 64, 67}, 768, 9)}), kMelody,
                     false, false, 0, "3\t10\t3:1\t4.000", 2, 768},
        // d F# a at tick 96 is c e g raised a tone; c e g itself stands later.
        PositionCase{"EveryKeyOff", File(kFormat0, 96, {Notes({71, 62, 66, 69, 60, 64, 67})}), kMelody, false, false,
                     0, "1\t1\t2:1\t2.000", 4},
        PositionCase{"EveryKeyOnFindsTheEarliestKey", File(kFormat0, 96, {Notes({71, 62, 66, 69, 60, 64, 67})}),
                     kMelody, true, false, 0, "1\t1\t1:2\t0.500", 1},
        PositionCase{"EveryKeyOnlyHit", File(kFormat0, 96, {Notes({71, 62, 66, 69})}), kMelody, false, false, 0, "", 0},
        // A c on channel 3 with an a below it on channel 2: the a is harmony.
        PositionCase{"IgnoreHarmonyOff", HarmonyUnderTheFirstNote(), kMelody, false, false, 0, "", 0},
        PositionCase{"IgnoreHarmonyOn", HarmonyUnderTheFirstNote(), kMelody, false, true, 0, "1\t3\t1:2\t0.500", 1},
        // Harmony dropped before the hit moves the hit's index in the code.
        PositionCase{"IgnoreHarmonyBeforeTheHit",
                     File(kFormat0, 96,
                          {{NoteOn(0, 62), NoteOn(0, 50), NoteOff(96, 62), NoteOff(0, 50), NoteOn(0, 60, 64, 5),
                            NoteOff(96, 60, 0, 5), NoteOn(0, 64), NoteOff(96, 64), NoteOn(0, 67), NoteOff(96, 67)}}),
                     kMelody, false, true, 0, "1\t6\t1:2\t0.500", 1},
        // c e a g c holds c e g c with one note put in; the earliest run at
        // one wrong note starts on the c.
        PositionCase{"NearMatchFirstNoteOfEarliestRun", File(kFormat0, 96, {Notes({62, 60, 64, 69, 67, 60})}),
                     "cegc", false, false, 1, "1\t1\t1:2\t0.500", 1},
        // b b d F# b a d c e g: c e g c stands with one wrong note at the c
        // (7), a tone higher at the first d (2) and a semitone lower at the
        // second b (1: b d F# b for b D# F# b).
        PositionCase{"NearMatchEveryKey", File(kFormat0, 96, {Notes({71, 71, 62, 66, 71, 69, 62, 60, 64, 67})}),
                     "cegc", true, false, 1, "1\t1\t1:2\t0.500", 1},
        PositionCase{"NearMatchOneKey", File(kFormat0, 96, {Notes({71, 71, 62, 66, 71, 69, 62, 60, 64, 67})}),
                     "cegc", false, false, 1, "1\t1\t2:4\t3.500", 7},
        PositionCase{"NearMatchTooManyWrongNotes", File(kFormat0, 96, {Notes({62, 60, 64, 69, 71, 67, 60})}), "cegc",
                     false, false, 1, "", 0}));

// The code read with a recording is the reader's file code, letter for
// letter, and every letter has its place.
TEST(MelodyPosition, RecordingKeepsTheReadersCode)
{
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        const Bytes song = RandomSong(seed, 1 + static_cast<int>(seed % 9), 50 + static_cast<int>(seed * 7 % 300));
        for (const bool bHarmony : {false, true}) {
            CFileRecording recording;
            const std::string code = CMIDIFileReader::ParseNotes(song, bHarmony, recording);
            ASSERT_EQ(code, CMIDIFileReader::ParseNotes(song, bHarmony)) << "seed " << seed;
            ASSERT_EQ(recording.notes.size(), code.size()) << "seed " << seed;
            for (const NotePlace& note : recording.notes) {
                ASSERT_GE(note.nTrack, 1);
                ASSERT_LE(note.nChannel, 15);
            }
        }
    }
}

// Damaged files: cut anywhere, the recording still matches the code.
TEST(MelodyPosition, CutFilesKeepTheReadersCode)
{
    const Bytes song = RandomSong(7, 3, 60);
    for (std::size_t n = 0; n <= song.size(); n += 7) {
        const std::span<const unsigned char> cut(song.data(), n);
        for (const bool bHarmony : {false, true}) {
            CFileRecording recording;
            const std::string code = CMIDIFileReader::ParseNotes(cut, bHarmony, recording);
            ASSERT_EQ(code, CMIDIFileReader::ParseNotes(cut, bHarmony)) << n;
            ASSERT_EQ(recording.notes.size(), code.size()) << n;
        }
    }
}

// The hit is where the code says: the letter at the position's index starts
// an occurrence of the melody, and none starts before it.
TEST(MelodyPosition, IndexIsTheFirstOccurrence)
{
    for (std::uint32_t seed = 1; seed <= 30; ++seed) {
        const Bytes song = RandomSong(seed, 4, 200);
        const std::string code = CMIDIFileReader::ParseNotes(song, false);
        if (code.size() < 20)
            continue;
        const std::string melody = code.substr(code.size() / 2, 4);
        const auto position = FindMelodyPosition(song, melody, false, false, 0);
        ASSERT_TRUE(position.has_value());
        EXPECT_EQ(position->nIndex, code.find(melody));
    }
}

TEST(MelodyPosition, Description)
{
    struct Case {
        CMelodyPosition position;
        const char* expected;
    };
    auto at = [](bool bHasBar, std::uint64_t nBar, std::uint32_t nBeat, double dSeconds, int nTrack, int nChannel) {
        CMelodyPosition p;
        p.bHasBar = bHasBar;
        p.nBar = nBar;
        p.nBeat = nBeat;
        p.dSeconds = dSeconds;
        p.nTrack = nTrack;
        p.nChannel = nChannel;
        return p;
    };
    const Case cases[] = {
        {at(true, 17, 3, 42.5, 2, 1), "bar 17 beat 3 \u00B7 0:42.5 \u00B7 track 2 ch 1"},
        {at(false, 0, 0, 1.5, 1, 10), "0:01.5 \u00B7 track 1 ch 10"},
        {at(true, 1, 1, 0.0, 1, 1), "bar 1 beat 1 \u00B7 0:00.0 \u00B7 track 1 ch 1"},
        {at(true, 30, 4, 59.96, 3, 16), "bar 30 beat 4 \u00B7 1:00.0 \u00B7 track 3 ch 16"},
        {at(false, 0, 0, 3723.44, 12, 2), "1:02:03.4 \u00B7 track 12 ch 2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DescribePosition(c.position), c.expected);
}

TEST(MelodyPosition, UnreadableFileHasNoPosition)
{
    EXPECT_FALSE(FindMelodyPositionInFile("/nonexistent/file.mid", "ceg", false, false, 0).has_value());
}

// Every front end finds a hit's position through FindHitPosition, whatever
// the query. In the file below the melody C E G is last, the same chord's
// notes a tone higher (D F# A) before it and the contour up, up (C D E) first:
// each kind of query stops at its own place, and no query finds anything in
// a file that is gone.
TEST(MelodyPosition, HitPositionOfEachKindOfQuery)
{
    TempDir dir;
    const std::string strFile = dir / "tune.mid";
    //                                 0   1   2   3   4   5   6   7   8   9
    WriteFile(strFile, File(kFormat0, 96, {Notes({65, 60, 62, 64, 62, 66, 69, 60, 64, 67})}));
    struct Case {
        const char* name;
        CMelodyQuery query;
        std::string expected; // FormatPosition, "" for none
    };
    const Case cases[] = {
        {"typed melody in its key", {"ceg", false, false, 0}, "1\t1\t2:4\t3.500"},
        {"typed melody in every key", {"ceg", true, false, 0}, "1\t1\t2:1\t2.000"},
        {"typed melody with a wrong note", {"cegc", false, false, 1}, "1\t1\t2:4\t3.500"},
        {"sung notes", EarHitQuery("ceg", false, 0), "1\t1\t2:1\t2.000"},
        {"sung notes at a distance", EarHitQuery("cegC", false, 1), "1\t1\t2:1\t2.000"},
        {"contour", EarHitQuery("UU", true, 0), "1\t1\t1:2\t0.500"},
        {"contour at a distance", EarHitQuery("UUDD", true, 1), "1\t1\t1:2\t0.500"},
        {"contour too far", EarHitQuery("DDDD", true, 1), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto position = FindHitPosition(strFile, c.query);
        EXPECT_EQ(position ? FormatPosition(*position) : std::string(), c.expected);
        EXPECT_FALSE(FindHitPosition(dir / "gone.mid", c.query).has_value());
    }
}

// A search by ear matches every line of a file (its ear code): the position
// is that of the first note of the earliest run on the line its distance came
// from, the nearest line, the melody line first among lines as near. Each
// file is also read padded past the size up to which every note's place is
// held, so that the note found is read again on its own. The melody is
// twinkle's first nine notes (C C G G A A G F F), after a D where a case
// says so; the contour is theirs.
TEST(MelodyPosition, SearchByEarFindsTheLineTheDistanceCameFrom)
{
    auto twinkle = [](bool bChordsAbove, bool bChordFirst, int nChannel = 0) {
        return MelodyWithChords({60, 60, 67, 67, 69, 69, 67, 65, 65, 64, 64, 62, 62, 60}, bChordsAbove, bChordFirst,
                                nChannel);
    };
    // A D first, then the tune among its chords.
    auto afterAD = [&](bool bChordsAbove, bool bChordFirst) {
        return File(kFormat0, 96, {Join(Notes({62}), twinkle(bChordsAbove, bChordFirst))});
    };
    // One second a quarter, 3/4 in the first track: twinkle in the bass
    // under chords on channel 2 after a lone note (a beat), and in a track
    // of its own on channel 3 a bar later, there with A A as A B (one wrong
    // note) when bWrongNote.
    auto besideAccompaniment = [&](bool bWrongNote) {
        const int nA = bWrongNote ? 71 : 69;
        std::vector<Event> melody = {NoteOn(288, 60, 64, 2), NoteOff(96, 60, 0, 2)};
        melody = Join(melody, Notes({60, 67, 67, 69, nA, 67, 65, 65, 64, 64, 62, 62, 60}, 0, 2));
        return File(kFormat1, 96,
                    {Join({Tempo(0, 1000000), TimeSignature(0, 3, 2)}, Join(Notes({50}, 0, 1), twinkle(true, true, 1))),
                     melody});
    };
    struct Case {
        const char* name;
        Bytes file;
        CMelodyQuery query;
        std::string expected; // FormatPosition
    };
    const Case cases[] = {
        // Under chords the melody line holds the chords' top notes, over chords
        // written first their upper notes too: the bottom or the top line has
        // the tune. Over chords written second it is the melody line.
        {"sung, melody under chords, chord written first", afterAD(true, true), EarHitQuery("ccggaagff", false, 0),
         "1\t1\t1:2\t0.500"},
        {"sung, melody under chords, chord written second", afterAD(true, false), EarHitQuery("ccggaagff", false, 0),
         "1\t1\t1:2\t0.500"},
        // Sung a fourth higher, one note wrong; the search allowed four.
        {"sung at a distance, melody under chords", afterAD(true, true), EarHitQuery("ffccddcAf", false, 4),
         "1\t1\t1:2\t0.500"},
        {"sung, melody over chords, chord written first", afterAD(false, true), EarHitQuery("ccggaagff", false, 0),
         "1\t1\t1:2\t0.500"},
        {"sung, melody over chords, chord written second", afterAD(false, false), EarHitQuery("ccggaagff", false, 0),
         "1\t1\t1:2\t0.500"},
        {"contour, melody under chords, chord written first", afterAD(true, true), EarHitQuery("RDRURDDR", true, 0),
         "1\t1\t1:2\t0.500"},
        {"contour, melody under chords, chord written second", afterAD(true, false), EarHitQuery("RDRURDDR", true, 0),
         "1\t1\t1:2\t0.500"},
        {"contour with a wrong step, melody under chords", afterAD(true, true), EarHitQuery("RDRUUDDR", true, 1),
         "1\t1\t1:2\t0.500"},
        // The bass has the tune earlier, but the melody line is as near.
        {"sung, melody in its own track", besideAccompaniment(false), EarHitQuery("ccggaagff", false, 4),
         "2\t3\t2:1\t3.000"},
        {"contour, melody in its own track", besideAccompaniment(false), EarHitQuery("RDRURDDR", true, 3),
         "2\t3\t2:1\t3.000"},
        // The melody line is one note off, the bass nearer.
        {"sung, the bass nearer than the melody line", besideAccompaniment(true), EarHitQuery("ccggaagff", false, 4),
         "1\t2\t1:2\t1.000"},
        {"sung, no line near enough", afterAD(true, true), EarHitQuery("cCdDeffFg", false, 1), ""},
    };
    TempDir dir;
    for (const Case& c : cases) {
        for (const bool bPadded : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (bPadded ? ", padded" : ""));
            const std::string strFile = dir / "tune.mid";
            WriteFile(strFile, bPadded ? Concat({c.file, Chunk("XPAD", Bytes(std::size_t{1} << 21, 0))}) : c.file);
            const auto position = FindHitPosition(strFile, c.query);
            EXPECT_EQ(position ? FormatPosition(*position) : std::string(), c.expected);
        }
    }
}

// The finder of a list's positions: hits i of six files, C E G after i
// quarter notes of F (file 4 is gone). Takes what was found until n
// positions have come, at most a minute.
class HitPositionFinderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 6; ++i) {
            paths.push_back(dir / ("hit" + std::to_string(i) + ".mid"));
            std::vector<Event> track;
            for (int n = 0; n < i; ++n)
                track = Join(track, Notes({65}));
            if (i != 4)
                WriteFile(paths.back(), File(kFormat0, 96, {Join(track, Notes({60, 64, 67}))}));
        }
    }

    std::vector<CHitPositionFinder::Found> Take(CHitPositionFinder& finder, std::size_t n)
    {
        std::vector<CHitPositionFinder::Found> found;
        const auto guard = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (found.size() < n && std::chrono::steady_clock::now() < guard) {
            finder.WaitForFound(std::chrono::milliseconds(100));
            for (auto& hit : finder.TakeFound())
                found.push_back(std::move(hit));
        }
        return found;
    }

    TempDir dir;
    std::vector<std::string> paths;
    // As a search for C E G finds it.
    const CHitPositionFinder::FindPosition find = [](const std::string& strPath) {
        return FindMelodyPositionInFile(strPath, "ceg", false, false, 0);
    };
};

// One thread: the hits wanted come in the order asked, a later Want takes
// the place of what was not started, and nothing else is read until all are
// wanted; each position is that of the file, none for a file that is gone.
TEST_F(HitPositionFinderTest, FindsTheWantedHitsFirstThenAllOnce)
{
    CHitPositionFinder finder(paths, find, nullptr, 1);
    finder.Want({5, 1, 99});
    std::vector<CHitPositionFinder::Found> found = Take(finder, 2);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].first, 5u);
    EXPECT_EQ(found[1].first, 1u);
    finder.Want({1, 3});
    found = Take(finder, 1);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].first, 3u);
    finder.WaitForFound(std::chrono::milliseconds(50));
    EXPECT_EQ(finder.FoundCount(), 3u);

    finder.WantAll();
    found = Take(finder, 3);
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].first, 0u);
    EXPECT_EQ(found[1].first, 2u);
    EXPECT_EQ(found[2].first, 4u);
    EXPECT_EQ(finder.FoundCount(), 6u);
    ASSERT_TRUE(found[1].second.has_value());
    EXPECT_EQ(FormatPosition(*found[1].second), "1\t1\t1:3\t1.000");
    EXPECT_FALSE(found[2].second.has_value());
}

// StopAll (the strip's Cancel) ends WantAll after the file being read; the
// report of each find reaches the caller.
TEST_F(HitPositionFinderTest, StopAllEndsFindingAll)
{
    std::atomic<int> nReports = 0;
    CHitPositionFinder* pFinder = nullptr;
    CHitPositionFinder finder(paths, find, [&] {
        ++nReports;
        pFinder->StopAll();
    }, 1);
    pFinder = &finder;
    finder.WantAll();
    ASSERT_EQ(Take(finder, 1).size(), 1u);
    finder.WaitForFound(std::chrono::milliseconds(50));
    EXPECT_EQ(finder.FoundCount(), 1u);
    EXPECT_EQ(nReports, 1);
}

} // namespace
