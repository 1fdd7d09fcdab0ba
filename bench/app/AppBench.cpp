// The catalogue list over 10,000 tunes, 100 genres and 100 styles on SQLite:
// the fill at start, and a sort by title and by genre.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstdlib>
#include <memory>
#include <string>

#include "MIDIView.h"
#include "TestCatalogue.h"

namespace {

constexpr int kTunes = 10000;
constexpr int kNames = 100;

std::unique_ptr<midi::test::TestCatalogue> g_pDb;

void MakeCatalogue()
{
    g_pDb = std::make_unique<midi::test::TestCatalogue>();
    std::string sql;
    for (const char* szTable : {"Genre", "Style"}) {
        sql += std::string("INSERT INTO ") + szTable + " VALUES ";
        for (int i = 0; i < kNames; ++i)
            sql += (i ? ", (" : "(") + std::to_string(i + 1) + ", '" + szTable + " " + std::to_string((i * 37) % kNames) + "')";
        sql += ";\n";
    }
    g_pDb->Exec(sql);
    for (int nFirst = 1; nFirst <= kTunes; nFirst += 500) {
        sql = "INSERT INTO Tune (TuneID, TuneTitle, Composer, FileName, Comments, GenreID, StyleID) VALUES ";
        for (int id = nFirst; id < nFirst + 500 && id <= kTunes; ++id) {
            const std::string n = std::to_string((id * 7919) % kTunes);
            sql += (id == nFirst ? "(" : ", (") + std::to_string(id) + ", 'Tune " + n + "', 'Composer " + n +
                   "', '/home/u/midi/folder/tune" + n + ".mid', 'comment', " + std::to_string(id % kNames + 1) + ", " +
                   std::to_string((id * 3) % kNames + 1) + ")";
        }
        g_pDb->Exec(sql);
    }
}

void BM_FillAtStart(benchmark::State& state)
{
    CMIDIView view;
    view.resize(800, 400);
    for (auto _ : state) {
        view.OnInitialUpdate();
        benchmark::DoNotOptimize(view.GetListCtrl()->topLevelItemCount());
    }
    state.counters["rows"] = view.GetListCtrl()->topLevelItemCount();
}

void SortBy(benchmark::State& state, int nColumn)
{
    CMIDIView view;
    view.resize(800, 400);
    view.OnInitialUpdate();
    for (auto _ : state) {
        state.PauseTiming();
        view.OnColumnClick(5 - nColumn); // from another order each time
        state.ResumeTiming();
        view.OnColumnClick(nColumn);
    }
}

void BM_SortByTitle(benchmark::State& state)
{
    SortBy(state, 0);
}

void BM_SortByGenre(benchmark::State& state)
{
    SortBy(state, 3);
}

BENCHMARK(BM_FillAtStart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByTitle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByGenre)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    MakeCatalogue();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_pDb.reset();
    return 0;
}
