// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The import of folders into a throw-away catalogue, on SQLite and on
// PostgreSQL: titles from the first track's name, files already catalogued
// skipped, unreadable and non-MIDI files counted, Cancel keeping whole rows,
// identifiers taken in blocks from the counter.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "FolderImport.h"
#include "MidiFileInfo.h"
#include "MidiWriter.h"
#include "TableIDs.h"
#include "TestCatalogue.h"

using midi::test::CatalogueTest;
using midi::test::Schema;
using namespace miditest;

namespace {

// Files whose title the import must find, each with the title expected.
struct TitleCase {
    const char* szName;
    Bytes bytes;
    const char* szTitle;
};

std::vector<TitleCase> TitleCases()
{
    const auto notes = Melody({60, 62, 64});
    auto withName = [&](std::string_view name) {
        std::vector<Event> track{Meta(0, 0x03, name)};
        track.insert(track.end(), notes.begin(), notes.end());
        return BuildFile({track});
    };
    return {
        {"plain.mid", withName("  Greensleeves \t"), "Greensleeves"},
        {"utf8.mid", withName("Caf\xC3\xA9 M\xC3\xBCller"), "Caf\xC3\xA9 M\xC3\xBCller"},
        // Windows-1252: e acute, u umlaut, the euro sign and a right quote.
        {"latin1.mid", withName("Caf\xE9 M\xFCller \x80\x92"), "Caf\xC3\xA9 M\xC3\xBCller \xE2\x82\xAC\xE2\x80\x99"},
        {"Empty Name.MID", withName("   "), "Empty Name"},
        {"no-name.mid", BuildFile({notes}), "no-name"},
        // A text event (type 1) before the name is no name; the name comes
        // after a note and in running status.
        {"later.mid",
         BuildFile({{Meta(0, 0x01, "a comment"), NoteOn(0, 60), Raw(10, {62, 64}), Meta(0, 0x03, "Later"),
                     Meta(0, 0x03, "Second")}}),
         "Later"},
        // Only the first track counts.
        {"second-track.mid", BuildFile({notes, {Meta(0, 0x03, "Track Two")}}), "second-track"},
        {"long.mid", withName(std::string(300, 'x')), nullptr},  // cut to 255 characters
    };
}

class Import : public CatalogueTest {
protected:
    TempDir dir;
    std::string Path(const std::string& name) const { return (dir.path() / name).string(); }
    std::string Scalar(const std::string& sql) { return db().Scalar(sql).value_or("NULL"); }
    CImportSummary Run(CFolderImport::AfterFile afterFile = {}, std::size_t nBatch = 250)
    {
        CFolderImport import;
        import.m_nBatchSize = nBatch;
        return import.Import(CFolderImport::FindFiles({dir.path().string()}), afterFile);
    }
};

TEST_P(Import, TitlesComeFromTheFirstTracksNameOrTheFileName)
{
    const auto cases = TitleCases();
    for (const TitleCase& c : cases)
        WriteFile(dir.path() / c.szName, c.bytes);
    const CImportSummary summary = Run();
    EXPECT_EQ(summary.nAdded, static_cast<long>(cases.size()));
    EXPECT_EQ(summary.nUnreadable, 0);
    for (const TitleCase& c : cases) {
        const auto rows = db().Query("SELECT TuneTitle, Composer, Comments, GenreID, StyleID, AlbumID FROM Tune "
                                     "WHERE FileName = '" + Path(c.szName) + "'");
        ASSERT_EQ(rows.size(), 1u) << c.szName;
        const std::string expected = c.szTitle ? c.szTitle : std::string(255, 'x');
        EXPECT_EQ(rows[0][0].value_or("NULL"), expected) << c.szName;
        EXPECT_EQ(rows[0][1], std::nullopt);
        EXPECT_EQ(rows[0][2], std::nullopt);
        EXPECT_EQ(rows[0][3], "0");
        EXPECT_EQ(rows[0][4], "0");
    }
    EXPECT_EQ(Scalar("SELECT COUNT(DISTINCT TuneID) FROM Tune"), std::to_string(cases.size()));
    EXPECT_EQ(Scalar("SELECT MIN(TuneID) FROM Tune"), "1");
    EXPECT_EQ(Scalar("SELECT LastID FROM TableIDs WHERE Tablename = 'Tune'"), std::to_string(cases.size()));
}

TEST_P(Import, SkipsCataloguedFilesAndCountsTheUnreadable)
{
    const Bytes song = BuildFile({Melody({60, 62})});
    std::filesystem::create_directory(dir.path() / "sub");
    for (const char* name : {"a.mid", "b.mid", "c.mid", "sub/d.mid"})
        WriteFile(dir.path() / name, song);
    WriteFile(dir.path() / "text.mid", Bytes{'h', 'e', 'l', 'l', 'o'});
    WriteFile(dir.path() / "short.mid", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6});
    WriteFile(dir.path() / "locked.mid", song);
    ::chmod(Path("locked.mid").c_str(), 0);
    const bool bCanLock = ::access(Path("locked.mid").c_str(), R_OK) != 0;  // not as root
    WriteFile(dir.path() / "notes.txt", song);
    WriteFile(dir.path() / "caf\xE9.mid", song);  // a name that is not UTF-8: no catalogue can hold it
    // b.mid is in the catalogue already, under a counter at 41.
    db().Exec("INSERT INTO Tune (TuneID, TuneTitle, FileName) VALUES (41, 'Mine', '" + Path("b.mid") + "');\n"
              "INSERT INTO TableIDs (Tablename, LastID) VALUES ('Tune', 41)");

