// midicatalogue against a throw-away catalogue on SQLite and PostgreSQL:
// list (sorted as the list view sorts, genre and style by name), check (the
// tunes whose file is missing, unreadable or not MIDI), import, and the exit
// statuses of usage errors and an unreadable catalogue.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CatalogueTool.h"
#include "MidiWriter.h"
#include "TestCatalogue.h"

using midi::test::CatalogueTest;

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

std::string ReadAll(std::FILE* f)
{
    std::fflush(f);
    std::rewind(f);
    std::string text;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    return text;
}

struct RunResult {
    int status;
    std::string out;
    std::string err;
};

RunResult RunTool(std::vector<std::string> args)
{
    args.insert(args.begin(), "midicatalogue");
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    std::unique_ptr<std::FILE, FileCloser> out(std::tmpfile());
    std::unique_ptr<std::FILE, FileCloser> err(std::tmpfile());
    const int status = RunCatalogueTool(static_cast<int>(argv.size()), argv.data(), out.get(), err.get());
    return {status, ReadAll(out.get()), ReadAll(err.get())};
}

class Midicatalogue : public CatalogueTest {
protected:
    miditest::TempDir dir;
    std::string Path(const std::string& name) const { return (dir.path() / name).string(); }
    void Fill()
    {
        miditest::WriteFile(dir.path() / "good.mid", miditest::BuildFile({miditest::Melody({60})}));
        miditest::WriteFile(dir.path() / "text.mid", miditest::Bytes{'t', 'e', 'x', 't'});
        db().Exec("INSERT INTO Genre (GenreID, Genre) VALUES (0, NULL);\n"
                  "INSERT INTO Genre (GenreID, Genre) VALUES (1, 'zydeco');\n"
                  "INSERT INTO Genre (GenreID, Genre) VALUES (2, 'Blues');\n"
                  "INSERT INTO Style (StyleID, Style) VALUES (1, 'Slow');\n"
                  "INSERT INTO Tune (TuneID, TuneTitle, Composer, FileName, GenreID, StyleID) VALUES (1, 'beta', 'Zed', '"
                  + Path("good.mid") + "', 1, 1);\n"
                  "INSERT INTO Tune (TuneID, TuneTitle, Composer, FileName, GenreID, StyleID) VALUES (2, 'Alpha', 'amy', '"
                  + Path("gone.mid") + "', 2, 0);\n"
                  "INSERT INTO Tune (TuneID, TuneTitle, Composer, FileName, GenreID, StyleID) VALUES (3, 'gamma', NULL, '"
                  + Path("text.mid") + "', 0, 0)");
    }
};

