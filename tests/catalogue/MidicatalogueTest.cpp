// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// midicatalogue against a throw-away catalogue on SQLite and PostgreSQL:
// list (sorted as the list view sorts, genre and style by name), check (the
// tunes whose file is missing, unreadable or not MIDI), import, and the exit
// statuses of usage errors and an unreadable catalogue; the default data
// source made on first use; a catalogue this user may only read (SQLite in
// write-ahead-log mode, in a folder or a file that cannot be written, with or
// without a writer holding it open, or on a read-only file system): list, check and midisearch --catalogue
// read it, import is refused with one plain line, and nothing is left beside
// the file that would keep whoever may write it from writing.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "CatalogueSearch.h"
#include "CatalogueTool.h"
#include "Database.h"
#include "MidiWriter.h"
#include "Options.h"
#include "OutputParsing.h"
#include "ReadOnlyPlace.h"
#include "UnreadableFolder.h"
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

// Runs midicatalogue writing its output to out (a temporary file when none).
RunResult RunTool(std::vector<std::string> args, std::FILE* pOut = nullptr)
{
    args.insert(args.begin(), "midicatalogue");
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    std::unique_ptr<std::FILE, FileCloser> out(std::tmpfile());
    std::unique_ptr<std::FILE, FileCloser> err(std::tmpfile());
    const int status =
        RunCatalogueTool(static_cast<int>(argv.size()), argv.data(), pOut ? pOut : out.get(), err.get());
    return {status, ReadAll(out.get()), ReadAll(err.get())};
}

// Runs midisearch with the catalogue in the test's process.
RunResult RunSearch(std::vector<const char*> args)
{
    args.insert(args.begin(), "midisearch");
    const CSearchOptions options = ParseOptions(static_cast<int>(args.size()), args.data());
    std::unique_ptr<std::FILE, FileCloser> out(std::tmpfile());
    std::unique_ptr<std::FILE, FileCloser> err(std::tmpfile());
    const int status = RunCatalogueSearch(options, out.get(), err.get());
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
    EXPECT_EQ(first.status, 2); // a file could not be read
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
             {{"--dsn", "midi", "frobnicate", "--sort", "title"}, 2},
             {{"list", "--dsn", "midi"}, 0}, // the tool's options after the subcommand too
             {{"list", "-0", "--json"}, 2},
             {{"import"}, 2},
             {{"list", "--sort", "size"}, 2},
             {{"--dsn", "midi;Driver=x", "list"}, 2},
             {{"--dsn", "", "check"}, 2},
             {{"--help"}, 0},
             {{"--version"}, 0},
             {{"--dsn", "nosuchsource", "list"}, 3},
             {{"--dsn", "nosuchsource", "init", "x"}, 2},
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
    EXPECT_NE(RunTool({"--help"}).out.find("143"), std::string::npos); // the table of exit statuses
    EXPECT_EQ(RunTool({"--dsn", "x", "frobnicate"}).err,
              "midicatalogue: unknown subcommand 'frobnicate'\nTry 'midicatalogue --help'.\n");
}

