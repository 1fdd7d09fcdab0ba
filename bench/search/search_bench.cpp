// The melody search runs against cat(1) reading the same files: a catalogue
// run over 10,000 tunes that name real-sized MIDI files and a directory run
// over 10,000 files, each with its progress strip on the Search Melody dialog
// (offscreen), and midisearch over the same catalogue and folder.
//   bench_search [MIDISEARCH-BINARY]
// Prints the wall times (best of three, page cache warm) and the ratios.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

#include "MessageBox.h"
#include "MidiWriter.h"
#include "SearchFlags.h"
#include "TestCatalogue.h"
#include "UserStringDlg.h"

namespace {

constexpr int kFiles = 10000;
const char* const kMelody[] = {"C", "D", "E", "F", "G", "A"};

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

double Best(const std::function<void()>& run)
{
    double best = 1e300;
    for (int i = 0; i < 3; ++i) {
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

size_t RunDialog(bool bDirectory, const std::vector<std::string>& walked)
{
    std::vector<long> ids;
    std::vector<std::string> files;
    std::string text;
    CBenchDlg dlg(&ids, &text, bDirectory, &files, &walked);
    dlg.show();
    for (int i = 0; i < 6; ++i)
        dlg.NoteBox(i)->lineEdit()->setText(QString::fromLatin1(kMelody[i]));
    dlg.OnSearch();
    return bDirectory ? files.size() : ids.size();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string midisearch = argc > 1 ? argv[1] : "build/cli/midisearch";
    SetMessageBoxHandler([](QWidget*, const std::string& text, const std::string&, unsigned) {
        std::fprintf(stderr, "%s\n", text.c_str());
        return IDOK;
    });

    miditest::TempDir dir;
    midi::test::TestCatalogue db;
    std::vector<std::string> paths;
    std::string insert = "INSERT INTO Tune (TuneID, TuneTitle, FileName) VALUES ";
    size_t nBytes = 0;
    for (int i = 0; i < kFiles; ++i) {
        const std::string sub = "d" + std::to_string(i / 100);
        std::filesystem::create_directories(dir.path() / sub);
        const std::string path = dir / (sub + "/song" + std::to_string(i) + ".mid");
        const miditest::Bytes bytes = miditest::RandomSong(static_cast<std::uint32_t>(i + 1));
        nBytes += bytes.size();
        miditest::WriteFile(path, bytes);
        paths.push_back(path);
        insert += (i ? ",(" : "(") + std::to_string(i + 1) + ",'Song " + std::to_string(i) + "','" + path + "')";
    }
    db.Exec(insert);
    const std::string list = dir / "list.txt";
    {
        std::FILE* f = std::fopen(list.c_str(), "w");
        for (const std::string& p : paths)
            std::fprintf(f, "%s\n", p.c_str());
        std::fclose(f);
    }
    std::printf("corpus: %d files, %.1f MiB\n", kFiles, nBytes / 1048576.0);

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
        Best([&] { Shell(midisearch + " --catalogue --melody " + melody + " > /dev/null"); });
    const double tCliDirectory =
        Best([&] { Shell(midisearch + " --melody " + melody + " '" + dir.path().string() + "' > /dev/null"); });

    auto row = [&](const char* name, double t) { std::printf("%-34s %8.3f s  %6.2f x cat\n", name, t, t / tCat); };
    row("cat", tCat);
    row("catalogue run (dialog, strip)", tCatalogue);
    row("directory run (dialog, strip)", tDirectory);
    row("midisearch --catalogue", tCliCatalogue);
    row("midisearch DIR", tCliDirectory);
    return 0;
}
