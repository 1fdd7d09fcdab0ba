// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Writes one large Standard MIDI File for bench/memory/memory_bench.sh:
//   make_big_midi FILE MEGABYTES [TRACKS]
// TRACKS tracks (default 16) of notes with running status, a chord now and
// then (harmony notes), a name on the first track. Prints the number of
// notes written, the size of the code the reader makes of them (one byte a
// note).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

void Put32(std::vector<unsigned char>& out, std::uint32_t n)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(n >> shift));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: make_big_midi FILE MEGABYTES [TRACKS]\n");
        return 2;
    }
    const std::uint64_t nBytes = std::strtoull(argv[2], nullptr, 10) << 20;
    const int nTracks = argc == 4 ? std::atoi(argv[3]) : 16;
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out || nTracks < 1) {
        std::perror(argv[1]);
        return 2;
    }
    std::vector<unsigned char> header = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
    header.push_back(static_cast<unsigned char>(nTracks >> 8));
    header.push_back(static_cast<unsigned char>(nTracks));
    header.push_back(0);
    header.push_back(96);
    std::fwrite(header.data(), 1, header.size(), out);
    std::mt19937 rng(4242);
    std::uint64_t nNotes = 0;
    const std::uint64_t nPerTrack = nBytes / static_cast<std::uint64_t>(nTracks);
    for (int t = 0; t < nTracks; ++t) {
        std::vector<unsigned char> track;
        track.reserve(nPerTrack + 64);
        if (t == 0) {
            const std::string name = "A very long tune";
            track.insert(track.end(), {0, 0xFF, 3, static_cast<unsigned char>(name.size())});
            track.insert(track.end(), name.begin(), name.end());
        }
        // The first note sets the running status the others use.
        track.insert(track.end(), {0, static_cast<unsigned char>(0x90 | (t % 16)), 60, 1});
        ++nNotes;
        while (track.size() + 16 < nPerTrack) {
            const int key = 48 + static_cast<int>(rng() % 36);
            if (rng() % 4 == 0) {
                // A chord of two: a harmony note under the melody.
                track.insert(track.end(), {0, static_cast<unsigned char>(key), 90, 0,
                                           static_cast<unsigned char>(key - 7), 80, 48,
                                           static_cast<unsigned char>(key), 0, 0,
                                           static_cast<unsigned char>(key - 7), 0});
                nNotes += 2;
            } else {
                track.insert(track.end(), {0, static_cast<unsigned char>(key), 90, 24, static_cast<unsigned char>(key), 0});
                nNotes += 1;
            }
        }
        track.insert(track.end(), {0, 0xFF, 0x2F, 0});
        std::vector<unsigned char> chunk = {'M', 'T', 'r', 'k'};
        Put32(chunk, static_cast<std::uint32_t>(track.size()));
        std::fwrite(chunk.data(), 1, chunk.size(), out);
        std::fwrite(track.data(), 1, track.size(), out);
    }
    if (std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 2;
    }
    std::printf("%llu\n", static_cast<unsigned long long>(nNotes));
    return 0;
}
