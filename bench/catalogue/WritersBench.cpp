// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Saves per second into one catalogue by 1 and by 4 programs at once, on
// SQLite and on PostgreSQL (the latter under scripts/with-postgres). Each
// writer is a process of its own (midi_catalogue_writer) that saves 200 tunes
// as the Add/Edit dialog's OK does: the Tune set opened over the whole table,
// a new identifier, the insert, the requery of the new row. The time runs
// from the moment all writers are let go until the last has ended; every
// iteration starts on an empty catalogue.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "StartTogether.h"
#include "TestCatalogue.h"

#ifndef MIDI_CATALOGUE_WRITER
#error "MIDI_CATALOGUE_WRITER must name the writer program"
#endif

namespace {

constexpr int kSavesPerWriter = 200;

void BM_ConcurrentSaves(benchmark::State& state)
{
    const auto backend = static_cast<midi::test::Backend>(state.range(0));
    const int nWriters = static_cast<int>(state.range(1));
    std::string reason;
    if (backend == midi::test::Backend::PostgreSQL && !midi::test::PostgresAvailable(&reason)) {
        state.SkipWithError(reason.c_str());
        return;
    }
    double seconds = 0;
    long saves = 0;
    for (auto _ : state) {
        midi::test::TestCatalogue db(backend);
        std::vector<std::vector<std::string>> commands;
        for (int i = 0; i < nWriters; ++i)
            commands.push_back(
                {MIDI_CATALOGUE_WRITER, "tunes", std::to_string(kSavesPerWriter), "w" + std::to_string(i)});
        const miditest::TogetherResult result = miditest::RunTogether(commands);
        for (const miditest::ChildResult& child : result.children)
            if (child.nExitCode != 0)
                state.SkipWithError("a writer failed");
        if (db.Scalar("SELECT COUNT(DISTINCT TuneID) FROM Tune") != std::to_string(nWriters * kSavesPerWriter))
            state.SkipWithError("identifiers were issued twice");
        state.SetIterationTime(result.elapsed.count());
        seconds += result.elapsed.count();
        saves += nWriters * kSavesPerWriter;
    }
    state.SetLabel(midi::test::BackendName(backend));
    state.counters["writers"] = nWriters;
    state.counters["saves_per_s"] = seconds > 0 ? saves / seconds : 0;
}
BENCHMARK(BM_ConcurrentSaves)
    ->ArgNames({"backend", "writers"})
    ->Args({0, 1})
    ->Args({0, 4})
    ->Args({1, 1})
    ->Args({1, 4})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
