// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Times the folder tree's walk for MIDI files over a generated tree of 100,000
// files in 10,000 folders against `find DIR -name '*.mid'` on the same tree,
// and measures how long the interface waits between two progress steps when
// 99 of the 100 first-level folders are ticked one by one.
//
//   bench_searchui_walk [DIR]     (default /tmp/midi-walk-bench, made once)
#include "DirTreeCtrl.h"
#include "MessageBox.h"
#include "SearchFlags.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTop = 100;          // first-level folders
constexpr int kSub = 99;           // folders in each of them: 100 + 100 * 99 = 10,000 folders
constexpr int kFilesPerFolder = 10; // 100,000 files
constexpr int kRuns = 5;

void Generate(const std::filesystem::path& root)
{
    const std::filesystem::path marker = root / ".complete";
    if (std::filesystem::exists(marker))
        return;
    std::fprintf(stderr, "generating %s ...\n", root.c_str());
    std::filesystem::remove_all(root);
    static const char* const kNames[kFilesPerFolder] = {"a.mid", "b.mid", "c.MID", "d.Mid", "e.mid",
                                                        "f.txt", "g.kar", "h.midi", "i.mid", "j.wav"};
    auto fill = [](const std::filesystem::path& folder) {
        std::filesystem::create_directories(folder);
        for (const char* name : kNames)
            std::ofstream((folder / name).string());
    };
    for (int t = 0; t < kTop; ++t) {
        const std::filesystem::path top = root / ("folder" + std::to_string(t));
        fill(top);
        for (int s = 0; s < kSub; ++s)
            fill(top / ("sub" + std::to_string(s)));
    }
    std::ofstream(marker.string());
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const std::string root = argc > 1 ? argv[1] : "/tmp/midi-walk-bench";
    Generate(root);
    CDirTreeCtrl::SetVolumeSource([root] { return std::vector<CVolume>{{root, {}, {}, VolumeKind::HardDisk}}; });
    SetMessageBoxHandler([](QWidget*, const std::string&, const std::string&, unsigned) { return IDYES; });

    // The whole tree ticked as one folder (the volume itself).
    std::vector<double> walk;
    std::size_t nFound = 0;
    for (int run = 0; run < kRuns + 1; ++run) {
        CDirTreeCtrl tree;
        tree.InsertDrives();
        tree.ToggleCheck(tree.topLevelItem(0));
        const auto start = Clock::now();
        tree.SearchCheckedFolders(&tree);
        if (run > 0) // the first run warms the file system's caches
            walk.push_back(Seconds(start));
        nFound = tree.m_midiFiles.size();
    }

    const std::string command = "find '" + root + "' -name '*.mid' > /dev/null";
    std::vector<double> find;
    for (int run = 0; run < kRuns + 1; ++run) {
        const auto start = Clock::now();
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "find failed\n");
        if (run > 0)
            find.push_back(Seconds(start));
    }

    // The first-level folders ticked one by one: the interface is served
    // at each step between them; measure the longest wait between two pumps.
    CDirTreeCtrl tree;
    tree.InsertDrives();
    QTreeWidgetItem* pRoot = tree.topLevelItem(0);
    // All but one, so that the volume itself does not become ticked.
    for (int i = 1; i < pRoot->childCount(); ++i)
        tree.ToggleCheck(pRoot->child(i));
    std::vector<double> gaps;
    auto last = Clock::now();
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        gaps.push_back(std::chrono::duration<double>(now - last).count());
        last = now;
    });
    heartbeat.start(0);
    last = Clock::now();
    const auto start = Clock::now();
    tree.SearchCheckedFolders(&tree);
    const double perFolders = Seconds(start);
    heartbeat.stop();

    const double walkMedian = Median(walk);
    const double findMedian = Median(find);
    std::printf("tree: %d folders, %d files, %zu found by the walk\n", kTop + kTop * kSub,
                (kTop + kTop * kSub) * kFilesPerFolder, nFound);
    std::printf("walk (whole volume ticked), median of %d: %.3f s\n", kRuns, walkMedian);
    std::printf("find -name '*.mid', median of %d:        %.3f s\n", kRuns, findMedian);
    std::printf("ratio walk / find: %.2f\n", walkMedian / findMedian);
    std::printf("%u folders ticked: walk %.3f s, %zu pumps, longest wait between pumps %.1f ms\n", g_nFolderCount,
                perFolders, gaps.size(), gaps.empty() ? 0.0 : 1000.0 * *std::max_element(gaps.begin(), gaps.end()));
    return 0;
}
