// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "MidiWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>
#include <system_error>

#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace miditest {

// Builds the number from its last byte backwards: the low seven bits first, then each higher group
// inserted in front with the top bit set to say that more bytes follow. 200 (0xC8) gives 0x48,
// then 0x81 in front: 81 48. Zero still gives one byte, 00, since the first push comes before the
// loop.
Bytes VarLen(std::uint32_t value)
{
    Bytes out;
    out.push_back(static_cast<std::uint8_t>(value & 0x7F));
    while (value >>= 7)
        out.insert(out.begin(), static_cast<std::uint8_t>(0x80 | (value & 0x7F)));
    return out;
}

// The channel wraps into 0 to 15, but key and velocity go in unmasked: a value over 127 has its
// top bit set and reads as a status byte, not as data.
Event NoteOn(std::uint32_t delta, int key, int velocity, int channel)
{
    return {delta, {static_cast<std::uint8_t>(0x90 | (channel & 0x0F)), static_cast<std::uint8_t>(key),
                    static_cast<std::uint8_t>(velocity)}};
}

Event NoteOff(std::uint32_t delta, int key, int velocity, int channel)
{
    return {delta, {static_cast<std::uint8_t>(0x80 | (channel & 0x0F)), static_cast<std::uint8_t>(key),
                    static_cast<std::uint8_t>(velocity)}};
}

Event Raw(std::uint32_t delta, std::initializer_list<std::uint8_t> bytes)
{
    return {delta, Bytes(bytes)};
}

// The length field counts data's bytes, zeros included, and goes through VarLen: 200 bytes of data
// are announced by 81 48.
Event Meta(std::uint32_t delta, std::uint8_t type, std::string_view data)
{
    Event e{delta, {0xFF, type}};
    const Bytes len = VarLen(static_cast<std::uint32_t>(data.size()));
    e.bytes.insert(e.bytes.end(), len.begin(), len.end());
    e.bytes.insert(e.bytes.end(), data.begin(), data.end());
    return e;
}

Event SysEx(std::uint32_t delta, const Bytes& data)
{
    Event e{delta, {0xF0}};
    e.bytes.insert(e.bytes.end(), data.begin(), data.end());
    e.bytes.push_back(0xF7);
    return e;
}

Event EndOfTrack(std::uint32_t delta)
{
    return {delta, {0xFF, 0x2F, 0x00}};
}

Bytes TrackData(const std::vector<Event>& events)
{
    Bytes out;
    for (const Event& e : events) {
        const Bytes d = VarLen(e.delta);
        out.insert(out.end(), d.begin(), d.end());
        out.insert(out.end(), e.bytes.begin(), e.bytes.end());
    }
    return out;
}

// The length is never compared with data, which is how a test gets a chunk that claims more or
// less than it holds. Only the type is checked, as any other size would shift the length field.
Bytes ChunkWithLength(std::string_view type, std::uint32_t declaredLength, const Bytes& data)
{
    if (type.size() != 4)
        throw std::invalid_argument("chunk type must have four characters");
    Bytes out(type.begin(), type.end());
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(declaredLength >> shift));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

Bytes Chunk(std::string_view type, const Bytes& data)
{
    return ChunkWithLength(type, static_cast<std::uint32_t>(data.size()), data);
}

Bytes Header(std::uint16_t format, std::uint16_t tracks, std::uint16_t division)
{
    return Chunk("MThd", {static_cast<std::uint8_t>(format >> 8), static_cast<std::uint8_t>(format),
                          static_cast<std::uint8_t>(tracks >> 8), static_cast<std::uint8_t>(tracks),
                          static_cast<std::uint8_t>(division >> 8), static_cast<std::uint8_t>(division)});
}

