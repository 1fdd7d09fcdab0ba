// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a corpus of plausible MIDI files for bench/corpus.sh:
//   make_corpus FOLDER [FILES]
// spread over nested folders, with other files beside them, sizes varying as
// in real collections (a few KB to a few hundred KB).

#include "MidiWriter.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: make_corpus FOLDER [FILES]\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    const int nFiles = argc == 3 ? std::atoi(argv[2]) : 2000;
    std::mt19937 rng(12345);
    for (int i = 0; i < nFiles; ++i) {
        const std::filesystem::path dir =
            root / ("artist" + std::to_string(i % 37)) / ("album" + std::to_string(i % 11));
        std::filesystem::create_directories(dir);
        const int nTracks = std::uniform_int_distribution<int>(2, 16)(rng);
        const int nNotes = std::uniform_int_distribution<int>(100, 1500)(rng);
        miditest::WriteFile(dir / ("tune" + std::to_string(i) + (i % 10 == 0 ? ".MID" : ".mid")),
                            miditest::RandomSong(static_cast<std::uint32_t>(i + 1), nTracks, nNotes));
        if (i % 20 == 0)
            miditest::WriteFile(dir / ("notes" + std::to_string(i) + ".txt"), miditest::Bytes(500, 'x'));
    }
    return 0;
}
