// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The window's Search > MelodyDatabase over a generated collection whose
// every 25th file holds the melody (4% hits, as a common phrase in a big
// collection), search cache warm, on the offscreen platform: from the press
// of Search to the results dialog shown, and to the positions of the rows in
// view; resident memory with the results open and the peak in the searches
// (the first, which fills the cache, apart). Beside the same search by
// `midisearch --catalogue` and find's walk and stat of the files.
//   bench_window_search [MIDISEARCH-BINARY] [FILES] [CORPUS-FOLDER] [CONTOUR]
// With CONTOUR (a Parsons code such as *UUDUDDRU) the search is the dialog's
// Search Contour instead, ranked by distance, which lists every file within
// the distance allowed; beside `midisearch --catalogue --contour` of as many.
// FILES defaults to 10,000; past 10,000 the files are copies of the first
// 10,000 (file i of file i % 10,000: every 25th still holds the melody),
// much quicker to write than as many songs of their own. A corpus folder
// given is kept and used again when it holds as many files (its catalogue
// is made anew each run).
// Prints medians of three runs after one that fills the cache.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "MIDIView.h"
#include "MessageBox.h"
#include "MidiWriter.h"
#include "PositionColumn.h"
#include "SearchFlags.h"
#include "TestCatalogue.h"

namespace {

using Clock = std::chrono::steady_clock;

// Pitch classes a random walk of steps up to four semitones hardly plays.
const std::vector<int> kMelody = {60, 64, 67, 71, 74, 66, 69, 61};
const char* const kMelodyText = "C E G B D F# A C#";
constexpr int kHitEvery = 25;
constexpr int kSongs = 10000; // songs made; the files past them are copies

std::string FilePath(const std::filesystem::path& root, int i)
{
    return (root / ("d" + std::to_string(i / 200)) / ("tune" + std::to_string(i) + ".mid")).string();
}

// The files of the collection, each some KB as real ones: a random song of 3
// to 8 tracks and, in every 25th, a track with the melody too.
void MakeCorpus(const std::filesystem::path& root, int nFiles)
{
    const std::filesystem::path marker = root / "files.txt";
    int nMade = 0;
    std::ifstream(marker) >> nMade;
    if (nMade == nFiles)
        return;
    std::filesystem::remove_all(root);
    std::mt19937 random(22);
    for (int i = 0; i < nFiles; ++i) {
        if (i % 200 == 0)
            std::filesystem::create_directories(root / ("d" + std::to_string(i / 200)));
        if (i >= kSongs) {
            std::filesystem::copy_file(FilePath(root, i % kSongs), FilePath(root, i));
            continue;
        }
        const int nTracks = 3 + static_cast<int>(random() % 6);
        const int nNotes = 100 + static_cast<int>(random() % 300);
        miditest::Bytes bytes = miditest::RandomSong(static_cast<std::uint32_t>(i + 1), nTracks, nNotes);
        if (i % kHitEvery == 0) {
            // One more track chunk, and the header counts it.
            std::vector<miditest::Event> melody;
            for (const int key : kMelody) {
                melody.push_back(miditest::NoteOn(static_cast<std::uint32_t>(random() % 4 * 96), key, 90, 3));
                melody.push_back(miditest::NoteOff(96, key, 0, 3));
            }
            melody.push_back(miditest::EndOfTrack());
            const miditest::Bytes chunk = miditest::Chunk("MTrk", miditest::TrackData(melody));
            bytes.insert(bytes.end(), chunk.begin(), chunk.end());
            const int nChunks = ((bytes[10] << 8) | bytes[11]) + 1;
            bytes[10] = static_cast<std::uint8_t>(nChunks >> 8);
            bytes[11] = static_cast<std::uint8_t>(nChunks);
        }
        miditest::WriteFile(FilePath(root, i), bytes);
    }
    std::ofstream(marker) << nFiles << "\n";
}

void FillCatalogue(midi::test::TestCatalogue& db, const std::filesystem::path& root, int nFiles)
{
    for (int nFirst = 0; nFirst < nFiles; nFirst += 1000) {
        std::string sql = "INSERT INTO Tune (TuneID, TuneTitle, FileName) VALUES ";
        for (int i = nFirst; i < nFirst + 1000 && i < nFiles; ++i)
            sql += (i == nFirst ? "(" : ", (") + std::to_string(i + 1) + ", 'Tune " + std::to_string(i) + "', '" +
                   FilePath(root, i) + "')";
        db.Exec(sql);
    }
}

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// The resident and the peak resident memory of this process, in MiB.
std::pair<double, double> ResidentMiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    double dRss = 0.0;
    double dPeak = 0.0;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            dRss = std::atof(line.c_str() + 6) / 1024.0;
        else if (line.rfind("VmHWM:", 0) == 0)
            dPeak = std::atof(line.c_str() + 6) / 1024.0;
    }
    return {dRss, dPeak};
}

