// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "MIDIFileReader.h"
#include "PackedCodes.h"
#include "PitchLetters.h"
#include "MessageBox.h"
#include "MidiWriter.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>
#include <ostream>

using namespace miditest;

namespace {

// Every test that needs just the letters goes through here. Passing true leaves out the notes
// judged to be harmony; passing false keeps a letter for each note.
std::string Parse(const Bytes& bytes, bool bIgnoreHarmony)
{
    return CMIDIFileReader::ParseNotes(bytes, bIgnoreHarmony);
}

// One input file with the two codes expected for it. Both strings stay empty for input that must
// yield no notes, such as a damaged header, so such a case expects a quiet empty result and no
// exception.
struct ReaderCase {
    const char* name;
    Bytes file;
    std::string plain;   // without "Ignore harmony notes"
    std::string harmony; // with it
};

// Test names show the case name rather than the bytes of the case.
void PrintTo(const ReaderCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReaderCases : public ::testing::TestWithParam<ReaderCase> {};

// The two flag values are read separately and then together, so a case fails if the combined
// reading judges a note differently from the single ones.
TEST_P(ReaderCases, FileCode)
{
    const ReaderCase& c = GetParam();
    EXPECT_EQ(Parse(c.file, false), c.plain);
    EXPECT_EQ(Parse(c.file, true), c.harmony);
    // Both codes from one reading, as the cache of file codes takes them.
    const CFileCodes codes = CMIDIFileReader::ParseCodes(c.file);
    EXPECT_EQ(codes.strAll, c.plain);
    EXPECT_EQ(codes.strWithoutHarmony, c.harmony);
}

Bytes OneTrack(const std::vector<Event>& events)
{
    return BuildFile({events});
}

// Header, then one "MTrk" chunk holding exactly these bytes (no End of Track).
Bytes RawTrack(const Bytes& data, std::uint16_t tracks = 1)
{
    // The chunk length is taken from the data, so a case cut off in mid-event ends exactly where
    // the chunk and the file end. The header announces format 0 whatever the track count is.
    return Concat({Header(0, tracks), Chunk("MTrk", data)});
}

// 200 characters exceed 127, the most a one-byte variable-length number can express, so the
// event's length takes two bytes: 0x81 0x48, which is 1 * 128 + 72.
const std::string kLongText(200, 'x');

// A note that starts before the reference note has ended is compared with it, and the lower of the
// two is left out of the second code. The reference stays in place even when it is the one left
// out: in ChordFromTheBottom 64 and 67 are each compared with 60 and never with each other, so
// "eg" remains. In ChordFromTheTop both later notes lie under 67, so only "g" remains. The lambda
// makes the case name part of the test name, so names must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Events, ReaderCases,
    ::testing::Values(
        ReaderCase{"RunningStatusNotes",
                   OneTrack({NoteOn(0, 60), Raw(0, {0x3E, 0x40}), NoteOff(96, 60), NoteOff(0, 62)}), "cd", "d"},
        // Both notes end by velocity 0, so they overlap and the lower one is harmony.
        ReaderCase{"VelocityZeroIsNoteOff",
                   OneTrack({NoteOn(0, 64), NoteOn(0, 60), NoteOn(96, 64, 0), NoteOn(0, 60, 0)}), "ec", "e"},
        // The note-off of key 72 (also a C) must not end key 60.
        ReaderCase{"NoteOffOfUnknownKeyChangesNothing",
                   OneTrack({NoteOn(0, 60), NoteOff(10, 72), NoteOn(20, 64), NoteOff(10, 64), NoteOff(0, 60)}), "ce",
                   "e"},
        ReaderCase{"NoteOffOnAnyChannel",
                   OneTrack({NoteOn(0, 60, 64, 0), NoteOn(10, 55, 64, 1), NoteOff(86, 60, 0, 5), NoteOff(0, 55, 0, 1)}),
                   "cg", "c"},
        ReaderCase{"NoteOffEndsAnAlreadyEndedNoteAgain",
                   OneTrack({NoteOn(0, 60), NoteOff(2, 60), NoteOn(3, 55), NoteOff(15, 60), NoteOff(0, 55)}), "cg",
                   "c"},
        ReaderCase{"NoteOffEndsTheLatestNoteOfTheKey",
                   OneTrack({NoteOn(0, 60), NoteOn(10, 60), NoteOn(5, 55), NoteOff(5, 60), NoteOff(0, 55)}), "ccg",
                   "cc"},
        ReaderCase{"OverlapLowThenHigh", OneTrack({NoteOn(0, 60), NoteOn(10, 64), NoteOff(50, 60), NoteOff(0, 64)}),
                   "ce", "e"},
        ReaderCase{"OverlapHighThenLow", OneTrack({NoteOn(0, 64), NoteOn(10, 60), NoteOff(50, 64), NoteOff(0, 60)}),
                   "ec", "e"},
        ReaderCase{"HigherKeyMarksTheReference",
                   OneTrack({NoteOn(0, 60), NoteOn(10, 72), NoteOff(50, 60), NoteOff(0, 72)}), "cc", "c"},
        ReaderCase{"ChordFromTheBottom",
                   OneTrack({NoteOn(0, 60), NoteOn(0, 64), NoteOn(0, 67), NoteOff(96, 60), NoteOff(0, 64),
                             NoteOff(0, 67)}),
                   "ceg", "eg"},
        ReaderCase{"ChordFromTheTop",
                   OneTrack({NoteOn(0, 67), NoteOn(0, 64), NoteOn(0, 60), NoteOff(96, 60), NoteOff(0, 64),
                             NoteOff(0, 67)}),
                   "gec", "g"},
        ReaderCase{"UnendedNoteOverlapsNothing", OneTrack({NoteOn(0, 60), NoteOn(10, 55), NoteOff(10, 55)}), "cg",
                   "cg"},
        ReaderCase{"TracksJoinWithoutSeparator", BuildFile({Melody({60, 62}), Melody({64, 65})}), "cdef", "cdef"},
        ReaderCase{"EachTrackHasItsOwnTimes",
                   BuildFile({{NoteOn(0, 60), NoteOff(1000, 60)}, {NoteOn(0, 52), NoteOff(10, 52)}}), "ce", "ce"},
        ReaderCase{"TracksBeyondTheAnnouncedCountAreNotRead",
                   Concat({Header(1, 2), Chunk("MTrk", TrackData(Melody({60}))), Chunk("MTrk", TrackData(Melody({62}))),
                           Chunk("MTrk", TrackData(Melody({64})))}),
                   "cd", "cd"},
        ReaderCase{"ChunkOfAnotherTypeIsPassedOver",
                   Concat({Header(1, 2), Chunk("MTrk", TrackData(Melody({60}))), Chunk("XFIH", {1, 2, 'M', 'T', 'r'}),
                           Chunk("MTrk", TrackData(Melody({62})))}),
                   "cd", "cd"},
        ReaderCase{"MNotFollowedByTrkDoesNotStopTheSearch",
                   Concat({Header(0, 1), Bytes{'M', 'M', 'T', 'r', 'M'}, Chunk("MTrk", TrackData(Melody({60, 62})))}),
                   "cd", "cd"},
        ReaderCase{"LongTextEventSkippedWhole", OneTrack({Meta(0, 0x01, kLongText), NoteOn(0, 69), NoteOff(9, 69)}),
                   "a", "a"},
        ReaderCase{"SysExBeforeTheNotes", OneTrack({SysEx(0, {0x7E, 0x7F, 0x09, 0x01}), NoteOn(0, 60), NoteOff(9, 60)}),
                   "c", "c"},
        ReaderCase{"EndOfTrackDoesNotEndTheWalk",
                   OneTrack({NoteOn(0, 60), NoteOff(9, 60), EndOfTrack(), NoteOn(0, 62), NoteOff(9, 62)}), "cd", "cd"},
        ReaderCase{"ControlChangeInRunningStatusSkipsOneMoreByte",
                   OneTrack({NoteOn(0, 60), Raw(0, {0xB0, 7, 100}), Raw(0, {7, 64}), NoteOn(0, 62)}), "cd", "cd"},
        ReaderCase{"ProgramChangeInRunningStatusSkipsOneByte",
                   OneTrack({Raw(0, {0xC0, 5}), Raw(0, {6}), NoteOn(0, 64)}), "e", "e"},
        ReaderCase{"MetaEventEndsRunningStatus",
                   OneTrack({NoteOn(0, 60), Meta(0, 0x01, "hi"), Raw(0, {0x40}), NoteOn(0, 62)}), "cd", "cd"},
        ReaderCase{"SysExEndsRunningStatus",
                   OneTrack({NoteOn(0, 60), SysEx(0, {1}), Raw(0, {0x40}), NoteOn(0, 62)}), "cd", "cd"},
        ReaderCase{"OtherSystemStatusKeepsRunningStatus",
                   OneTrack({NoteOn(0, 60), Raw(0, {0xF8}), Raw(0, {62, 64}), Raw(0, {0xF7}), Raw(0, {64, 64})}),
                   "cde", "cde"},
        ReaderCase{"EndOfTrackClearsRunningStatusForTheNextTrack",
                   BuildFile({{NoteOn(0, 60)}, {Raw(0, {62, 64})}}), "c", "c"},
        ReaderCase{"RunningStatusCarriesAcrossTracksWithoutMeta",
                   Concat({Header(1, 2), Chunk("MTrk", TrackData({NoteOn(0, 60)})),
                           Chunk("MTrk", TrackData({Raw(0, {62, 64})}))}),
                   "cd", "cd"},
        ReaderCase{"KeysAbove127UsePitchClass", OneTrack({Raw(0, {0x90, 200, 64}), Raw(0, {0x80, 200, 0})}), "G", "G"},
        ReaderCase{"NotMidi", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96}, "", ""},
        ReaderCase{"HeaderLengthNotSix",
                   Concat({ChunkWithLength("MThd", 7, {0, 0, 0, 1, 0, 96, 0}), Chunk("MTrk", TrackData(Melody({60})))}),
                   "", ""},
        ReaderCase{"HeaderOnly", Header(0, 1), "", ""},
        ReaderCase{"Empty", Bytes{}, "", ""},
        ReaderCase{"CutHeader", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0}, "", ""},
        ReaderCase{"ChunkShorterThanItsEvents",
                   Concat({Header(0, 1), ChunkWithLength("MTrk", 4, TrackData(Melody({60, 62})))}), "c", "c"},
        ReaderCase{"DeclaredLengthOf4GiB",
                   Concat({Header(0, 1), ChunkWithLength("MTrk", 0xFFFFFFFFu, TrackData(Melody({60, 62, 64})))}), "cde",
                   "cde"},
        ReaderCase{"ManyTracksAnnouncedFewPresent",
                   Concat({Header(1, 65535), Chunk("MTrk", TrackData(Melody({60, 62})))}), "cd", "cd"},
        ReaderCase{"TruncatedNoteOn", RawTrack(Concat({TrackData(Melody({60})), Bytes{0x00, 0x90, 0x3E}})), "c", "c"},
        ReaderCase{"TruncatedAfterStatus", RawTrack(Concat({TrackData(Melody({60})), Bytes{0x00, 0x90}})), "c", "c"},
        ReaderCase{"TruncatedDeltaTime", RawTrack(Concat({TrackData(Melody({60})), Bytes{0x81, 0x80}})), "c", "c"},
        ReaderCase{"CutChunkLength", Concat({Header(0, 1), Bytes{'M', 'T', 'r', 'k', 0, 0}}), "", ""},
        ReaderCase{"SysExWithoutEnd", RawTrack(Concat({TrackData(Melody({60})), Bytes{0x00, 0xF0, 1, 2, 0x90, 62}})),
                   "c", "c"},
        ReaderCase{"HugeMetaLength",
                   RawTrack(Concat({TrackData(Melody({60})), Bytes{0x00, 0xFF, 0x01, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F, 0x90,
                                                                   62, 64}})),
                   "c", "c"},
        ReaderCase{"MetaLengthCut", RawTrack(Concat({TrackData(Melody({60})), Bytes{0x00, 0xFF, 0x01, 0x85}})), "c",
                   "c"}),
    [](const auto& info) { return std::string(info.param.name); });

