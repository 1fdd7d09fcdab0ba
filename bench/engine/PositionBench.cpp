// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// What the positions of 1,000 hits cost against reading those files once:
// BM_ReadHits reads each file into its file code as a search does,
// BM_PositionsOfHits finds the melody's position in each (a read that also
// records where every note came from, the tempo map and the bars), and
// BM_EarPositionsOfHits the position of the same melody sung, over every line
// of the file (a read that also records where each line's notes came from).

#include "MIDIFileReader.h"
#include "MelodyPosition.h"
#include "MidiWriter.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int kHits = 1000;

// 1,000 plausible songs on disk, each with a melody of seven notes taken from
// the middle of its code, so that every file is a hit.
struct HitFiles {
    miditest::TempDir dir;
    std::vector<std::string> paths;
    std::vector<std::string> melodies;

    HitFiles()
    {
        for (int i = 0; i < kHits; ++i) {
            const miditest::Bytes song = miditest::RandomSong(static_cast<std::uint32_t>(i + 1), 8, 400);
            const std::string path = dir / ("hit" + std::to_string(i) + ".mid");
            miditest::WriteFile(path, song);
            const std::string code = CMIDIFileReader::ParseNotes(song, true);
            paths.push_back(path);
            melodies.push_back(code.substr(code.size() / 2, 7));
        }
    }
};

const HitFiles& Hits()
{
    static const HitFiles hits;
    return hits;
}

void BM_ReadHits(benchmark::State& state)
{
    const HitFiles& hits = Hits();
    CMIDIFileReader reader;
    for (auto _ : state)
        for (const std::string& path : hits.paths)
            benchmark::DoNotOptimize(reader.ReadCode(path, true));
    state.SetItemsProcessed(state.iterations() * kHits);
}
BENCHMARK(BM_ReadHits)->Unit(benchmark::kMillisecond);

void BM_PositionsOfHits(benchmark::State& state)
{
    const HitFiles& hits = Hits();
    for (auto _ : state)
        for (std::size_t i = 0; i < hits.paths.size(); ++i) {
            const auto position = FindMelodyPositionInFile(hits.paths[i], hits.melodies[i], true, true, 0);
            if (!position)
                state.SkipWithError("a hit without a position");
            benchmark::DoNotOptimize(position);
        }
    state.SetItemsProcessed(state.iterations() * kHits);
}
BENCHMARK(BM_PositionsOfHits)->Unit(benchmark::kMillisecond);

void BM_EarPositionsOfHits(benchmark::State& state)
{
    const HitFiles& hits = Hits();
    for (auto _ : state)
        for (std::size_t i = 0; i < hits.paths.size(); ++i) {
            const auto position = FindHitPosition(hits.paths[i], EarHitQuery(hits.melodies[i], false, 0));
            if (!position)
                state.SkipWithError("a hit without a position");
            benchmark::DoNotOptimize(position);
        }
    state.SetItemsProcessed(state.iterations() * kHits);
}
BENCHMARK(BM_EarPositionsOfHits)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