struct WindowRun {
    double dSearched = 0.0;  // Search pressed to the last event seen in the search
    double dShown = 0.0;     // Search pressed to the results dialog shown
    double dPositions = 0.0; // ... to the positions of the rows in view
    int nHits = 0;
    double dResidentMiB = 0.0;
};

// Search > MelodyDatabase as a person runs it: the melody typed, Search
// pressed; the results dialog is watched until the rows in view show their
// positions, then closed.
WindowRun RunWindowSearch(const std::string& strContour)
{
    WindowRun run;
    Clock::time_point pressed;
    bool bPressed = false;
    bool bShown = false;
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* pModal = QApplication::activeModalWidget();
        if (!pModal || !pModal->isVisible())
            return;
        if (pModal->objectName() == "IDD_SEARCH_MELODY" && bPressed) {
            run.dSearched = Seconds(pressed, Clock::now()); // the strip lets events in
        } else if (pModal->objectName() == "IDD_SEARCH_MELODY") {
            QString strButton = QStringLiteral("IDC_SEARCH");
            if (strContour.empty()) {
                const QStringList notes = QString::fromLatin1(kMelodyText).split(' ');
                for (int i = 0; i < notes.size(); ++i)
                    pModal->findChild<QComboBox*>(QStringLiteral("IDC_NOTE%1").arg(i + 1))->setEditText(notes[i]);
            } else {
                pModal->findChild<QLineEdit*>(QStringLiteral("IDC_CONTOUR"))
                    ->setText(QString::fromStdString(strContour));
                strButton = QStringLiteral("IDC_SEARCH_CONTOUR");
            }
            bPressed = true;
            // Pressed from a timer of its own: this one is to go on firing
            // while the search runs.
            QTimer::singleShot(0, pModal, [&, pModal, strButton] {
                pressed = Clock::now();
                pModal->findChild<QPushButton*>(strButton)->click();
            });
        } else if (pModal->objectName() == "IDD_RESULTS_DATABASE") {
            auto* pList = pModal->findChild<QTreeWidget*>(QStringLiteral("IDC_RESULT_LIST"));
            if (!bShown) {
                bShown = true;
                run.dShown = Seconds(pressed, Clock::now());
                run.nHits = pList->topLevelItemCount();
            }
            const int nColumn = pList->columnCount() - 1;
            for (QTreeWidgetItem* pItem = pList->itemAt(0, 0); pItem; pItem = pList->itemBelow(pItem)) {
                if (pList->visualItemRect(pItem).top() >= pList->viewport()->height())
                    break;
                if (pItem->text(nColumn) == QString::fromUtf8(kPositionPending))
                    return;
            }
            run.dPositions = Seconds(pressed, Clock::now());
            run.dResidentMiB = ResidentMiB().first;
            watch.stop();
            pModal->close();
        }
    });
    watch.start();
    CMIDIView view;
    view.OnSearchMelodyDatabase();
    return run;
}

