// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogue list over MIDI_BENCH_TUNES tunes (10,000 unless set), 100
// genres and 100 styles on SQLite: the start of the program to a shown
// window with its rows, the fill alone, a sort by title and by genre, and a
// key typed into the filter box. The yardstick is a plain walk over the Tune
// table through the same record set, which every fill has to make.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "MIDIApp.h"
#include "MIDIView.h"
#include "MainFrm.h"
#include "TestCatalogue.h"
#include "TuneListModel.h"
#include "TuneSet.h"

namespace {

constexpr int kNames = 100;

int TuneCount()
{
    const char* szCount = std::getenv("MIDI_BENCH_TUNES");
    const int nCount = szCount ? std::atoi(szCount) : 0;
    return nCount > 0 ? nCount : 10000;
}

std::unique_ptr<midi::test::TestCatalogue> g_pDb;

void MakeCatalogue(int nTunes)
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
    for (int nFirst = 1; nFirst <= nTunes; nFirst += 500) {
        sql = "INSERT INTO Tune (TuneID, TuneTitle, Composer, FileName, Comments, GenreID, StyleID) VALUES ";
        for (int id = nFirst; id < nFirst + 500 && id <= nTunes; ++id) {
            const std::string n = std::to_string((id * 7919) % nTunes);
            sql += (id == nFirst ? "(" : ", (") + std::to_string(id) + ", 'Tune " + n + "', 'Composer " + n +
                   "', '/home/u/midi/folder/tune" + n + ".mid', 'comment', " + std::to_string(id % kNames + 1) + ", " +
                   std::to_string((id * 3) % kNames + 1) + ")";
        }
        g_pDb->Exec(sql);
    }
}

// Resident memory of the process in MB.
double ResidentMB()
{
    long nPages = 0;
    long nResident = 0;
    std::ifstream("/proc/self/statm") >> nPages >> nResident;
    return static_cast<double>(nResident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void BM_WalkTuneTable(benchmark::State& state)
{
    long nRows = 0;
    for (auto _ : state) {
        CTuneSet tunes;
        tunes.Open();
        nRows = 0;
        for (; !tunes.IsEOF(); tunes.MoveNext())
            ++nRows;
        benchmark::DoNotOptimize(nRows);
    }
    state.counters["rows"] = static_cast<double>(nRows);
}

// From the application object to its window shown with every row.
void BM_StartToShownList(benchmark::State& state)
{
    int nRows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QSettings(CMIDIApp::kRegistryKey, CMIDIApp::kAppName).clear();
        state.ResumeTiming();
        {
            CMIDIApp app;
            app.InitInstance({});
            benchmark::DoNotOptimize(QTest::qWaitForWindowExposed(app.GetMainWnd()));
            QApplication::processEvents();
            nRows = app.GetView()->GetListCtrl()->model()->rowCount();
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.counters["rows"] = nRows;
}

void BM_FillAtStart(benchmark::State& state)
{
    const double dBefore = ResidentMB();
    CMIDIView view;
    view.resize(800, 400);
    for (auto _ : state) {
        view.OnInitialUpdate();
        benchmark::DoNotOptimize(view.GetListModel()->rowCount());
    }
    state.counters["rows"] = view.GetListModel()->rowCount();
    state.counters["list_MB"] = ResidentMB() - dBefore;
}

// A shown list: the sort and the repaint that follows.
void SortBy(benchmark::State& state, int nColumn)
{
    CMIDIView view;
    view.resize(800, 400);
    view.OnInitialUpdate();
    view.show();
    QApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        view.OnColumnClick(5 - nColumn); // from another order each time
        QApplication::processEvents();
        state.ResumeTiming();
        view.OnColumnClick(nColumn);
        QApplication::processEvents();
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

// One key into the filter box: the first one over every row ("7"), and one
// that narrows what shows ("78" after "7").
void FilterKey(benchmark::State& state, const char* szBefore, char cKey)
{
    CMIDIView view;
    view.resize(800, 400);
    view.OnInitialUpdate();
    view.show();
    QLineEdit* pFilter = view.GetFilterEdit();
    pFilter->show();
    QApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        pFilter->setText(szBefore);
        pFilter->end(false);
        QApplication::processEvents();
        state.ResumeTiming();
        QTest::keyClick(pFilter, cKey);
        QApplication::processEvents();
    }
    state.counters["shown"] = view.GetListModel()->rowCount();
}

void BM_FilterFirstKey(benchmark::State& state)
{
    FilterKey(state, "", '7');
}

void BM_FilterNarrowingKey(benchmark::State& state)
{
    FilterKey(state, "7", '8');
}

BENCHMARK(BM_WalkTuneTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartToShownList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillAtStart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByTitle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByGenre)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterFirstKey)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterNarrowingKey)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QTemporaryDir settingsDir;
    setenv("XDG_CONFIG_HOME", settingsDir.path().toLocal8Bit().constData(), 1);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    MakeCatalogue(TuneCount());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_pDb.reset();
    return 0;
}