// The letters found before the unending number must survive, so running out of data inside a delta
// time ends the track without discarding its notes.
TEST(Reader, EndlessVariableLengthNumberEndsAtTheData)
{
    Bytes data = TrackData(Melody({60, 62}));
    // Each 0x80 has the continuation bit set and adds no value bits, so the number never reaches
    // its last byte. A million of them also shows that the length of such a run does no harm.
    data.insert(data.end(), 1'000'000, 0x80);
    EXPECT_EQ(Parse(RawTrack(data), false), "cd");
    EXPECT_EQ(Parse(RawTrack(data), true), "cd");
}

// Half a million notes of one key, then half a million note-offs of another
// key: the note-off search must not scan the note list for each of them.
TEST(Reader, ManyNoteOffsStayLinear)
{
    Bytes data;
    // A million events of four bytes each: delta, status, key and velocity.
    data.reserve(4'000'000);
    const Bytes on = {0x00, 0x90, 60, 64};
    // Key 61 is never struck, so no note-off here has a note to end. This is the costly case for a
    // search that walks back through the notes.
    const Bytes off = {0x00, 0x80, 61, 0};
    for (int i = 0; i < 500'000; ++i)
        data.insert(data.end(), on.begin(), on.end());
    for (int i = 0; i < 500'000; ++i)
        data.insert(data.end(), off.begin(), off.end());
    const std::string code = Parse(RawTrack(data), true);
    // All notes start at tick 0 and none is ended, so none overlaps another and even the code
    // without harmony keeps all 500,000 letters.
    EXPECT_EQ(code, std::string(500'000, 'c'));
}

// Running status throughout a realistic song gives the same code as a
// reading that never relies on it.
TEST(Reader, RandomSongsHaveOneLetterPerNoteOn)
{
    // The seeds are fixed, so a failure can be repeated from the seed it prints.
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        const Bytes song = RandomSong(seed, 5, 60);
        const std::string code = Parse(song, false);
        // Every track but the conductor holds 60 notes (chords count three).
        EXPECT_GE(code.size(), 4u * 60u) << seed;
        // Four tracks with notes give 240 to 248 letters: the upper bound allows each track two
        // notes beyond its 60, which is what a chord of three begun as the 60th note adds.
        EXPECT_LE(code.size(), 4u * 62u) << seed;
        EXPECT_LE(Parse(song, true).size(), code.size()) << seed;
        const CFileCodes codes = CMIDIFileReader::ParseCodes(song);
        EXPECT_EQ(codes.strAll, code) << seed;
        EXPECT_EQ(codes.strWithoutHarmony, Parse(song, true)) << seed;
    }
}

// Tracks of random note events, and what the reader gave for them when it
// held each track's notes whole and judged them afterwards: the yardstick for
// the reader that judges the notes as they come.
struct NoteTable {
    struct Note {
        // Ticks since the previous event of the same track, not since its start, so inserting an
        // event with a delta moves all later events by that much.
        std::uint32_t delta;
        bool bOn;
        std::uint8_t key;
        std::uint8_t channel;
    };
    std::vector<std::vector<Note>> tracks;

    // Writes the table as file bytes for the reader, while Judge() works on the table directly.
    // The two share nothing but the events, so an error in reading the bytes cannot hide in both
    // results.
    Bytes File() const
    {
        std::vector<std::vector<Event>> events;
        for (const auto& track : tracks) {
            events.emplace_back();
            // Zero is no status byte, so the first event of each track is written with its status
            // in full and no track relies on the one before it.
            std::uint8_t running = 0;
            for (const Note& n : track) {
                // Note-offs as 0x80 or as note-ons of velocity 0; running status where it holds.
                const bool bZeroOn = !n.bOn && n.key % 3 == 0;
                // Key 60 divides by 3, so its note-off on channel 2 is written as 0x92 60 0; key
                // 61 gives 0x82 61 0. The first form shares its status with the note-ons of the
                // channel, so running status can continue from notes into note-offs.
                const auto status = static_cast<std::uint8_t>((n.bOn || bZeroOn ? 0x90 : 0x80) | n.channel);
                const std::uint8_t velocity = n.bOn ? 64 : 0;
                if (status == running)
                    events.back().push_back(Raw(n.delta, {n.key, velocity}));
                else
                    events.back().push_back(Raw(n.delta, {status, n.key, velocity}));
                // Holds the status in force after this event, whether or not it was written out,
                // and must therefore be set in both branches.
                running = status;
            }
        }
        return BuildFile(events);
    }

    // Every note's letter, harmony flag and place, judged track by track.
    struct Judged {
        // The three members run in parallel: entry i of each belongs to the same note, in the
        // order of the note-ons and with the tracks joined end to end.
        std::string all;
        std::vector<std::uint8_t> harmony;
        std::vector<NotePlace> places;
    };
    // Works in two passes for each track. The first collects the notes and settles their ends; the
    // second compares starts with ends. The split is needed because a note-off that comes late in
    // the track can still move the end of an early note.
    Judged Judge() const
    {
        Judged judged;
        for (std::size_t t = 0; t < tracks.size(); ++t) {
            std::vector<NoteEvent> notes;
            // Index of the latest note struck on each key, or -1 if there is none yet. The channel
            // plays no part, so a note-off ends the key's latest note on whatever channel it
            // arrives. With 256 entries any 8-bit key is a valid index.
            std::array<long, 256> last;
            last.fill(-1);
            std::uint32_t time = 0;
            for (const Note& n : tracks[t]) {
                // Unsigned 32-bit addition, so time wraps to small values after 2^32 ticks. A note
                // struck after the wrap can then start "before" the end of one struck earlier.
                time += n.delta;
                if (n.bOn) {
                    last[n.key] = static_cast<long>(notes.size());
                    // The end begins as 0, and no start lies below 0, so a note that never gets a
                    // note-off overlaps nothing when it serves as the reference.
                    notes.push_back({time, 0, n.key, 0, n.channel, 0});
                } else if (last[n.key] >= 0) {
                    // The entry in last is kept after the note has ended, so a further note-off
                    // moves the end again. With key 60 struck at 0 and released at 2, key 55
                    // struck at 5 and key 60 released again at 20, the end of 60 becomes 20 and 55
                    // counts as overlapping.
                    notes[static_cast<std::size_t>(last[n.key])].dwEnd = time;
                }
            }
            // The first note of a track is its first reference. The loop starts at 1, so a track
            // with one note or none marks nothing.
            std::size_t ref = 0;
            for (std::size_t i = 1; i < notes.size(); ++i) {
                // The comparison is strict: a note that starts on the very tick the reference ends
                // does not overlap it and becomes the new reference. On overlap the lower key is
                // marked, and with equal keys the reference is. The reference does not move in
                // that case, so the following notes are still measured against it.
                if (notes[i].dwStart < notes[ref].dwEnd)
                    (notes[i].nKey < notes[ref].nKey ? notes[i] : notes[ref]).bHarmony = 1;
                else
                    ref = i;
            }
            for (const NoteEvent& n : notes) {
                // The letter depends on the pitch class alone: key 60 gives index 0, "c", and key
                // 200 gives 200 % 12 = 8, "G". A capital stands for the semitone above its small
                // letter.
                judged.all += "cCdDefFgGaAb"[n.nKey % 12];
                judged.harmony.push_back(n.bHarmony);
                // Tracks are numbered from 1 in a place, while t counts from 0.
                judged.places.push_back({n.dwStart, static_cast<std::uint16_t>(t + 1), n.nChannel});
            }
        }
        return judged;
    }
};

// Keys from a few, so that notes overlap and keys sound again soon, or from
// many, with long notes and stray or repeated note-offs; now and then a key
// that sounds once, and deltas that make the running time wrap around.
NoteTable RandomTable(std::uint32_t seed, int nTracks, int nNotes, bool bRare = true)
{
    // The generator's sequence is fixed by the C++ standard and is reduced with % instead of a
    // library distribution, so a seed gives the same numbers with any standard library. Adding or
    // moving a call to rng() changes every table after it.
    std::mt19937 rng(seed);
    NoteTable table;
    for (int t = 0; t < nTracks; ++t) {
        auto& track = table.tracks.emplace_back();
        // Chosen once per track: keys 40 to 44, which sound again soon, or 40 to 99, where a key
        // may rest for long.
        const int nKeys = rng() % 2 ? 5 : 60;
        // Keys struck and not yet released by the second branch below. A key struck twice stands
        // here twice, so its second release reaches the reader as a repeated note-off for the same
        // latest note.
        std::vector<std::uint8_t> sounding;
        for (int i = 0; i < nNotes; ++i) {
            // A roll under 50 strikes a key, 50 to 89 releases a sounding one, and 90 to 99
            // releases a key at random. Rolls 0 and 1 also choose the rare events and fall in the
            // first range, so both strike a note.
            const std::uint32_t roll = rng() % 100;
            std::uint32_t delta = rng() % 4 == 0 ? 0 : rng() % 50;
            // 0x0FFFFFFF is the largest number that fits the four bytes a MIDI variable-length
            // number may take.
            if (roll == 0 && bRare)
                delta = 0x0FFFFFFF; // the time wraps after sixteen of these
            const auto channel = static_cast<std::uint8_t>(rng() % 3);
            // With nothing sounding a note is struck whatever the roll, so each track opens with a
            // note-on and no table of one event or more is without notes. Tests that take the last
            // letter of a code rely on this.
            if (roll < 50 || sounding.empty()) {
                // The rare keys 120 to 127 lie outside the ranges used by the ordinary notes and
                // by the stray note-offs, which end at 119.
                const auto key = static_cast<std::uint8_t>(roll == 1 && bRare ? 120 + rng() % 8 : 40 + rng() % nKeys);
                track.push_back({delta, true, key, channel});
                sounding.push_back(key);
            } else if (roll < 90) {
                const std::size_t k = rng() % sounding.size();
                track.push_back({delta, false, sounding[k], channel});
                sounding.erase(sounding.begin() + static_cast<std::ptrdiff_t>(k));
            } else {
                // The key may never have sounded, may have ended, or may still sound. It is not
                // taken out of sounding, so a later release can follow this one.
                track.push_back({delta, false, static_cast<std::uint8_t>(40 + rng() % 80), channel});
            }
        }
    }
    return table;
}

// What the reader gives, every way it can be asked, against the yardstick.
void ExpectJudgedAsWhole(const NoteTable& table, const std::string& what)
{
    const Bytes file = table.File();
    const NoteTable::Judged judged = table.Judge();
    // The code without harmony is the full code with the marked notes taken out, and the places
    // are thinned by the same test so that letter i and place i still belong together.
    std::string kept;
    std::vector<NotePlace> keptPlaces;
    for (std::size_t i = 0; i < judged.all.size(); ++i)
        if (!judged.harmony[i]) {
            kept += judged.all[i];
            keptPlaces.push_back(judged.places[i]);
        }
    // A fatal failure leaves only this function. The caller's loop goes on, so one bad seed does
    // not keep the next ones from being tried.
    ASSERT_EQ(Parse(file, false), judged.all) << what;
    ASSERT_EQ(Parse(file, true), kept) << what;
    const CFileCodes codes = CMIDIFileReader::ParseCodes(file);
    EXPECT_EQ(codes.strAll, judged.all) << what;
    EXPECT_EQ(codes.strWithoutHarmony, kept) << what;
    EXPECT_EQ(codes.harmony, judged.harmony) << what;
    std::string packed;
    std::vector<std::uint8_t> classes;
    // Turns each letter back into its pitch class, 0 to 11, by its position in the string that
    // Judge() took it from: "e" gives 4.
    for (const char c : judged.all)
        classes.push_back(static_cast<std::uint8_t>(std::string_view("cCdDefFgGaAb").find(c)));
    PackClasses(classes.data(), judged.harmony.data(), classes.size(), packed);
    // One reader serves both rounds and both calls in each, so anything left over from an earlier
    // parse would show up as a difference.
    CMIDIFileReader reader;
    for (const bool bIgnoreHarmony : {false, true}) {
        std::string code;
        CPackedCodes fromReader;
        reader.ParseCodeAndPacked(file, bIgnoreHarmony, code, fromReader);
        EXPECT_EQ(code, bIgnoreHarmony ? kept : judged.all) << what;
        // The packed form carries the notes together with their harmony flags, so its count and
        // bytes are expected to be the same for either value of bIgnoreHarmony; only code depends
        // on it.
        EXPECT_EQ(fromReader.nNotes, judged.all.size()) << what;
        // Compared inside EXPECT_TRUE so that a failure prints the expression and not the packed
        // bytes.
        EXPECT_TRUE(fromReader.packed == packed) << what;
        EXPECT_TRUE(fromReader.bLines) << what;
        // Without the lines: the same codes, and no lines.
        CPackedCodes withoutLines;
        std::string sameCode;
        reader.ParseCodeAndPacked(file, bIgnoreHarmony, sameCode, withoutLines, false);
        EXPECT_EQ(sameCode, code) << what;
        EXPECT_TRUE(withoutLines.packed == packed) << what;
        EXPECT_FALSE(withoutLines.bLines) << what;
        EXPECT_EQ(withoutLines.nLineNotes, 0u) << what;
        EXPECT_TRUE(withoutLines.lines.empty()) << what;
        CFileRecording recording;
        EXPECT_EQ(CMIDIFileReader::ParseNotes(file, bIgnoreHarmony, recording), bIgnoreHarmony ? kept : judged.all);
        const std::vector<NotePlace>& places = bIgnoreHarmony ? keptPlaces : judged.places;
        // Must be fatal, because the loop below indexes both lists up to places.size().
        ASSERT_EQ(recording.notes.size(), places.size()) << what;
        for (std::size_t i = 0; i < places.size(); ++i) {
            ASSERT_EQ(recording.notes[i].dwTick, places[i].dwTick) << what << " note " << i;
            ASSERT_EQ(recording.notes[i].nTrack, places[i].nTrack) << what << " note " << i;
            ASSERT_EQ(recording.notes[i].nChannel, places[i].nChannel) << what << " note " << i;
        }
    }
}

TEST(Reader, JudgesHarmonyAsWhenTracksWereHeldWhole)
{
    // Gives one to three tracks of 20 to 260 events: seed 6 makes one track of 260, seed 7 two
    // tracks of 20.
    for (std::uint32_t seed = 1; seed <= 300; ++seed)
        ExpectJudgedAsWhole(RandomTable(seed, 1 + seed % 3, 20 + static_cast<int>(seed % 7) * 40),
                            "seed " + std::to_string(seed));
}

// The place of one letter, read without the places of the others, is the
// place a whole recording gives it; past the code there is none.
TEST(Reader, ThePlaceOfOneLetterIsThatOfTheWholeRecording)
{
    TempDir dir;
    CMIDIFileReader reader;
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        const Bytes file = RandomTable(seed, 1 + seed % 3, 300).File();
        WriteFile(dir / "tune.mid", file);
        for (const bool bIgnoreHarmony : {false, true}) {
            CFileRecording whole;
            const std::string code = CMIDIFileReader::ParseNotes(file, bIgnoreHarmony, whole);
            // The first letter, one a third of the way in, the last, and one past the end. The
            // code is never empty here, so size() - 1 does not wrap: a table has at least one
            // note, and of overlapping notes one is always left unmarked.
            for (const std::size_t nIndex : {std::size_t{0}, code.size() / 3, code.size() - 1, code.size()}) {
                CFileRecording one;
                reader.ReadPlaceOf(dir / "tune.mid", bIgnoreHarmony, nIndex, one);
                const std::string what = "seed " + std::to_string(seed) + " letter " + std::to_string(nIndex);
                if (nIndex == code.size()) {
                    EXPECT_TRUE(one.notes.empty()) << what;
                    continue;
                }
                ASSERT_EQ(one.notes.size(), 1u) << what;
                EXPECT_EQ(one.notes[0].dwTick, whole.notes[nIndex].dwTick) << what;
                EXPECT_EQ(one.notes[0].nTrack, whole.notes[nIndex].nTrack) << what;
                EXPECT_EQ(one.notes[0].nChannel, whole.notes[nIndex].nChannel) << what;
                // Asking for a single place narrows the notes only; the meta events are gathered
                // as for the whole file.
                EXPECT_EQ(one.metas.size(), whole.metas.size()) << what;
            }
        }
    }
}

// The places of an ear code: one for each letter, the melody line's those of
// the file code, each other line's those of note-ons of its letter struck in
// its track and channel at that tick; the place of one letter of any line,
// read without the others, is the one the whole recording gives it, and past
// a line's end there is none.
TEST(Reader, ThePlaceOfOneLetterOfALineIsThatOfTheWholeRecording)
{
    TempDir dir;
    const std::string strPath = dir / "tune.mid";
    CMIDIFileReader reader;
    // Compares the places member by member: two are the same only when tick, track and channel all
    // agree.
    const auto samePlace = [](const NotePlace& a, const NotePlace& b) {
        return a.dwTick == b.dwTick && a.nTrack == b.nTrack && a.nChannel == b.nChannel;
    };
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        const NoteTable table = RandomTable(seed, 1 + seed % 3, 300);
        const Bytes file = table.File();
        WriteFile(strPath, file);
        const std::string what = "seed " + std::to_string(seed);
        CFileRecording whole;
        const std::string code = CMIDIFileReader::ParseEarCode(file, whole);
        ASSERT_EQ(code, CMIDIFileReader::ParseEarCode(file)) << what;
        // The separators count too: a "|" in the code has an entry of its own in notes, so a
        // position in the code is also a valid index into the places.
        ASSERT_EQ(whole.notes.size(), code.size()) << what;
        CFileRecording read;
        ASSERT_EQ(reader.ReadEarCode(strPath, read), code) << what;
        // The form with four iterators also compares the lengths, so a recording that is merely a
        // prefix of the other fails.
        ASSERT_TRUE(std::equal(read.notes.begin(), read.notes.end(), whole.notes.begin(), whole.notes.end(), samePlace))
            << what;
        CFileRecording melody;
        const std::string melodyLine = CMIDIFileReader::ParseNotes(file, true, melody);
        // The first line of an ear code is the code without harmony notes, so its letters and
        // places can be checked against ParseNotes().
        ASSERT_EQ(code.substr(0, melodyLine.size()), melodyLine) << what;
        ASSERT_TRUE(std::equal(melody.notes.begin(), melody.notes.end(), whole.notes.begin(),
                               whole.notes.begin() + static_cast<std::ptrdiff_t>(melody.notes.size()), samePlace))
            << what;
        // Every note-on: track, channel, tick and pitch class.
        std::set<std::array<std::uint32_t, 4>> struck;
        for (std::size_t t = 0; t < table.tracks.size(); ++t) {
            // Has the same width as the time in Judge(), so both wrap at the same tick.
            std::uint32_t dwTime = 0;
            for (const NoteTable::Note& n : table.tracks[t]) {
                dwTime += n.delta;
                if (n.bOn)
                    struck.insert({static_cast<std::uint32_t>(t + 1), n.channel, dwTime, n.key % 12u});
            }
        }
        std::size_t nLine = 0;
        // The <= lets the last line be read, as it ends at code.size(). With "ce|g" the lines
        // begin at 0 and 3; nAt then becomes 5, which exceeds the size of 4, and nLine ends as 2.
        for (std::size_t nAt = 0; nAt <= code.size(); ++nLine) {
            // The last line has no "|" after it: find() then returns npos, and min() turns that
            // into the end of the code.
            const std::size_t nEnd = std::min(code.find('|', nAt), code.size());
            const std::size_t nLength = nEnd - nAt;
            for (std::size_t i = nAt; nLine > 0 && i < nEnd; ++i) {
                const NotePlace& place = whole.notes[i];
                const auto nClass = static_cast<std::uint32_t>(kPitchClassOfLetter[static_cast<unsigned char>(code[i])]);
                ASSERT_TRUE(struck.count({place.nTrack, place.nChannel, place.dwTick, nClass}))
                    << what << " line " << nLine << " letter " << i - nAt;
            }
            // For an empty line nLength - 1 wraps to the largest size_t. It then counts as past
            // the end, like nLength itself, and the reader must give no place for it.
            for (const std::size_t nLetter : {std::size_t{0}, nLength / 2, nLength - 1, nLength}) {
                const std::string at = what + " line " + std::to_string(nLine) + " letter " + std::to_string(nLetter);
                CFileRecording one;
                reader.ReadEarPlaceOf(strPath, nLine, nLetter, one);
                if (nLetter >= nLength) {
                    EXPECT_TRUE(one.notes.empty()) << at;
                    continue;
                }
                ASSERT_EQ(one.notes.size(), 1u) << at;
                // The reader counts letters from the start of the line, while the whole recording
                // is indexed from the start of the code, so nAt is added.
                EXPECT_TRUE(samePlace(one.notes[0], whole.notes[nAt + nLetter])) << at;
                EXPECT_EQ(one.metas.size(), whole.metas.size()) << at;
            }
            nAt = nEnd + 1;
        }
        EXPECT_GT(nLine, 2u) << what; // lines besides the melody line were read
    }
}

// A reference whose key does not sound again for the rest of the track keeps
// more notes waiting than the reader holds: their ends are looked for ahead,
// and a later note-off of the reference's key still counts.
TEST(Reader, NotesWaitingLongForTheirReferenceAreJudgedAlike)
{
    for (const bool bLateNoteOff : {false, true}) {
        for (const bool bSoundsAgain : {false, true}) {
            // Without the rare events no key lies above 119, so keys 126 and 127 belong to the
            // notes added below alone, and the time stays far from wrapping: 200,000 deltas of at
            // most 49 come to under ten million ticks.
            NoteTable table = RandomTable(7, 1, 200'000, false);
            auto& track = table.tracks[0];
            // A high note that ends at once, then the rest under it.
            using Note = NoteTable::Note;
            // Key 127 lasts from tick 0 to 1 and key 126 starts at 2, so as things stand they do
            // not overlap. A late note-off for 127 moves its end far back in the track, and the
            // notes struck until then become harmony under it.
            track.insert(track.begin(), {Note{0, true, 127, 0}, Note{1, false, 127, 0}, Note{1, true, 126, 0}});
            // After the first look ahead: the last note-off counts, not the one before.
            if (bLateNoteOff) {
                // The later position is filled first; the second insertion then pushes it on by
                // one, to 190,001. The end of key 127 is settled by that one, so stopping at the
                // note-off at 185,000 would leave the notes between the two unmarked.
                track.insert(track.begin() + 190'000, Note{5, false, 127, 0});
                track.insert(track.begin() + 185'000, Note{5, false, 127, 0});
            }
            // Struck on channel 1 though the reference is on channel 0: notes are told apart by
            // key alone, so this still counts as the key sounding again.
            if (bSoundsAgain)
                track.push_back(Note{5, true, 127, 1});
            ExpectJudgedAsWhole(table, "late note-off " + std::to_string(bLateNoteOff) + ", sounds again " +
                                           std::to_string(bSoundsAgain));
        }
    }
}

// Catches message boxes in a list, so tests can check their text and no dialog waits for an
// answer.
class ReaderFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handler captures this and writes to m_boxes, so it must not outlive the fixture. The
        // handler it replaces is kept for TearDown() to put back.
        m_old = SetMessageBoxHandler([this](QWidget*, const std::string& text, const std::string& caption,
                                            unsigned style) {
            m_boxes.push_back(caption + "|" + text + "|" + std::to_string(style));
            return IDOK;
        });
    }
    void TearDown() override { SetMessageBoxHandler(m_old); }

    TempDir m_dir;
    std::vector<std::string> m_boxes;
    MessageBoxHandler m_old;
};

TEST_F(ReaderFiles, ReadsAFile)
{
    WriteFile(m_dir / "a.mid", BuildFile({Melody({60, 62, 64})}));
    CMIDIFileReader reader;
    EXPECT_EQ(reader.ReadNotes(m_dir / "a.mid", false), "cde");
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(ReaderFiles, ReaderServesFilesInTurn)
{
    WriteFile(m_dir / "big.mid", RandomSong(3, 8, 400));
    WriteFile(m_dir / "small.mid", BuildFile({Melody({69})}));
    CMIDIFileReader reader;
    // A large file, a small one and the large one again go through the same reader, so letters
    // left from the longer file would spoil the short code, and buffers fitted to the short one
    // would spoil the last.
    const std::string big = reader.ReadCode(m_dir / "big.mid", false);
    EXPECT_EQ(reader.ReadCode(m_dir / "small.mid", false), "a");
    EXPECT_EQ(reader.ReadCode(m_dir / "big.mid", false), big);
    // The code with both codes packed from one read, and the stamp of the
    // file read.
    CFileStamp stamp;
    std::string code;
    CPackedCodes packed;
    reader.ReadCodeAndPacked(m_dir / "big.mid", true, code, packed, stamp);
    EXPECT_EQ(code, reader.ReadCode(m_dir / "big.mid", true));
    // big was read with harmony notes included, so the packed count covers all notes even though
    // this call asked for the code without them.
    EXPECT_EQ(packed.nNotes, big.size());
    reader.ReadCodeAndPacked(m_dir / "big.mid", false, code, packed, stamp);
    EXPECT_EQ(code, big);
    CFileStamp stat;
    ASSERT_TRUE(StatFileStamp(m_dir / "big.mid", stat));
    // The stamp that comes with the code must equal the one taken from the path alone; otherwise a
    // comparison of the two would report an unchanged file as changed.
    EXPECT_EQ(stamp, stat);
    EXPECT_EQ(stamp.nSize, std::filesystem::file_size(m_dir / "big.mid"));
    EXPECT_FALSE(StatFileStamp(m_dir.path().string(), stat)); // a folder has none
    EXPECT_THROW(reader.ReadCodeAndPacked(m_dir / "missing.mid", true, code, packed, stamp), CFileException);
}

TEST_F(ReaderFiles, FilesThatCannotBeReadShowTheStandardText)
{
    WriteFile(m_dir / "secret.mid", BuildFile({Melody({60})}));
    // Opening a FIFO for reading normally blocks until some process opens it for writing, so a
    // reader that did so would hang the test here.
    ASSERT_EQ(::mkfifo((m_dir / "pipe.mid").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/null", m_dir / "device.mid");
    std::vector<std::pair<std::string, std::string>> cases = {
        {m_dir / "missing.mid", m_dir / "missing.mid" + " was not found."},
        {m_dir / "nofolder/x.mid", m_dir / "nofolder/x.mid" + " was not found."},
        {m_dir.path().string(), m_dir.path().string() + " is not a regular file."},
        {m_dir / "pipe.mid", m_dir / "pipe.mid" + " is not a regular file."}, // no wait for a writer
        {m_dir / "device.mid", m_dir / "device.mid" + " is not a regular file."},
        {"", "An unnamed file was not found."},
    };
    // Permission bits do not stop root from reading, so the case of denied access exists only for
    // other users.
    if (::geteuid() != 0) {
        ::chmod((m_dir / "secret.mid").c_str(), 0);
        cases.push_back({m_dir / "secret.mid", "Access to " + (m_dir / "secret.mid") + " was denied."});
    }
    for (const auto& [path, text] : cases) {
        m_boxes.clear();
        CMIDIFileReader reader;
        EXPECT_EQ(reader.ReadNotes(path, false), "") << path;
        ASSERT_EQ(m_boxes.size(), 1u) << path;
        EXPECT_EQ(m_boxes[0], "MIDI|" + text + "|" + std::to_string(MB_OK | MB_ICONEXCLAMATION));
        // The same failure surfaces in two ways: ReadNotes() shows one box and returns an empty
        // code, while ReadCode() throws and leaves the report to its caller.
        EXPECT_THROW(reader.ReadCode(path, false), CFileException);
    }
}

// A file far larger than any MIDI file (here a sparse one that holds almost
// nothing) is refused at once with a clear text, not read.
TEST_F(ReaderFiles, AHugeFileIsRefusedWithoutReadingIt)
{
    const std::string path = m_dir / "huge.mid";
    WriteFile(path, BuildFile({Melody({60, 62})}));
    // Extends the file to 3 GiB, above the 2 GiB limit named in the message. The shift is done in
    // uintmax_t because 3 << 30 does not fit a 32-bit int.
    std::filesystem::resize_file(path, std::uintmax_t{3} << 30);
    CMIDIFileReader reader;
    try {
        reader.ReadCode(path, true);
        ADD_FAILURE() << "read";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.GetErrorMessage(), path + " is too large to be read (more than 2 GiB).");
    }
    // The file must be closed on the way out through the exception as well.
    EXPECT_FALSE(reader.IsOpen());
}

// A mapped file cut short by another program while it is read: reading past
// its new end is caught, and the reader says the file could not be read
// whole instead of ending the program with a bus error.
TEST_F(ReaderFiles, AFileCutShortWhileMappedIsAnError)
{
    const std::string path = m_dir / "cut.mid";
    WriteFile(path, RandomSong(7, 16, 20000)); // large enough to be mapped
    CFile file(path);
    CFileMapping mapping;
    mapping.Map(file, file.GetLength());
    const std::size_t nSize = mapping.Data().size();
    // Makes sure the mapping spans many pages, so that plenty of it lies beyond the 4096 bytes
    // kept below.
    ASSERT_GT(nSize, std::size_t{1} << 20);
    std::filesystem::resize_file(path, 4096);
    unsigned nSum = 0;
    EXPECT_FALSE(mapping.Guarded([&] {
        // Steps of 512 bytes touch every page of the mapping, so the loop is bound to reach one
        // that no longer has file data behind it.
        for (std::size_t i = 0; i < nSize; i += 512)
            nSum += mapping.Data()[i];
    }));
    // The guard is left: the next guarded parse runs to its end.
    EXPECT_TRUE(mapping.Guarded([&] { nSum += mapping.Data()[0]; }));
    // Using the sum keeps the reads above from being dropped as having no effect. Byte 0 is still
    // within the file, so it adds to the sum.
    EXPECT_GT(nSum, 0u);
}

// A code longer than the room the reader keeps from file to file (16 MiB)
// goes to the caller whole: it once went with the room given back.
TEST_F(ReaderFiles, ACodeLargerThanTheRoomKeptIsGivenWhole)
{
    constexpr std::size_t nNotes = (std::size_t{16} << 20) + 1000;
    // Only the first note carries its status byte. The others use running status and take three
    // bytes each, so the data comes to 3 * nNotes + 1 bytes, within the room reserved.
    Bytes data = {0x00, 0x90, 60, 64};
    data.reserve(3 * nNotes + 8);
    // Keys climb from 60 to 71 and start over, so letter i follows from i % 12 and a lost or
    // shifted block would change the letters checked at the end.
    for (std::size_t i = 1; i < nNotes; ++i)
        data.insert(data.end(), {0x00, static_cast<std::uint8_t>(60 + i % 12), 64});
    WriteFile(m_dir / "long.mid", RawTrack(data));
    data = {};
    CMIDIFileReader reader;
    const std::string code = reader.ReadCode(m_dir / "long.mid", false);
    ASSERT_EQ(code.size(), nNotes);
    EXPECT_EQ(code.substr(0, 13), "cCdDefFgGaAbc");
    // nNotes is 16,778,216, so the last two letters have indexes 6 and 7 modulo 12 and must be
    // "Fg". A count for which the first index came to 11 would not work here, as substr() would
    // return one letter only.
    EXPECT_EQ(code.substr(nNotes - 2), std::string("cCdDefFgGaAb").substr((nNotes - 2) % 12, 2));
}

// Unfamiliar or empty content is not a failure to read: the code is empty and no box appears,
// unlike for a missing file.
TEST_F(ReaderFiles, NonMidiFileGivesEmptyCodeWithoutMessage)
{
    WriteFile(m_dir / "text.mid", Bytes{'h', 'e', 'l', 'l', 'o'});
    WriteFile(m_dir / "empty.mid", Bytes{});
    CMIDIFileReader reader;
    EXPECT_EQ(reader.ReadNotes(m_dir / "text.mid", true), "");
    EXPECT_EQ(reader.ReadNotes(m_dir / "empty.mid", true), "");
    EXPECT_TRUE(m_boxes.empty());
}

// Several errno values share one text, and EOVERFLOW stands for those that have no text of their
// own. The original errno is kept in m_lOsError, so values with the same text can still be told
// apart.
TEST(FileException, ErrnoMapsToTheStandardTexts)
{
    const struct {
        int err;
        const char* text;
    } cases[] = {
        {ENOENT, "/home/u/x.mid was not found."},
        {ENOTDIR, "/home/u/x.mid was not found."},
        {EACCES, "Access to /home/u/x.mid was denied."},
        {EPERM, "Access to /home/u/x.mid was denied."},
        {EISDIR, "/home/u/x.mid is not a regular file."},
        {ETXTBSY, "A sharing violation occurred while accessing /home/u/x.mid."},
        {EBUSY, "A sharing violation occurred while accessing /home/u/x.mid."},
        {ENAMETOOLONG, "/home/u/x.mid contains an invalid path."},
        {ELOOP, "/home/u/x.mid contains an invalid path."},
        {EMFILE, "/home/u/x.mid could not be opened because there are too many open files."},
        {EIO, "A hardware I/O error was reported while accessing /home/u/x.mid."},
        {EOVERFLOW, "An unexpected error occurred while accessing /home/u/x.mid."},
    };
    for (const auto& c : cases) {
        const CFileException e(CFileException::CauseFromErrno(c.err), c.err, "/home/u/x.mid");
        EXPECT_EQ(e.GetErrorMessage(), c.text) << c.err;
        // what() must give the same text, so code that catches std::exception reports the same
        // message.
        EXPECT_STREQ(e.what(), c.text);
        EXPECT_EQ(e.m_lOsError, c.err);
    }
}

TEST(File, LongPathsWork)
{
    TempDir dir;
    std::filesystem::path p = dir.path();
    // Thirty names of 60 letters, each with a separator, add 1,830 characters to the path. Each
    // name stays within the usual limit of 255 bytes and the whole within the 4,096 of Linux, so
    // only a smaller fixed buffer in the reader could fail.
    for (int i = 0; i < 30; ++i)
        p /= std::string(60, static_cast<char>('a' + i % 26));
    std::filesystem::create_directories(p);
    WriteFile(p / "tune.mid", BuildFile({Melody({60, 67})}));
    ASSERT_GT(p.string().size(), 1800u);
    CMIDIFileReader reader;
    EXPECT_EQ(reader.ReadCode((p / "tune.mid").string(), false), "cg");
}

} // namespace