// Names that would break lines, shift columns or reach the terminal, in file
// names and titles: imported, then listed and checked in every form and read
// back. A name the catalogue cannot hold is reported and fails the import.
TEST_P(Midicatalogue, HostileNamesAndTitlesReadBackInEveryForm)
{
    const std::vector<std::string> names = {
        "new\nline.mid", "tab\there.mid", "esc\x1b[31mred.mid", "back\\slash.mid", "quote\"d.mid",
        "-dash.mid",     "plain \xc3\xa9t\xc3\xa9.mid"};
    const std::vector<std::string> refused = {std::string(251, 'x') + ".mid", "caf\xe9.mid"};
    std::map<std::string, std::string> expected; // path -> title
    for (const std::string& name : names) {
        const std::string title = "T\t" + name.substr(0, name.size() - 4) + "\x1b!";
        miditest::WriteFile(dir.path() / name, miditest::BuildFile({{miditest::Meta(0, 3, title)}}));
        expected[Path(name)] = title;
    }
    for (const std::string& name : refused)
        miditest::WriteFile(dir.path() / name, miditest::BuildFile({miditest::Melody({60})}));
    const RunResult import = RunTool({"import", dir.path().string()});
    EXPECT_EQ(import.status, 2) << import.err;
    EXPECT_NE(import.err.find(std::to_string(names.size()) + " tunes added."), std::string::npos) << import.err;
    // The summary names the refused file without bytes a terminal would act on.
    EXPECT_NE(import.err.find("caf\\351.mid (the path is not valid UTF-8)"), std::string::npos) << import.err;

    for (const char* szFormat : {"", "-0", "--json"}) {
        std::vector<std::string> args{"list"};
        if (*szFormat)
            args.push_back(szFormat);
        const RunResult r = RunTool(args);
        ASSERT_EQ(r.status, 0) << szFormat << r.err;
        std::map<std::string, std::string> listed;
        if (std::string(szFormat) == "--json") {
            for (const auto& record : miditest::ParseJsonLines(r.out)) {
                listed[record.at("path")] = record.at("title");
                EXPECT_EQ(record.at("comments"), "");
                EXPECT_EQ(record.count("tune_id"), 1u);
            }
        } else {
            const auto records = *szFormat ? miditest::ParseNull(r.out, 6) : miditest::ParsePlain(r.out);
            for (const auto& record : records) {
                ASSERT_EQ(record.size(), 6u) << szFormat << r.out;
                listed[record[5]] = record[1];
            }
        }
        EXPECT_EQ(listed, expected) << szFormat;
    }

    // check: every file gone, each named with its problem.
    for (const std::string& name : names)
        std::filesystem::remove(dir.path() / name);
    const RunResult plain = RunTool({"check"});
    EXPECT_EQ(plain.status, 1);
    const RunResult json = RunTool({"check", "--json"});
    std::set<std::string> missing;
    for (const auto& record : miditest::ParseJsonLines(json.out)) {
        EXPECT_EQ(record.at("problem"), "missing");
        missing.insert(record.at("path"));
    }
    std::set<std::string> plainMissing;
    for (const auto& record : miditest::ParsePlain(plain.out))
        plainMissing.insert(record.at(2));
    EXPECT_EQ(missing.size(), names.size());
    EXPECT_EQ(plainMissing, missing);
}

// list and check end with 2 and the reason when their output cannot be written.
TEST_P(Midicatalogue, FailedWriteOfTheOutputIsReported)
{
    Fill();
    for (const char* szCommand : {"list", "check"}) {
        std::unique_ptr<std::FILE, FileCloser> full(std::fopen("/dev/full", "w"));
        ASSERT_TRUE(full);
        const RunResult r = RunTool({szCommand}, full.get());
        EXPECT_EQ(r.status, 2) << szCommand;
        EXPECT_EQ(r.err, "midicatalogue: cannot write the output: No space left on device\n") << szCommand;
    }
}

