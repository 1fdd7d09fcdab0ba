// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogue on SQLite with 10,000 tunes, 100 genres and 100 styles:
// opening Tune and walking it, and 10,000 consecutive open/requery/close cycles
// of a filtered CTuneSet (the list's sort opens such sets per comparison).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "Database.h"
#include "GenreSet.h"
#include "TestCatalogue.h"
#include "TuneSet.h"

namespace {

constexpr int kTunes = 10000;

midi::test::TestCatalogue& Catalogue()
{
    static std::unique_ptr<midi::test::TestCatalogue> db = [] {
        auto p = std::make_unique<midi::test::TestCatalogue>(midi::test::Backend::SQLite);
        std::string sql = "BEGIN;\n";
        for (int i = 1; i <= 100; ++i) {
            sql += "INSERT INTO Genre (GenreID, Genre) VALUES (" + std::to_string(i) + ", 'Genre " + std::to_string(i) + "');\n";
            sql += "INSERT INTO Style (StyleID, Style) VALUES (" + std::to_string(i) + ", 'Style " + std::to_string(i) + "');\n";
        }
        for (int i = 1; i <= kTunes; ++i)
            sql += "INSERT INTO Tune (TuneID, TuneTitle, Composer, FileName, Comments, GenreID, StyleID) VALUES (" +
                   std::to_string(i) + ", 'Tune " + std::to_string(i) + "', 'Composer " + std::to_string(i % 97) +
                   "', '/music/tune" + std::to_string(i) + ".mid', 'a comment', " + std::to_string(i % 100 + 1) + ", " +
                   std::to_string(i % 100 + 1) + ");\n";
        sql += "INSERT INTO TableIDs (Tablename, LastID) VALUES ('Tune', " + std::to_string(kTunes) + ");\nCOMMIT";
        p->Exec(sql);
        return p;
    }();
    return *db;
}

void BM_OpenAndWalkTune(benchmark::State& state)
{
    Catalogue();
    for (auto _ : state) {
        CTuneSet set;
        set.Open();
        long n = 0;
        while (!set.IsEOF()) {
            benchmark::DoNotOptimize(set.m_TuneTitle);
            set.MoveNext();
            ++n;
        }
        if (n != kTunes)
            state.SkipWithError("wrong row count");
    }
    state.counters["rows"] = kTunes;
}
BENCHMARK(BM_OpenAndWalkTune)->Unit(benchmark::kMillisecond);

// One iteration: 10,000 cycles, each a new filtered set opened, requeried and
// closed (the pattern of the list's sort).
void BM_FilteredOpenRequeryClose10k(benchmark::State& state)
{
    Catalogue();
    long connects = 0;
    for (auto _ : state) {
        const long before = CDatabase::GetPhysicalConnectCount();
        for (int i = 0; i < 10000; ++i) {
            CTuneSet set;
            set.m_strFilter = "TuneID=" + std::to_string(i % kTunes + 1);
            set.Open();
            set.Requery();
            benchmark::DoNotOptimize(set.m_TuneTitle);
            set.Close();
        }
        connects += CDatabase::GetPhysicalConnectCount() - before;
    }
    state.counters["physical_connects"] = static_cast<double>(connects);
    state.counters["cycles"] = 10000;
}
BENCHMARK(BM_FilteredOpenRequeryClose10k)->Unit(benchmark::kMillisecond)->Iterations(3);

// Name lookups of the sort: a CGenreSet per lookup.
void BM_GenreLookupName(benchmark::State& state)
{
    Catalogue();
    long i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(CGenreSet::LookupName(++i % 100 + 1));
}
BENCHMARK(BM_GenreLookupName)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