    const CImportSummary first = Run();
    EXPECT_EQ(first.nAdded, bCanLock ? 3 : 4);
    EXPECT_EQ(first.nAlready, 1);
    EXPECT_EQ(first.nUnreadable, bCanLock ? 4 : 3);
    ASSERT_EQ(first.unreadable.size(), static_cast<std::size_t>(first.nUnreadable));
    for (const std::string& line : first.unreadable)
        EXPECT_TRUE(line.starts_with(Path("text.mid")) || line.starts_with(Path("short.mid"))
                    || line.starts_with(Path("locked.mid")) || line.starts_with(Path("caf\xE9.mid")))
            << line;
    EXPECT_EQ(Scalar("SELECT TuneTitle FROM Tune WHERE TuneID = 41"), "Mine");
    EXPECT_EQ(Scalar("SELECT MIN(TuneID) FROM Tune WHERE TuneID <> 41"), "42");
    EXPECT_NE(first.Text().find(Path("text.mid")), std::string::npos);

    const CImportSummary second = Run();
    EXPECT_EQ(second.nAdded, 0);
    EXPECT_EQ(second.nAlready, first.nAdded + 1);
    EXPECT_EQ(second.nUnreadable, first.nUnreadable);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Tune"), std::to_string(first.nAdded + 1));
    ::chmod(Path("locked.mid").c_str(), 0600);
}

// A large import brings the planner's statistics up to date as the table
// grows, where the engine keeps them (on PostgreSQL the look-ups by file
// name read the whole table without): after 1,200 tunes they know of a
// thousand rows or more. SQLite keeps no statistics: the catalogue gets no
// table of them.
TEST_P(Import, ALargeImportKeepsTheStatisticsOfTheTable)
{
    const Bytes song = BuildFile({Melody({60, 62})});
    for (int i = 0; i < 1200; ++i)
        WriteFile(dir.path() / ("t" + std::to_string(i) + ".mid"), song);
    EXPECT_EQ(Run().nAdded, 1200);
    if (GetParam() == midi::test::Backend::SQLite)
        EXPECT_EQ(Scalar("SELECT count(*) FROM sqlite_master WHERE name LIKE 'sqlite_stat%'"), "0");
    else
        EXPECT_GE(std::stod(Scalar("SELECT reltuples FROM pg_class WHERE relname = 'tune'")), 1000.0);
}

TEST_P(Import, CancelKeepsTheFilesHandledSoFarAsWholeRows)
{
    const Bytes song = BuildFile({{Meta(0, 0x03, "Song")}});
    for (int i = 0; i < 30; ++i)
        WriteFile(dir.path() / ("s" + std::to_string(i) + ".mid"), song);
    // Batches of 4: the cancel comes in the middle of the third.
    const CImportSummary summary = Run([](std::size_t nDone, std::size_t) { return nDone == 10; }, 4);
    EXPECT_TRUE(summary.bCancelled);
    EXPECT_EQ(summary.nAdded, 10);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Tune WHERE TuneTitle = 'Song' AND FileName IS NOT NULL "
                     "AND GenreID = 0 AND StyleID = 0"),
              "10");
    EXPECT_EQ(Scalar("SELECT MAX(TuneID) FROM Tune"), "10");
    EXPECT_EQ(Run().nAdded, 20);
}

TEST_P(Import, IdentifierBlocksFollowOtherIssues)
{
    CTableIDs ids;
    EXPECT_EQ(ids.GetNextIDs("Tune", 5), 1);
    EXPECT_EQ(ids.m_LastID, 5);
    EXPECT_EQ(ids.GetNextID("Tune"), 6);
    EXPECT_EQ(ids.GetNextIDs("Tune", 100), 7);
    EXPECT_EQ(Scalar("SELECT LastID FROM TableIDs WHERE Tablename = 'Tune'"), "106");
}

MIDI_INSTANTIATE_BACKENDS(Import);

// Files are looked up by name: the index on FileName is in a new catalogue,
// and an older catalogue without it gets it with its first import.
class ImportIndex : public Import {
protected:
    Schema GetSchema() const override { return m_schema; }
    Schema m_schema = Schema::Legacy;
    bool HasFileNameIndex()
    {
        return Scalar(GetParam() == midi::test::Backend::SQLite
                          ? "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = 'Tune' AND "
                            "sql LIKE '%FileName%'"
                          : "SELECT count(*) FROM pg_indexes WHERE tablename = 'tune' AND indexdef LIKE "
                            "'%filename%'") != "0";
    }
};

TEST_P(ImportIndex, AnOlderCatalogueGetsTheFileNameIndex)
{
    EXPECT_FALSE(HasFileNameIndex());
    WriteFile(dir.path() / "a.mid", BuildFile({Melody({60, 62})}));
    EXPECT_EQ(Run().nAdded, 1);
    EXPECT_TRUE(HasFileNameIndex());
    EXPECT_EQ(Run().nAlready, 1); // made once
}

class ImportIndexNew : public ImportIndex {
protected:
    Schema GetSchema() const override { return Schema::Current; }
};

TEST_P(ImportIndexNew, ANewCatalogueHasTheFileNameIndex)
{
    EXPECT_TRUE(HasFileNameIndex());
}

MIDI_INSTANTIATE_BACKENDS(ImportIndex);
MIDI_INSTANTIATE_BACKENDS(ImportIndexNew);

}  // namespace