// Starts the peak resident memory (VmHWM) afresh from the resident memory now.
void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5\n";
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double TimeShell(const std::string& command)
{
    std::vector<double> times;
    for (int i = 0; i < 3; ++i) {
        const auto start = Clock::now();
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "failed: %s\n", command.c_str());
        times.push_back(Seconds(start, Clock::now()));
    }
    return Median(times);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string midisearch = argc > 1 ? argv[1] : "build/cli/midisearch";
    const int nFiles = argc > 2 ? std::atoi(argv[2]) : 10000;
    const std::string strContour = argc > 4 ? argv[4] : "";
    SetMessageBoxHandler([](QWidget*, const std::string& text, const std::string&, unsigned) {
        std::fprintf(stderr, "box: %s\n", text.c_str());
        return IDOK;
    });

    miditest::TempDir dir;
    const std::filesystem::path corpus = argc > 3 ? std::filesystem::path(argv[3]) : dir.path() / "corpus";
    const std::string cacheHome = dir / "cache";
    ::setenv("XDG_CACHE_HOME", cacheHome.c_str(), 1); // never the user's cache
    const std::string configHome = dir / "config";
    ::setenv("XDG_CONFIG_HOME", configHome.c_str(), 1); // nor the user's settings
    MakeCorpus(corpus, nFiles);
    midi::test::TestCatalogue db;
    FillCatalogue(db, corpus, nFiles);
    const double dBefore = ResidentMiB().first;

    const std::string find = "find '" + corpus.string() + "' -name '*.mid' -printf '%s %T@ %i\\n' > /dev/null";
    if (std::system(find.c_str()) != 0) // the page cache warm
        std::fprintf(stderr, "find failed\n");
    RunWindowSearch(strContour); // fills the search cache
    const double dFillPeak = ResidentMiB().second;
    ResetPeak(); // the peak of the searches with the cache warm from here on
    std::vector<double> searched;
    std::vector<double> shown;
    std::vector<double> positions;
    WindowRun run;
    for (int i = 0; i < 3; ++i) {
        run = RunWindowSearch(strContour);
        searched.push_back(run.dSearched);
        shown.push_back(run.dShown);
        positions.push_back(run.dPositions);
    }
    const auto [dAfter, dPeak] = ResidentMiB();
    const double dFind = TimeShell(find);
    const std::string cli = strContour.empty()
                                ? " --catalogue --every-key --ignore-harmony --melody '" + std::string(kMelodyText) + "'"
                                : " --catalogue --contour '" + strContour + "' --top " + std::to_string(nFiles);
    const double dCli = TimeShell(midisearch + cli + " > /dev/null");

    std::printf("%d files, %d hits; medians of 3, search cache warm\n", nFiles, run.nHits);
    std::printf("%-52s %8.3f s\n", "find -printf '%s %T@ %i' (walk and stat)", dFind);
    std::printf("%-52s %8.3f s\n", ("midisearch" + cli).c_str(), dCli);
    std::printf("%-52s %8.3f s  %5.2f x midisearch  %5.2f x find\n", "window: Search to results shown",
                Median(shown), Median(shown) / dCli, Median(shown) / dFind);
    std::printf("%-52s %8.3f s\n", "  of which the search (to its last progress step)", Median(searched));
    std::printf("%-52s %8.3f s  %5.2f x midisearch  %5.2f x find\n", "window: Search to positions of the rows in view",
                Median(positions), Median(positions) / dCli, Median(positions) / dFind);
    std::printf("resident memory: %.0f MiB before the searches, %.0f MiB with the results open, %.0f MiB after, "
                "peak %.0f MiB in the searches with the cache warm (%.0f MiB up to the end of the first, which "
                "filled the cache)\n",
                dBefore, run.dResidentMiB, dAfter, dPeak, dFillPeak);
    return 0;
}
