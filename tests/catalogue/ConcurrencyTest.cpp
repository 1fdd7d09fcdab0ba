// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Several programs saving into one catalogue at the same moment, each in a
// process of its own, on SQLite and on PostgreSQL: every save gets an
// identifier of its own, the counter keeps one row and ends at the largest
// identifier issued.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "MidiWriter.h"
#include "StartTogether.h"
#include "TestCatalogue.h"

using midi::test::CatalogueTest;

namespace {

class Concurrency : public CatalogueTest {
protected:
    // Runs nWriters writers of nSaves saves each, all started together; each
    // must succeed.
    void RunWriters(const char* szMode, int nWriters, int nSaves)
    {
        std::vector<std::vector<std::string>> commands;
        for (int i = 0; i < nWriters; ++i)
            commands.push_back({MIDI_CATALOGUE_WRITER, szMode, std::to_string(nSaves), "w" + std::to_string(i)});
        const miditest::TogetherResult result = miditest::RunTogether(commands);
        for (size_t i = 0; i < result.children.size(); ++i)
            EXPECT_EQ(result.children[i].nExitCode, 0) << "writer " << i;
    }
    std::string Scalar(const std::string& sql) { return db().Scalar(sql).value_or("NULL"); }
};

TEST_P(Concurrency, TunesSavedAtOnceGetIdentifiersOfTheirOwn)
{
    constexpr int kWriters = 4;
    constexpr int kSaves = 200;
    RunWriters("tunes", kWriters, kSaves);
    const std::string total = std::to_string(kWriters * kSaves);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Tune"), total);
    EXPECT_EQ(Scalar("SELECT COUNT(DISTINCT TuneID) FROM Tune"), total);
    EXPECT_EQ(Scalar("SELECT COUNT(DISTINCT TuneTitle) FROM Tune"), total);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TableIDs"), "1");
    EXPECT_EQ(Scalar("SELECT LastID FROM TableIDs WHERE Tablename = 'Tune'"), total);
    EXPECT_EQ(Scalar("SELECT MAX(TuneID) FROM Tune"), total);
}

TEST_P(Concurrency, GenresAddedAtOnceGetIdentifiersOfTheirOwn)
{
    constexpr int kSaves = 200;
    RunWriters("genres", 2, kSaves);
    const std::string total = std::to_string(2 * kSaves);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Genre"), total);
    EXPECT_EQ(Scalar("SELECT COUNT(DISTINCT GenreID) FROM Genre"), total);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TableIDs"), "1");
    EXPECT_EQ(Scalar("SELECT LastID FROM TableIDs WHERE Tablename = 'Genre'"), total);
    EXPECT_EQ(Scalar("SELECT MAX(GenreID) FROM Genre"), total);
}

// Two imports at once over folders that share files, with a writer saving
// tunes one at a time beside them: every file is added once, and no
// identifier is issued twice, whether it comes in a block or alone.
TEST_P(Concurrency, ImportsAtOnceAddEachFileOnceWithIdentifiersOfTheirOwn)
{
    miditest::TempDir dir;
    const miditest::Bytes song = miditest::BuildFile({miditest::Melody({60, 62})});
    constexpr int kFiles = 300;
    for (const char* sub : {"one", "two", "both"}) {
        std::filesystem::create_directory(dir.path() / sub);
        for (int i = 0; i < kFiles; ++i)
            miditest::WriteFile(dir.path() / sub / ("f" + std::to_string(i) + ".mid"), song);
    }
    const std::string one = (dir.path() / "one").string();
    const std::string two = (dir.path() / "two").string();
    const std::string both = (dir.path() / "both").string();
    const miditest::TogetherResult result = miditest::RunTogether({
        {MIDI_CATALOGUE_IMPORTER, "7", one, both},
        {MIDI_CATALOGUE_IMPORTER, "11", two, both},
        {MIDI_CATALOGUE_WRITER, "tunes", "100", "w"},
    });
    for (size_t i = 0; i < result.children.size(); ++i)
        EXPECT_EQ(result.children[i].nExitCode, 0) << "child " << i;
    const std::string total = std::to_string(3 * kFiles + 100);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Tune"), total);
    EXPECT_EQ(Scalar("SELECT COUNT(DISTINCT TuneID) FROM Tune"), total);
    EXPECT_EQ(Scalar("SELECT COUNT(DISTINCT FileName) FROM Tune"), total);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TableIDs"), "1");
    EXPECT_EQ(Scalar("SELECT LastID FROM TableIDs WHERE Tablename = 'Tune'"), total);
    // What the two imports say they added is what they added.
    long nAdded = 0;
    for (size_t i = 0; i < 2; ++i) {
        long nA = 0, nB = 0;
        ASSERT_EQ(std::sscanf(result.children[i].strOut.c_str(), "added %ld already %ld", &nA, &nB), 2)
            << result.children[i].strOut;
        EXPECT_EQ(nA + nB, 2 * kFiles);
        nAdded += nA;
    }
    EXPECT_EQ(nAdded, 3 * kFiles);
}

MIDI_INSTANTIATE_BACKENDS(Concurrency);

}  // namespace
