// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Makes a tree of NFILES small .mid files (about forty a folder) and enters
// each in the cache of file codes ($XDG_CACHE_HOME/midi) with codes of the
// size real files have (1,000 to 8,000 notes, a fifth of them harmony), as a
// search over real files would have left them. cache_bench.sh then times a
// search over the tree that hits nothing: the walk, a look at every file's
// stamp, and the matcher over every cached code.
//   fill_cache FOLDER NFILES
// Prints the number of notes entered (the full codes' size as text, one byte
// a note).

#include "CodeCache.h"
#include "PackedCodes.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: fill_cache FOLDER NFILES\n");
        return 2;
    }
    const std::filesystem::path root = std::filesystem::absolute(argv[1]);
    const long nFiles = std::atol(argv[2]);
    std::string strProblem;
    std::unique_ptr<CCodeCache> pCache = CCodeCache::Open(CCodeCache::DefaultPath(), strProblem);
    if (!pCache) {
        std::fprintf(stderr, "fill_cache: %s\n", strProblem.c_str());
        return 1;
    }
    static const char kLetters[] = "cCdDefFgGaAb";
    std::mt19937 rng(4242);
    std::uniform_int_distribution<int> length(1000, 8000);
    unsigned long long nNotes = 0;
    for (long i = 0; i < nFiles; ++i) {
        const std::filesystem::path folder =
            root / ("a" + std::to_string(i / 4000)) / ("b" + std::to_string(i / 40 % 100));
        if (i % 40 == 0)
            std::filesystem::create_directories(folder);
        const std::string path = (folder / ("tune" + std::to_string(i) + ".mid")).string();
        std::ofstream(path) << "MThd";
        CFileCodes codes;
        const int n = length(rng);
        // A melody line walking by small steps, as tunes do.
        int pitch = 0;
        std::string lines; // one channel's line, as classes: every note
        for (int k = 0; k < n; ++k) {
            pitch = (pitch + 12 + static_cast<int>(rng() % 5) - 2) % 12;
            codes.strAll += kLetters[pitch];
            lines += static_cast<char>(pitch);
            if (rng() % 5)
                codes.strWithoutHarmony += kLetters[pitch];
        }
        nNotes += static_cast<unsigned long long>(n);
        CFileStamp stamp;
        CPackedCodes packed;
        packed.bPacked = true;
        packed.nNotes = packed.nLineNotes = static_cast<std::uint32_t>(n);
        PackLines(lines, packed.lines);
        if (StatFileStamp(path, stamp) && PackCodes(codes, packed.packed))
            pCache->Store(path, stamp, std::move(packed));
    }
    pCache->Flush();
    if (!pCache->Problem().empty()) {
        std::fprintf(stderr, "fill_cache: %s\n", pCache->Problem().c_str());
        return 1;
    }
    std::printf("%llu\n", nNotes);
    return 0;
}