// A folder that cannot be opened is named on stderr and in the summary; the
// files found elsewhere are imported and the run ends with 2.
TEST_P(Midicatalogue, ImportNamesUnreadableFolders)
{
    miditest::WriteFile(dir.path() / "a.mid", miditest::BuildFile({miditest::Melody({60})}));
    miditest::UnreadableFolder locked(dir.path() / "locked");
    if (!locked.IsUnreadable())
        GTEST_SKIP() << "the folder can be opened all the same here";
    const RunResult r = RunTool({"import", dir.path().string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "midicatalogue: " + locked.Path() + ": Permission denied\n1 tune added.\n"
                     "0 files were already in the catalogue.\n0 files could not be read.\n"
                     "1 folder could not be opened:\n" + locked.Path() + " (Permission denied)\n");
}

// An import stopped by a database error says so as a failed write, with the
// tunes it added before (the batches committed so far).
TEST_P(Midicatalogue, ImportStoppedByTheDatabaseSaysWhatItAdded)
{
    for (int i = 0; i < 300; ++i) // more than one batch of 250
        miditest::WriteFile(dir.path() / (std::to_string(i) + ".mid"), miditest::BuildFile({miditest::Melody({60})}));
    // Inserts fail once 250 tunes are in: the second batch cannot be written.
    if (GetParam() == midi::test::Backend::SQLite) {
        db().Query("CREATE TRIGGER Full BEFORE INSERT ON Tune WHEN (SELECT COUNT(*) FROM Tune) >= 250 "
                   "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END");
    } else {
        db().Query("CREATE FUNCTION full_disk() RETURNS trigger AS $$ BEGIN IF (SELECT COUNT(*) FROM tune) >= 250 "
                   "THEN RAISE EXCEPTION 'the disk is full'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql");
        db().Query("CREATE TRIGGER full_disk BEFORE INSERT ON tune FOR EACH ROW EXECUTE FUNCTION full_disk()");
    }
    const RunResult r = RunTool({"import", dir.path().string()});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err.rfind("midicatalogue: the import stopped: the catalogue could not be written: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("the disk is full"), std::string::npos) << r.err;
    EXPECT_TRUE(r.err.ends_with("\nmidicatalogue: 250 tunes were added before the error.\n")) << r.err;
    EXPECT_EQ(db().Scalar("SELECT COUNT(*) FROM Tune"), "250");
}

// A new user: the first command makes the default data source and its
// catalogue, says so once, and works on it; other names are never made
// unasked.
TEST(MidicatalogueFirstUse, TheDefaultDataSourceIsMadeOnFirstUse)
{
    midi::test::TestCatalogue db;
    db.RemoveDataSource();
    RunResult r = RunTool({"list"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("midicatalogue: created data source midi on ", 0), 0u) << r.err;
    miditest::TempDir dir;
    miditest::WriteFile(dir.path() / "air.mid", miditest::BuildFile({miditest::Melody({60})}));
    r = RunTool({"import", dir.path().string()});
    EXPECT_EQ(r.err.rfind("1 tune added.", 0), 0u) << r.err;
    r = RunTool({"init"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(RunTool({"list"}).out, "1\tair\t\t\t\t" + (dir.path() / "air.mid").string() + "\n");

    r = RunTool({"--dsn", "other", "list"});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("midicatalogue --dsn other init"), std::string::npos) << r.err;
}

MIDI_INSTANTIATE_BACKENDS(Midicatalogue);

}  // namespace

namespace {

namespace fs = std::filesystem;
using miditest::ReadOnlyPlace;

std::set<std::string> FolderNames(const fs::path& folder)
{
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

TEST(ReadOnlyCatalogue, ToolsReadItAndRefuseToWriteIt)
{
    struct Case {
        const char* szName;
        ReadOnlyPlace::Kind kind;
        bool bWriterOpen; // a connection that may write holds the catalogue (its -wal and -shm) open
        const char* szWhy; // after "is read-only ("; the folder's name follows "its folder "
    };
    const std::vector<Case> cases = {
        {"read-only folder", ReadOnlyPlace::Kind::Folder, false, "its folder "},
        {"read-only folder, a writer open", ReadOnlyPlace::Kind::Folder, true, "its folder "},
        {"read-only file", ReadOnlyPlace::Kind::File, false, "the file cannot be written: Permission denied"},
        {"read-only file, a writer open", ReadOnlyPlace::Kind::File, true,
         "the file cannot be written: Permission denied"},
        {"read-only file system", ReadOnlyPlace::Kind::Mount, false, "it is on a read-only file system"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        midi::test::TestCatalogue db;
        miditest::TempDir dir;
        const std::string hit = (dir.path() / "hit.mid").string();
        miditest::WriteFile(hit, miditest::BuildFile({miditest::Melody({60, 63, 67})}));
        db.Exec("INSERT INTO Tune (TuneID, TuneTitle, FileName) VALUES (7, 'Seven', '" + hit + "')");
        if (c.bWriterOpen)
            db.Query("SELECT COUNT(*) FROM Tune");
        else
            db.Disconnect();
        const fs::path file = db.Folder() / "catalogue.db";
        std::string strWhy = c.szWhy;
        if (c.kind == ReadOnlyPlace::Kind::Folder)
            strWhy += db.Folder().string() + " cannot be written: Permission denied";
        const std::set<std::string> before = FolderNames(db.Folder());
        {
            ReadOnlyPlace place(file, c.kind);
            if (!place.IsReadOnly()) {
                // A read-only mount needs the right to mount; permissions hold everywhere.
                if (c.kind == ReadOnlyPlace::Kind::Mount) {
                    std::printf("read-only file system: passed over, this test may not mount here\n");
                    continue;
                }
                GTEST_SKIP() << "the catalogue can be written all the same here";
            }

            const RunResult list = RunTool({"list"});
            EXPECT_EQ(list.status, 0) << list.err;
            EXPECT_EQ(list.out, "7\tSeven\t\t\t\t" + hit + "\n");
            EXPECT_EQ(list.err, "");

            const RunResult check = RunTool({"check"});
            EXPECT_EQ(check.status, 0) << check.err;
            EXPECT_EQ(check.out + check.err, "");

            const RunResult search = RunSearch({"--catalogue", "--melody", "C Eb G"});
            EXPECT_EQ(search.status, 0) << search.err;
            EXPECT_EQ(search.out, "7\tSeven\t" + hit + "\n");

            const RunResult import = RunTool({"import", dir.path().string()});
            EXPECT_EQ(import.status, 3);
            EXPECT_EQ(import.err, "midicatalogue: the catalogue " + file.string() + " is read-only (" + strWhy + ")\n");

            // A catalogue with its tables has nothing to make.
            const RunResult init = RunTool({"init"});
            EXPECT_EQ(init.status, 0) << init.err;
            EXPECT_EQ(init.err, "");

            EXPECT_EQ(FolderNames(db.Folder()), before);
        }
        // Whoever may write it still can: nothing was left that refuses a writer.
        CDatabase::ResetConnectionPool();
        miditest::WriteFile(dir.path() / "new.mid", miditest::BuildFile({miditest::Melody({62})}));
        const RunResult import = RunTool({"import", dir.path().string()});
        EXPECT_EQ(import.status, 0) << import.err;
        EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM Tune"), "2");
        CDatabase::ResetConnectionPool();
    }
}

} // namespace

namespace {

std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A read-only catalogue whose -wal holds a change that was never copied into
// the file, and no -shm: it cannot be read without writing, and is not read
// as if the change were not there.
TEST(ReadOnlyCatalogue, UnfinishedChangesAreNotPassedOver)
{
    midi::test::TestCatalogue db;
    db.Exec("INSERT INTO Tune (TuneID, TuneTitle) VALUES (1, 'One')");
    db.Disconnect();
    const std::filesystem::path file = db.Folder() / "catalogue.db";
    const std::string wal = file.string() + "-wal";
    std::string strFile, strWal;
    {
        sqlite3* pDb = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &pDb), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(pDb, "PRAGMA wal_autocheckpoint = 0; INSERT INTO Tune (TuneID, TuneTitle) VALUES (2, 'Two')",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        strFile = ReadBytes(file); // as a writer that stopped here left them
        strWal = ReadBytes(wal);
        sqlite3_close(pDb);
    }
    miditest::WriteFile(file, miditest::Bytes(strFile.begin(), strFile.end()));
    miditest::WriteFile(wal, miditest::Bytes(strWal.begin(), strWal.end()));
    ASSERT_FALSE(std::filesystem::exists(file.string() + "-shm"));
    {
        miditest::ReadOnlyPlace place(file, miditest::ReadOnlyPlace::Kind::Folder);
        if (!place.IsReadOnly())
            GTEST_SKIP() << "the catalogue can be written all the same here";
        const RunResult list = RunTool({"list"});
        EXPECT_EQ(list.status, 3);
        EXPECT_EQ(list.err, "midicatalogue: the catalogue could not be read: " + file.string() +
                                " is read-only (its folder " + db.Folder().string() +
                                " cannot be written: Permission denied) and holds changes in " + wal +
                                " that were never finished: open it once where it can be written.\n");
    }
    CDatabase::ResetConnectionPool();
    EXPECT_EQ(RunTool({"list"}).out, "1\tOne\t\t\t\t\n2\tTwo\t\t\t\t\n");
}

} // namespace