TEST_P(Midicatalogue, ListPrintsTabbedLinesSortedLikeTheListView)
{
    Fill();
    const RunResult plain = RunTool({"list"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.out, "1\tbeta\tZed\tzydeco\tSlow\t" + Path("good.mid") + "\n2\tAlpha\tamy\tBlues\t\t"
                             + Path("gone.mid") + "\n3\tgamma\t\t\t\t" + Path("text.mid") + "\n");
    struct SortCase {
        const char* szSort;
        std::vector<char> order;
    };
    for (const SortCase& c : std::vector<SortCase>{{"title", {'2', '1', '3'}},
                                                   {"composer", {'3', '2', '1'}},
                                                   {"genre", {'3', '2', '1'}},
                                                   {"style", {'2', '3', '1'}},
                                                   {"file", {'2', '1', '3'}}}) {
        const RunResult r = RunTool({"list", "--sort", c.szSort});
        ASSERT_EQ(r.status, 0) << c.szSort << r.err;
        std::vector<char> ids;
        for (std::size_t i = 0; i < r.out.size(); i = r.out.find('\n', i) + 1)
            ids.push_back(r.out[i]);
        EXPECT_EQ(ids, c.order) << c.szSort;
    }
}

TEST_P(Midicatalogue, CheckNamesTheTunesWhoseFileIsNoGood)
{
    Fill();
    const RunResult r = RunTool({"check"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "2\tmissing\t" + Path("gone.mid") + "\n3\tnot a Standard MIDI File\t" + Path("text.mid") + "\n");
    db().Exec("DELETE FROM Tune WHERE TuneID <> 1");
    const RunResult clean = RunTool({"check"});
    EXPECT_EQ(clean.status, 0);
    EXPECT_EQ(clean.out, "");
}

TEST_P(Midicatalogue, ImportAddsOnceAndSumsUpOnStderr)
{
    miditest::WriteFile(dir.path() / "a.mid", miditest::BuildFile({{miditest::Meta(0, 3, "Tune A")}}));
    miditest::WriteFile(dir.path() / "b.mid", miditest::Bytes{'x'});
    const RunResult first = RunTool({"import", dir.path().string()});
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.out, "");
    EXPECT_TRUE(first.err.starts_with("1 tune added.\n0 files were already in the catalogue.\n1 file could not be read:\n"
                              + Path("b.mid")))
        << first.err;
    const RunResult second = RunTool({"--dsn", "midi", "import", dir.path().string()});
    EXPECT_EQ(second.err.rfind("0 tunes added.\n1 file was already", 0), 0u) << second.err;
    const std::string expected = "1\tTune A\t\t\t\t" + Path("a.mid") + "\n";
    EXPECT_EQ(RunTool({"list"}).out, expected);
}

// A file has one name in the catalogue: the import stores the absolute,
// normal path whatever spelling its folder was given in, and no other spelling
// adds it again, nor does the spelling of a name stored earlier; check names
// the tunes stored with a relative name, as older versions stored them.
TEST_P(Midicatalogue, ImportStoresOneAbsoluteNameForEachFile)
{
    std::filesystem::create_directories(dir.path() / "music/sub");
    miditest::WriteFile(dir.path() / "music/sub/a.mid", miditest::BuildFile({{miditest::Meta(0, 3, "A")}}));
    miditest::WriteFile(dir.path() / "music/sub/b.mid", miditest::BuildFile({{miditest::Meta(0, 3, "B")}}));
    db().Exec("INSERT INTO Tune (TuneID, TuneTitle, FileName, GenreID, StyleID) VALUES (90, 'old', 'sub/b.mid', 0, 0)");
    const std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::current_path(dir.path() / "music");
    struct Restore {
        std::filesystem::path p;
        ~Restore() { std::filesystem::current_path(p); }
    } restore{saved};

    const RunResult first = RunTool({"import", "sub/../sub/."});
    EXPECT_EQ(first.err.rfind("1 tune added.\n1 file was already", 0), 0u) << first.err;
    for (const std::string& spelling : {Path("music/sub"), std::string("./sub"), Path("music//sub/"),
                                        std::string("../music/sub"), Path("music/sub/../sub/a.mid")}) {
        const RunResult again = RunTool({"import", spelling});
        EXPECT_EQ(again.err.rfind("0 tunes added.", 0), 0u) << spelling << ": " << again.err;
    }
    const RunResult list = RunTool({"list"});
    EXPECT_NE(list.out.find("\tA\t\t\t\t" + Path("music/sub/a.mid") + "\n"), std::string::npos) << list.out;
    const RunResult check = RunTool({"check"});
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.out, "90\trelative\tsub/b.mid\n");
}

TEST_P(Midicatalogue, ExitStatuses)
{
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    for (const Case& c : std::vector<Case>{
             {{}, 2},
             {{"frobnicate"}, 2},
             {{"import"}, 2},
             {{"list", "--sort", "size"}, 2},
             {{"--dsn", "midi;Driver=x", "list"}, 2},
             {{"--dsn", "", "check"}, 2},
             {{"--help"}, 0},
             {{"--dsn", "nosuchsource", "list"}, 3},
             {{"--dsn", "nosuchsource", "check"}, 3},
             {{"--dsn", "nosuchsource", "import", Path("")}, 3},
             {{"import", "/nonexistent"}, 2}, // a folder that is not there is named, nothing imported
         }) {
        std::string line;
        for (const std::string& arg : c.args)
            line += arg + " ";
        const RunResult r = RunTool(c.args);
        EXPECT_EQ(r.status, c.status) << line << r.err;
        if (c.status == 2) {
            EXPECT_NE(r.err.find("midicatalogue"), std::string::npos) << line;
        }
    }
    EXPECT_NE(RunTool({"--help"}).out.find("import"), std::string::npos);
}

MIDI_INSTANTIATE_BACKENDS(Midicatalogue);

}  // namespace