// The three chords take turns by the note's position, whatever its key: the fourth note has the
// first chord again. The chords lie at 71 to 81 or 47 to 57, so the melody is below or above them
// only if the caller's keys stay clear of that range.
std::vector<Event> MelodyWithChords(std::initializer_list<int> keys, bool bChordsAbove, bool bChordFirst,
                                    int channel)
{
    static const int kAbove[][3] = {{72, 76, 79}, {72, 77, 81}, {71, 74, 79}};
    static const int kBelow[][3] = {{48, 52, 55}, {48, 53, 57}, {47, 50, 55}};
    std::vector<Event> events;
    std::size_t nChord = 0;
    for (const int key : keys) {
        const int* chord = bChordsAbove ? kAbove[nChord % 3] : kBelow[nChord % 3];
        ++nChord;
        if (!bChordFirst)
            events.push_back(NoteOn(0, key, 64, channel));
        for (int i = 0; i < 3; ++i)
            events.push_back(NoteOn(0, chord[i], 64, channel));
        if (bChordFirst)
            events.push_back(NoteOn(0, key, 64, channel));
        // Only the melody's note-off carries the 96 ticks; the chord's follow at delta 0, so all
        // four notes end in one tick and the next note starts there.
        events.push_back(NoteOff(96, key, 0, channel));
        for (int i = 0; i < 3; ++i)
            events.push_back(NoteOff(0, chord[i], 0, channel));
    }
    return events;
}

