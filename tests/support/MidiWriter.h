// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Builds Standard MIDI Files in memory from tables of events, for tests, seeds
// of the fuzzer and benchmark corpora. Every byte a test cares about is written
// out explicitly: an Event is a delta time followed by raw bytes, so running
// status, damaged lengths and odd statuses are all expressible.

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace miditest {

using Bytes = std::vector<std::uint8_t>;

// One event of a track: its delta time (written as a variable-length number)
// and the bytes that follow it.
struct Event {
    std::uint32_t delta = 0;
    Bytes bytes;
};

// The variable-length encoding of a number (seven bits per byte, big-endian).
Bytes VarLen(std::uint32_t value);

Event NoteOn(std::uint32_t delta, int key, int velocity = 64, int channel = 0);
Event NoteOff(std::uint32_t delta, int key, int velocity = 0, int channel = 0);
// Bytes after the delta time exactly as given (running status, raw statuses).
Event Raw(std::uint32_t delta, std::initializer_list<std::uint8_t> bytes);
// FF type length data.
Event Meta(std::uint32_t delta, std::uint8_t type, std::string_view data);
// F0 data F7.
Event SysEx(std::uint32_t delta, const Bytes& data);
Event EndOfTrack(std::uint32_t delta = 0);

// The events' bytes, one after the other (no End of Track is added).
Bytes TrackData(const std::vector<Event>& events);

// A chunk: four-character type, 32-bit big-endian length of data, data.
Bytes Chunk(std::string_view type, const Bytes& data);
// A chunk whose length field says declaredLength whatever data holds.
Bytes ChunkWithLength(std::string_view type, std::uint32_t declaredLength, const Bytes& data);

// The "MThd" chunk.
Bytes Header(std::uint16_t format, std::uint16_t tracks, std::uint16_t division = 96);

// A whole file: a header announcing tracks.size() tracks (format 0 for one
// track, 1 otherwise) and one "MTrk" chunk per table, each ended by End of Track.
Bytes BuildFile(const std::vector<std::vector<Event>>& tracks);

// A track that plays the keys one after another, each note held for len ticks.
std::vector<Event> Melody(std::initializer_list<int> keys, std::uint32_t len = 96);

// A track that plays the keys one after another in one channel (0 to 15),
// each note struck with a three-note chord in the same tick, written before
// it (bChordFirst) or after it, the chords above the melody (bChordsAbove) or
// below it.
std::vector<Event> MelodyWithChords(std::initializer_list<int> keys, bool bChordsAbove, bool bChordFirst = true,
                                    int channel = 0);

// Joins byte strings.
Bytes Concat(std::initializer_list<Bytes> parts);

// A plausible song: tracks of melodies, chords, controllers, program changes,
// pitch bends, text events and system exclusive messages, mostly in running
// status, as sequencers write them. The same seed gives the same bytes.
Bytes RandomSong(std::uint32_t seed, int nTracks = 8, int nNotesPerTrack = 400);

void WriteFile(const std::filesystem::path& path, const Bytes& bytes);

// Writes bytes to a file named name in folders nested under dir until its
// path is longer than PATH_MAX, each folder made from inside the one before
// (no path that long can be handed to the system whole), and returns the path.
std::string WriteDeepFile(const std::filesystem::path& dir, const std::string& name, const Bytes& bytes);

// A fresh folder under the system's temporary folder, removed with everything
// in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }
    // path() / name as a string.
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

} // namespace miditest
