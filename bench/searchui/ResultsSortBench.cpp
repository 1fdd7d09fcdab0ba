// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The two melody search results dialogs with 30,000 hits on the offscreen
// platform: opening each, and a real click on a column header until the
// sorted rows are painted, beside std::sort of the same texts (the floor).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "Clicks.h"
#include "HitOrder.h"
#include "MelodySearchResultDirDlg.h"
#include "MelodySearchResultDlg.h"
#include "TestCatalogue.h"

namespace {

// MIDI_BENCH_HITS sets another number of hits.
int g_nHits = 30000;

std::unique_ptr<midi::test::TestCatalogue> g_pDb;
std::vector<std::string> g_titles; // of the tunes, TuneID order
std::vector<std::string> g_paths;  // of the files found in folders

// Titles and paths in no order, with mixed letter case, as a collection's are.
void MakeHits()
{
    std::mt19937 random(7);
    auto word = [&random] {
        std::string text;
        const int nLength = 3 + static_cast<int>(random() % 8);
        for (int i = 0; i < nLength; ++i)
            text += static_cast<char>((random() % 4 == 0 ? 'A' : 'a') + random() % 26);
        return text;
    };
    for (int i = 0; i < g_nHits; ++i) {
        g_titles.push_back(word() + " " + word());
        g_paths.push_back("/home/u/midi/" + word() + "/" + word() + "/" + word() + ".mid");
    }
    g_pDb = std::make_unique<midi::test::TestCatalogue>();
    for (int nFirst = 0; nFirst < g_nHits; nFirst += 500) {
        std::string sql = "INSERT INTO Tune (TuneID, TuneTitle, FileName) VALUES ";
        for (int i = nFirst; i < nFirst + 500 && i < g_nHits; ++i)
            sql += (i == nFirst ? "(" : ", (") + std::to_string(i + 1) + ", '" + g_titles[static_cast<size_t>(i)] +
                   "', '" + g_paths[static_cast<size_t>(i)] + "')";
        g_pDb->Exec(sql);
    }
}

std::vector<std::optional<CMelodyPosition>> Positions()
{
    std::vector<std::optional<CMelodyPosition>> positions;
    for (int i = 0; i < g_nHits; ++i) {
        CMelodyPosition pos;
        pos.bHasBar = true;
        pos.nBar = static_cast<std::uint64_t>(1 + (i * 7919) % 200);
        pos.nBeat = 1;
        pos.dSeconds = static_cast<double>((i * 7919) % 20000) / 10.0;
        pos.nTrack = 1 + i % 4;
        pos.nChannel = 1;
        positions.push_back(pos);
    }
    return positions;
}

CMelodyQuery Query()
{
    return {"ACE", true, true, 0};
}

std::unique_ptr<CMelodySearchResultDlg> OpenDatabaseDialog()
{
    std::vector<long> ids;
    for (long id = 1; id <= g_nHits; ++id)
        ids.push_back(id);
    auto pDlg = std::make_unique<CMelodySearchResultDlg>(ids, "A C E ");
    pDlg->SetPositions(Positions(), Query());
    pDlg->show();
    QCoreApplication::processEvents();
    return pDlg;
}

std::unique_ptr<CMelodySearchResultDirDlg> OpenDirectoryDialog()
{
    auto pDlg = std::make_unique<CMelodySearchResultDirDlg>(g_paths, "A C E ");
    pDlg->SetPositions(Positions(), Query());
    pDlg->show();
    QCoreApplication::processEvents();
    return pDlg;
}

// Clicks the header of nColumn and lets the list paint the sorted rows.
void ClickAndPaint(QTreeWidget* pList, int nColumn)
{
    miditest::ClickHeader(pList, nColumn);
    QCoreApplication::processEvents();
}

// Each timed click sorts rows that another column's click has just put in
// another order.
template <class Dialog>
void ClickHeaders(benchmark::State& state, Dialog& dlg, int nColumn, int nOtherColumn)
{
    for (auto _ : state) {
        state.PauseTiming();
        ClickAndPaint(dlg.m_List, nOtherColumn);
        state.ResumeTiming();
        ClickAndPaint(dlg.m_List, nColumn);
    }
    state.counters["rows"] = dlg.m_List->topLevelItemCount();
}

void BM_DatabaseOpen(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(OpenDatabaseDialog());
}

void BM_DatabaseClickTitle(benchmark::State& state)
{
    auto pDlg = OpenDatabaseDialog();
    ClickHeaders(state, *pDlg, 0, 1);
}

void BM_DatabaseClickPosition(benchmark::State& state)
{
    auto pDlg = OpenDatabaseDialog();
    ClickHeaders(state, *pDlg, 2, 0);
}

void BM_DirectoryOpen(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(OpenDirectoryDialog());
}

void BM_DirectoryClickPath(benchmark::State& state)
{
    auto pDlg = OpenDirectoryDialog();
    ClickHeaders(state, *pDlg, 0, 1);
}

// The yardstick: the same titles sorted with std::sort, letter case ignored.
void BM_StdSortTitles(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::string> titles = g_titles;
        state.ResumeTiming();
        std::sort(titles.begin(), titles.end(),
                  [](const std::string& a, const std::string& b) { return CompareNoCase(a, b) < 0; });
        benchmark::DoNotOptimize(titles.data());
    }
}

BENCHMARK(BM_StdSortTitles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DatabaseOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DatabaseClickTitle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DatabaseClickPosition)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectoryOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectoryClickPath)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (const char* szHits = std::getenv("MIDI_BENCH_HITS"))
        g_nHits = std::max(2, std::atoi(szHits));
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    MakeHits();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_pDb.reset();
    return 0;
}
