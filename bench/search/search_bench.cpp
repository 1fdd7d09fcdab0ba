// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The melody search runs against cat(1) reading the same files: a catalogue
// run over 10,000 tunes that name real-sized MIDI files and a directory run
// over 10,000 files, each with its progress strip on the Search Melody dialog
// (offscreen), and midisearch over the same catalogue and folder; then the
// directory run with near matches of a seven-note melody against the exact
// run of it. The runs without the search cache come first; then the runs and
// midisearch with an empty cache (the first search) and with the cache that
// search filled (the second), in a cache folder of the benchmark's own.
//   bench_search [MIDISEARCH-BINARY] [FILES]
// FILES defaults to 10,000; past 10,000 the files are copies of the first
// 10,000 (file i of file i % 10,000), each in a folder of its own, which is
// much quicker to write than as many songs of their own.
// Prints the wall times (best of three, page cache warm) and the ratios.

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

#include "CodeCache.h"
#include "MessageBox.h"
#include "MidiWriter.h"
#include "SearchFlags.h"
#include "TestCatalogue.h"
#include "UserStringDlg.h"

namespace {

constexpr int kSongs = 10000; // songs made; the files past them are copies
const std::vector<const char*> kMelody = {"C", "D", "E", "F", "G", "A"};
const std::vector<const char*> kNearMelody = {"C", "D", "E", "F", "G", "A", "B"};

// The Search Melody dialog whose Search Directory dialog hands over a fixed list.
class CBenchDlg : public UserStringDlg {
public:
    CBenchDlg(std::vector<long>* pIDs, std::string* pText, bool bDirectory, std::vector<std::string>* pFiles,
              const std::vector<std::string>* pWalked)
        : UserStringDlg(pIDs, pText, bDirectory, pFiles), m_pWalked(pWalked)
    {
    }
    int RunSearchDirectoryDialog(std::vector<std::string>*, std::vector<std::string>& found) override
    {
        g_bSearchAborted = 0;
        found = *m_pWalked;
        return IDCANCEL;
    }

private:
    const std::vector<std::string>* m_pWalked;
};

double Best(const std::function<void()>& run, const std::function<void()>& prepare = {})
{
    double best = 1e300;
    for (int i = 0; i < 3; ++i) {
        if (prepare)
            prepare();
        const auto start = std::chrono::steady_clock::now();
        run();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        best = std::min(best, s);
    }
    return best;
}

void Shell(const std::string& command)
{
    if (std::system(command.c_str()) == -1)
        std::perror("system");
}

// The options of a run: the dialog's own (both boxes ticked, no wrong notes)
// unless given.
struct RunOptions {
    const std::vector<const char*>* pMelody = &kMelody;
    bool bEveryKey = true;
    int nWrongNotes = 0;
    bool bCache = false; // through the search cache, opened for the run as the view does
};

size_t RunDialog(bool bDirectory, const std::vector<std::string>& walked, const RunOptions& options = {})
{
    std::vector<long> ids;
    std::vector<std::string> files;
    std::string text;
    std::unique_ptr<CCodeCache> pCache;
    if (options.bCache) {
        std::string strProblem;
        CCodeCache::COpenOptions openOptions;
        openOptions.bLoadEntries = false;
        pCache = CCodeCache::Open(CCodeCache::DefaultPath(), strProblem, openOptions);
        if (!pCache)
            std::fprintf(stderr, "cache: %s\n", strProblem.c_str());
    }
    CBenchDlg dlg(&ids, &text, bDirectory, &files, &walked);
    dlg.SetCodeCache(pCache.get());
    dlg.show();
    const std::vector<const char*>& melody = *options.pMelody;
    for (size_t i = 0; i < melody.size(); ++i)
        dlg.NoteBox(static_cast<int>(i))->lineEdit()->setText(QString::fromLatin1(melody[i]));
    dlg.findChild<QCheckBox*>(QStringLiteral("IDC_ALL_KEYS"))->setChecked(options.bEveryKey);
    dlg.findChild<QSpinBox*>(QStringLiteral("IDC_WRONG_NOTES"))->setValue(options.nWrongNotes);
    dlg.OnSearch();
    return bDirectory ? files.size() : ids.size();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string midisearch = argc > 1 ? argv[1] : "build/cli/midisearch";
    const int nFiles = argc > 2 ? std::atoi(argv[2]) : kSongs;
    if (nFiles < 1) {
        std::fprintf(stderr, "usage: bench_search [MIDISEARCH-BINARY] [FILES]\n");
        return 2;
    }
    SetMessageBoxHandler([](QWidget*, const std::string& text, const std::string&, unsigned) {
        std::fprintf(stderr, "%s\n", text.c_str());
        return IDOK;
    });

    miditest::TempDir dir;
    const std::string cacheHome = dir / "cache";
    ::setenv("XDG_CACHE_HOME", cacheHome.c_str(), 1); // never the user's cache
    auto clearCache = [&] { std::filesystem::remove_all(cacheHome); };
    midi::test::TestCatalogue db;
    std::vector<std::string> paths;
    std::string insert;
    size_t nBytes = 0;
    for (int i = 0; i < nFiles; ++i) {
        const std::string sub = "d" + std::to_string(i / 100);
        if (i % 100 == 0)
            std::filesystem::create_directories(dir.path() / sub);
        const std::string path = dir / (sub + "/song" + std::to_string(i) + ".mid");
        if (i < kSongs) {
            const miditest::Bytes bytes = miditest::RandomSong(static_cast<std::uint32_t>(i + 1));
            miditest::WriteFile(path, bytes);
        } else {
            std::filesystem::copy_file(paths[static_cast<size_t>(i % kSongs)], path);
        }
        nBytes += std::filesystem::file_size(path);
        paths.push_back(path);
        insert += (insert.empty() ? "INSERT INTO Tune (TuneID, TuneTitle, FileName) VALUES (" : ",(") +
                  std::to_string(i + 1) + ",'Song " + std::to_string(i) + "','" + path + "')";
        if (i % 10000 == 9999 || i == nFiles - 1) {
            db.Exec(insert);
            insert.clear();
        }
    }
    const std::string list = dir / "list.txt";
    {
        std::FILE* f = std::fopen(list.c_str(), "w");
        for (const std::string& p : paths)
            std::fprintf(f, "%s\n", p.c_str());
        std::fclose(f);
    }
    std::printf("corpus: %d files, %.1f MiB\n", nFiles, nBytes / 1048576.0);

    const std::string cat = "xargs cat < '" + list + "' > /dev/null";
    Shell(cat); // warm the page cache
    const double tCat = Best([&] { Shell(cat); });

    size_t nHits = 0;
    const double tCatalogue = Best([&] { nHits = RunDialog(false, paths); });
    std::printf("catalogue run hits: %zu\n", nHits);
    const double tDirectory = Best([&] { nHits = RunDialog(true, paths); });
    std::printf("directory run hits: %zu\n", nHits);
    const std::string melody = "\"C D E F G A\"";
    const double tCliCatalogue =
        Best([&] { Shell(midisearch + " --no-cache --catalogue --melody " + melody + " > /dev/null"); });
    const std::string cliDirectory = midisearch + " --every-key --ignore-harmony --melody " + melody + " '" +
                                     dir.path().string() + "' > /dev/null";
    const double tCliDirectory = Best([&] { Shell(midisearch + " --no-cache --melody " + melody + " '" +
                                                  dir.path().string() + "' > /dev/null"); });

    // The search cache: every key, without harmony notes (the dialog's own
    // options), first with an empty cache, then again.
    const RunOptions cached{&kMelody, true, 0, true};
    size_t nCachedHits = 0;
    const double tCatalogueFirst = Best([&] { nCachedHits = RunDialog(false, paths, cached); }, clearCache);
    const double tCatalogueSecond = Best([&] { RunDialog(false, paths, cached); });
    std::printf("catalogue run with the cache, hits: %zu\n", nCachedHits);
    const double tDirectoryFirst = Best([&] { nCachedHits = RunDialog(true, paths, cached); }, clearCache);
    const double tDirectorySecond = Best([&] { RunDialog(true, paths, cached); });
    std::printf("directory run with the cache, hits: %zu\n", nCachedHits);
    const double tCliNoCache = Best([&] { Shell(midisearch + " --no-cache " + cliDirectory.substr(midisearch.size())); });
    const double tCliFirst = Best([&] { Shell(cliDirectory); }, clearCache);
    const double tCliSecond = Best([&] { Shell(cliDirectory); });
    const double tFind = Best([&] { Shell("find '" + dir.path().string() + "' -name '*.mid' -printf '%s %T@ %i\\n' > /dev/null"); });
    clearCache();

    // Near matches in the directory run, against the exact run with the
    // same key option.
    const double tExact = Best([&] { RunDialog(true, paths, {&kNearMelody, false, 0}); });
    const double tNear1 = Best([&] { nHits = RunDialog(true, paths, {&kNearMelody, false, 1}); });
    std::printf("directory run, 1 wrong note, hits: %zu\n", nHits);
    const double tExactKeys = Best([&] { RunDialog(true, paths, {&kNearMelody, true, 0}); });
    const double tNear3Keys = Best([&] { nHits = RunDialog(true, paths, {&kNearMelody, true, 3}); });
    std::printf("directory run, 3 wrong notes, every key, hits: %zu\n", nHits);

    auto row = [&](const char* name, double t) { std::printf("%-34s %8.3f s  %6.2f x cat\n", name, t, t / tCat); };
    row("cat", tCat);
    row("catalogue run (dialog, strip)", tCatalogue);
    row("directory run (dialog, strip)", tDirectory);
    row("midisearch --catalogue", tCliCatalogue);
    row("midisearch DIR", tCliDirectory);
    std::printf("with the search cache (every key, ignore harmony)\n"
                "                                   no cache   first      x no cache  second     x cat   x find\n");
    auto cachedRow = [&](const char* name, double tNone, double tFirst, double tSecond) {
        std::printf("  %-30s %8.3f s %8.3f s  %6.2f  %8.3f s  %6.2f  %6.2f\n", name, tNone, tFirst, tFirst / tNone,
                    tSecond, tSecond / tCat, tSecond / tFind);
    };
    std::printf("  %-30s %8.3f s\n", "find -printf '%s %T@ %i'", tFind);
    cachedRow("catalogue run (dialog, strip)", tCatalogue, tCatalogueFirst, tCatalogueSecond);
    cachedRow("directory run (dialog, strip)", tDirectory, tDirectoryFirst, tDirectorySecond);
    cachedRow("midisearch DIR", tCliNoCache, tCliFirst, tCliSecond);
    std::printf("directory run of C D E F G A B    time       x exact   x exact every key\n");
    auto near = [&](const char* name, double t) {
        std::printf("  %-30s %8.3f s  %6.2f    %6.2f\n", name, t, t / tExact, t / tExactKeys);
    };
    near("exact", tExact);
    near("exact, every key", tExactKeys);
    near("1 wrong note", tNear1);
    near("3 wrong notes, every key", tNear3Keys);
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("peak resident memory of the benchmark (every run above): %.0f MiB\n", usage.ru_maxrss / 1024.0);
    return 0;
}
