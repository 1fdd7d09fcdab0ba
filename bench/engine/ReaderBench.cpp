// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the MIDI file reader on data in memory and of the melody matcher.

#include "MIDIFileReader.h"
#include "MelodyMatcher.h"
#include "MidiWriter.h"
#include "NearMatcher.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <string>
#include <vector>

namespace {

// The first files (up to 64 MB of them) of the folder READER_BENCH_DIR names,
// such as a corpus made by bench/corpus.sh; empty when it is not set.
std::vector<miditest::Bytes> FilesOfBenchDir()
{
    std::vector<miditest::Bytes> v;
    const char* strDir = std::getenv("READER_BENCH_DIR");
    if (!strDir || !*strDir)
        return v;
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(strDir))
        if (entry.is_regular_file())
            paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    std::size_t nBytes = 0;
    for (const auto& path : paths) {
        std::ifstream in(path, std::ios::binary);
        miditest::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        nBytes += bytes.size();
        v.push_back(std::move(bytes));
        if (nBytes >= std::size_t{64} << 20)
            break;
    }
    return v;
}

// A set of plausible songs, about 2 MB of MIDI data in all, or the files of
// READER_BENCH_DIR.
const std::vector<miditest::Bytes>& Songs()
{
    static const std::vector<miditest::Bytes> songs = [] {
        std::vector<miditest::Bytes> v = FilesOfBenchDir();
        if (!v.empty())
            return v;
        for (std::uint32_t seed = 1; seed <= 64; ++seed)
            v.push_back(miditest::RandomSong(seed, 10, 500));
        return v;
    }();
    return songs;
}

void BM_ParseNotes(benchmark::State& state)
{
    const bool bIgnoreHarmony = state.range(0) != 0;
    std::size_t nBytes = 0;
    for (const auto& s : Songs())
        nBytes += s.size();
    for (auto _ : state) {
        for (const auto& s : Songs())
            benchmark::DoNotOptimize(CMIDIFileReader::ParseNotes(s, bIgnoreHarmony));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * nBytes));
    state.SetLabel(bIgnoreHarmony ? "ignore harmony" : "all notes");
}
BENCHMARK(BM_ParseNotes)->Arg(0)->Arg(1);

// What a search that fills the cache parses: both codes packed, with or
// without the lines for a search by ear; and the ear code alone.
void BM_ParseForCache(benchmark::State& state)
{
    std::size_t nBytes = 0;
    for (const auto& s : Songs())
        nBytes += s.size();
    CMIDIFileReader reader;
    std::string code;
    CPackedCodes packed;
    for (auto _ : state) {
        for (const auto& s : Songs()) {
            reader.ParseCodeAndPacked(s, state.range(1) != 0, code, packed, state.range(0) != 0);
            benchmark::DoNotOptimize(packed.lines.data());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * nBytes));
    state.SetLabel(std::string(state.range(0) ? "with lines" : "without lines") +
                   (state.range(1) ? ", code without harmony" : ", code of all notes"));
}
BENCHMARK(BM_ParseForCache)->Args({1, 1})->Args({0, 1})->Args({0, 0});

void BM_ParseEarCode(benchmark::State& state)
{
    std::size_t nBytes = 0;
    for (const auto& s : Songs())
        nBytes += s.size();
    for (auto _ : state) {
        for (const auto& s : Songs())
            benchmark::DoNotOptimize(CMIDIFileReader::ParseEarCode(s));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * nBytes));
}
BENCHMARK(BM_ParseEarCode);

// Worst case for note-offs: many notes of one key, then note-offs of another.
void BM_ParseManyNoteOffs(benchmark::State& state)
{
    miditest::Bytes data;
    for (int i = 0; i < 200'000; ++i)
        data.insert(data.end(), {0x00, 0x90, 60, 64});
    for (int i = 0; i < 200'000; ++i)
        data.insert(data.end(), {0x00, 0x80, 61, 0});
    const miditest::Bytes file = miditest::Concat({miditest::Header(0, 1), miditest::Chunk("MTrk", data)});
    for (auto _ : state)
        benchmark::DoNotOptimize(CMIDIFileReader::ParseNotes(file, true));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_ParseManyNoteOffs);

// The songs' file codes (all notes) and their total length.
struct SongCodes {
    std::vector<std::string> codes;
    std::size_t nBytes = 0;
};

const SongCodes& Codes()
{
    static const SongCodes codes = [] {
        SongCodes c;
        for (const auto& s : Songs()) {
            c.codes.push_back(CMIDIFileReader::ParseNotes(s, false));
            c.nBytes += c.codes.back().size();
        }
        return c;
    }();
    return codes;
}

void BM_MatchMelody(benchmark::State& state)
{
    const bool bEveryKey = state.range(0) != 0;
    // A melody that no song holds, so that every code is searched to its end.
    const std::string melody = "cCcCcCcCcCcC";
    for (auto _ : state) {
        for (const auto& code : Codes().codes)
            benchmark::DoNotOptimize(MatchMelody(melody, code, bEveryKey));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Codes().nBytes));
    state.SetLabel(bEveryKey ? "every key" : "entered key");
}
BENCHMARK(BM_MatchMelody)->Arg(0)->Arg(1);

// The near matcher over the same codes with a melody of seven notes: the
// wrong notes allowed (0, the exact matcher, to 3), in the entered key or in
// every key.
void BM_NearMatch(benchmark::State& state)
{
    const int nAllowed = static_cast<int>(state.range(0));
    const bool bEveryKey = state.range(1) != 0;
    const std::string melody = "cdefgab";
    for (auto _ : state) {
        for (const auto& code : Codes().codes)
            benchmark::DoNotOptimize(MatchWrongNotes(melody, code, bEveryKey, nAllowed));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Codes().nBytes));
    state.SetLabel(std::to_string(nAllowed) + (bEveryKey ? " wrong, every key" : " wrong, entered key"));
}
BENCHMARK(BM_NearMatch)->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1})->Args({3, 0})->Args({3, 1});

} // namespace

BENCHMARK_MAIN();
