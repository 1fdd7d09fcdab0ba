// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// A catalogue this user may only read (an SQLite file in write-ahead-log mode
// in a folder that cannot be written, or a file that cannot be written), with
// or without a program that may write it holding it open: midicatalogue list
// and check and midisearch --catalogue read it; import is refused with one
// plain line; nothing is left beside the file, so that whoever may write it
// still can afterwards.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CatalogueSearch.h"
#include "CatalogueTool.h"
#include "Database.h"
#include "MidiWriter.h"
#include "Options.h"
#include "ReadOnlyPlace.h"
#include "TestCatalogue.h"

namespace {

namespace fs = std::filesystem;
using miditest::ReadOnlyPlace;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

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

RunResult RunCatalogue(std::vector<std::string> args)
{
    args.insert(args.begin(), "midicatalogue");
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    FilePtr out(std::tmpfile()), err(std::tmpfile());
    const int status = RunCatalogueTool(static_cast<int>(argv.size()), argv.data(), out.get(), err.get());
    return {status, ReadAll(out.get()), ReadAll(err.get())};
}

RunResult RunSearch(std::vector<const char*> args)
{
    args.insert(args.begin(), "midisearch");
    const CSearchOptions options = ParseOptions(static_cast<int>(args.size()), args.data());
    FilePtr out(std::tmpfile()), err(std::tmpfile());
    const int status = RunCatalogueSearch(options, out.get(), err.get());
    return {status, ReadAll(out.get()), ReadAll(err.get())};
}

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
            if (!place.IsReadOnly())
                GTEST_SKIP() << "the catalogue can be written all the same here";

            const RunResult list = RunCatalogue({"list"});
            EXPECT_EQ(list.status, 0) << list.err;
            EXPECT_EQ(list.out, "7\tSeven\t\t\t\t" + hit + "\n");
            EXPECT_EQ(list.err, "");

            const RunResult check = RunCatalogue({"check"});
            EXPECT_EQ(check.status, 0) << check.err;
            EXPECT_EQ(check.out + check.err, "");

            const RunResult search = RunSearch({"--catalogue", "--melody", "C Eb G"});
            EXPECT_EQ(search.status, 0) << search.err;
            EXPECT_EQ(search.out, "7\tSeven\t" + hit + "\n");

            const RunResult import = RunCatalogue({"import", dir.path().string()});
            EXPECT_EQ(import.status, 3);
            EXPECT_EQ(import.err, "midicatalogue: the catalogue " + file.string() + " is read-only (" + strWhy + ")\n");

            // A catalogue with its tables has nothing to make.
            const RunResult init = RunCatalogue({"init"});
            EXPECT_EQ(init.status, 0) << init.err;
            EXPECT_EQ(init.err, "");

            EXPECT_EQ(FolderNames(db.Folder()), before);
        }
        // Whoever may write it still can: nothing was left that refuses a writer.
        CDatabase::ResetConnectionPool();
        miditest::WriteFile(dir.path() / "new.mid", miditest::BuildFile({miditest::Melody({62})}));
        const RunResult import = RunCatalogue({"import", dir.path().string()});
        EXPECT_EQ(import.status, 0) << import.err;
        EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM Tune"), "2");
        CDatabase::ResetConnectionPool();
    }
}

} // namespace