// End of Track is added to every table, so a table must not bring its own. It goes in before Chunk
// measures the data, so the length covers it. An empty list gives a format 1 header with no
// tracks.
Bytes BuildFile(const std::vector<std::vector<Event>>& tracks)
{
    Bytes out = Header(tracks.size() == 1 ? 0 : 1, static_cast<std::uint16_t>(tracks.size()));
    for (const auto& events : tracks) {
        Bytes data = TrackData(events);
        const Bytes eot = TrackData({EndOfTrack()});
        data.insert(data.end(), eot.begin(), eot.end());
        const Bytes chunk = Chunk("MTrk", data);
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    return out;
}

std::vector<Event> Melody(std::initializer_list<int> keys, std::uint32_t len)
{
    std::vector<Event> events;
    for (const int key : keys) {
        events.push_back(NoteOn(0, key));
        events.push_back(NoteOff(len, key));
    }
    return events;
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// nTracks counts the conductor track: 8 gives seven tracks of notes. All choices draw on one
// generator, so adding, removing or moving a pick changes everything after it for the same seed.
Bytes RandomSong(std::uint32_t seed, int nTracks, int nNotesPerTrack)
{
    std::mt19937 rng(seed);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // The text event of 0 to 200 characters in the first track gives length fields of one byte (up
    // to 127) and of two (from 128).
    std::vector<std::vector<Event>> tracks;
    // A conductor track: tempo, time signature, names.
    tracks.push_back({Meta(0, 0x03, "Song " + std::to_string(seed)), Meta(0, 0x51, "\x07\xA1\x20"),
                      Meta(0, 0x58, std::string("\x04\x02\x18\x08", 4)), Meta(0, 0x01, std::string(pick(0, 200), 'x'))});
    for (int t = 1; t < nTracks; ++t) {
        const int channel = (t - 1) % 16;
        std::vector<Event> ev;
        ev.push_back(Meta(0, 0x03, "Track " + std::to_string(t)));
        ev.push_back(Raw(0, {static_cast<std::uint8_t>(0xC0 | channel), static_cast<std::uint8_t>(pick(0, 127))}));
        ev.push_back(Raw(0, {static_cast<std::uint8_t>(0xB0 | channel), 7, 100}));
        if (t == 1)
            ev.push_back(SysEx(0, {0x7E, 0x7F, 0x09, 0x01}));
        const bool bChords = t % 3 == 0;
        int key = pick(48, 72);
        // Zero matches no status, so the first note is written in full.
        std::uint8_t running = 0;
        // Leaves the status out when it equals the last one noted in running. Code that pushes
        // another status straight into ev must update running too, or the next note's bytes would
        // be read as data of that event.
        auto noteBytes = [&](std::uint32_t delta, std::uint8_t status, int k, int vel) {
            if (status == running) {
                ev.push_back(Raw(delta, {static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(vel)}));
            } else {
                ev.push_back(Raw(delta, {status, static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(vel)}));
                running = status;
            }
        };
        const std::uint8_t on = static_cast<std::uint8_t>(0x90 | channel);
        for (int n = 0; n < nNotesPerTrack;) {
            // The upper limit leaves room for the chord's top note: 96 + 7 = 103, still a valid
            // key.
            key = std::clamp(key + pick(-4, 4), 30, 96);
            const std::uint32_t len = static_cast<std::uint32_t>(pick(1, 8) * 60);
            if (bChords) {
                const int keys[3] = {key, key + 4, key + 7};
                for (int k : keys)
                    noteBytes(0, on, k, pick(40, 110));
                // The first of the three carries the whole length and the others follow at delta
                // 0, so the chord ends together.
                for (int i = 0; i < 3; ++i)
                    noteBytes(i == 0 ? len : 0, on, keys[i], 0); // note-on with velocity 0 ends it
                // Notes are counted, not chords, so a chord track can overshoot: 400 asked for
                // gives 134 chords, 402 notes.
                n += 3;
            } else {
                noteBytes(pick(0, 2) * 30, on, key, pick(40, 110));
                noteBytes(len, on, key, 0);
                ++n;
            }
            const int r = pick(0, 19);
            if (r == 0) {
                ev.push_back(Raw(0, {static_cast<std::uint8_t>(0xE0 | channel), static_cast<std::uint8_t>(pick(0, 127)),
                                     static_cast<std::uint8_t>(pick(0, 127))}));
                // The channel can be left out, as running is only compared with a note-on status:
                // any other value makes the next note write its status again.
                running = 0xE0;
                for (int i = 0; i < 4; ++i) // pitch bend in running status
                    ev.push_back(Raw(10, {static_cast<std::uint8_t>(pick(0, 127)), 64}));
            } else if (r == 1) {
                ev.push_back(Raw(0, {static_cast<std::uint8_t>(0xB0 | channel), 64, 127}));
                running = 0xB0;
            } else if (r == 2) {
                ev.push_back(Meta(0, 0x05, "la la"));
                running = 0; // a meta event ends the running status
            }
        }
        tracks.push_back(std::move(ev));
    }
    return BuildFile(tracks);
}

// A failed open leaves the stream in a failed state, so the one check after the write reports it
// too.
void WriteFile(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

// Each folder adds 201 characters to the path. With a PATH_MAX of 4096 and a dir of 21 characters,
// 20 folders reach 4041 and the 21st makes 4242, which ends the loop. A folder of the same name
// already in dir makes mkdirat fail, and the call throws.
std::string WriteDeepFile(const std::filesystem::path& dir, const std::string& name, const Bytes& bytes)
{
    std::string deep = dir.string();
    int dirFd = ::open(deep.c_str(), O_RDONLY | O_DIRECTORY);
    const std::string part(200, 'd');
    while (dirFd >= 0 && deep.size() <= PATH_MAX) {
        if (::mkdirat(dirFd, part.c_str(), 0755) != 0)
            break;
        const int next = ::openat(dirFd, part.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(dirFd);
        // The parent is closed before moving on, so one descriptor is held however deep it goes. A
        // failed openat leaves -1 here, which ends the loop and skips making the file.
        dirFd = next;
        deep += "/" + part;
    }
    const int fileFd = dirFd >= 0 ? ::openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644) : -1;
    if (dirFd >= 0)
        ::close(dirFd);
    if (fileFd < 0 || deep.size() <= PATH_MAX)
        throw std::system_error(errno, std::generic_category(), "making a deep file");
    // A short write counts as a failure too.
    const bool bWritten = ::write(fileFd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ::close(fileFd);
    if (!bWritten)
        throw std::system_error(errno, std::generic_category(), "writing a deep file");
    return deep + "/" + name;
}

TempDir::TempDir()
{
    // mkdtemp writes the final name over the X's in place, hence the string of its own. If it
    // fails, the constructor throws and the destructor never runs, so there is no folder to
    // remove.
    std::string templ = (std::filesystem::temp_directory_path() / "midi-test-XXXXXX").string();
    if (!mkdtemp(templ.data()))
        throw std::system_error(errno, std::generic_category(), "mkdtemp");
    m_path = templ;
}

TempDir::~TempDir()
{
    // Errors go to ec throughout, since an exception leaving a destructor would end the program.
    std::error_code ec;
    // Folders made unreadable by a test must be readable again to be removed.
    for (auto it = std::filesystem::recursive_directory_iterator(
             m_path, std::filesystem::directory_options::skip_permission_denied, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // is_directory and permissions both follow links, so without the symlink test a link's
        // target outside the folder would have its permissions changed. The rights are added
        // before the iterator moves on, because that step is what opens the folder.
        if (it->is_directory(ec) && !it->is_symlink(ec))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
    }
    std::filesystem::remove_all(m_path, ec);
}

} // namespace miditest
