// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The search runs without widgets: a temporary SQLite catalogue whose tunes
// name MIDI files written by the test, and a fake host standing in for the
// Search Melody dialog.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeSearchHost.h"
#include "MelodySearch.h"
#include "MidiWriter.h"
#include "SearchFlags.h"
#include "TestCatalogue.h"
#include <ostream>

using namespace searchtest;
using miditest::BuildFile;
using miditest::Melody;
using miditest::TempDir;
using miditest::WriteFile;

namespace {

class SearchRunTest : public ::testing::Test {
protected:
    // Writes a one-track file playing keys and returns its path.
    std::string Midi(const std::string& name, std::initializer_list<int> keys)
    {
        const std::string path = dir / name;
        WriteFile(path, BuildFile({Melody(keys)}));
        return path;
    }

    TempDir dir;
    FakeSearchHost host;
    std::vector<long> tuneIDs;
    std::vector<std::string> foundFiles;
    std::string melodyText = "C D E ";
    CMelodySearch search{&tuneIDs, &melodyText, false, &foundFiles, &host};
};

class CatalogueRunTest : public SearchRunTest {
protected:
    void SetUp() override { search.m_strMelodyCode = "cde"; }

    // fileName "NULL" stores a NULL file name.
    void AddTune(long id, const std::string& fileName)
    {
        const std::string value = fileName == "NULL" ? "NULL" : "'" + fileName + "'";
        db.Exec("INSERT INTO Tune (TuneID, TuneTitle, FileName) VALUES (" + std::to_string(id) + ", 'T" +
                std::to_string(id) + "', " + value + ")");
    }

    midi::test::TestCatalogue db;
};

// The catalogue's records packed into blocks of text: many more than one
// block holds, titles empty or of 255 two-byte characters, each comes back
// whole and in order.
TEST(CatalogueFilesTest, RecordsOverManyBlocksComeBackWhole)
{
    auto title = [](std::size_t i) {
        std::string s;
        for (std::size_t k = 0; k < i % 256; ++k)
            s += k % 2 ? "\xC3\xA4" : "t";
        return s;
    };
    auto fileName = [](std::size_t i) { return "/music/" + std::string(i % 240, 'f') + std::to_string(i) + ".mid"; };
    CCatalogueFiles files;
    const std::size_t n = 12000; // some 4 MiB of text
    for (std::size_t i = 0; i < n; ++i)
        files.Add(static_cast<long>(n - i), title(i), fileName(i));
    ASSERT_EQ(files.size(), n);
    for (std::size_t i = 0; i < n; ++i) {
        ASSERT_EQ(files.TuneID(i), static_cast<long>(n - i)) << i;
        ASSERT_EQ(files.Title(i), title(i)) << i;
        ASSERT_EQ(files.FileName(i), fileName(i)) << i;
    }
}

TEST_F(CatalogueRunTest, HitsInRecordOrderDuplicatesKeptRecordsWithoutFileTakeNoStep)
{
    const std::string hit1 = Midi("a.mid", {60, 62, 64, 65});
    const std::string miss = Midi("b.mid", {67, 69, 71});
    const std::string hit2 = Midi("c.mid", {64, 60, 62, 64});
    AddTune(5, hit1);
    AddTune(3, "NULL");
    AddTune(7, miss);
    AddTune(2, hit2);
    AddTune(9, hit1);
    AddTune(4, "");
    g_bSearchCancelled = 1;

    search.SearchCatalogue();

    EXPECT_EQ(tuneIDs, (std::vector<long>{5, 2, 9}));
    EXPECT_EQ(search.m_nTuneID, 9);
    EXPECT_EQ(g_bSearchCancelled, 0);
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_EQ(host.nStripsCreated, 1);
    // Six records announced, four files read: four steps of a sixth each.
    ASSERT_EQ(host.pStrip->positions.size(), 4u);
    EXPECT_EQ(host.pStrip->positions.back(), static_cast<int>(4 * (2147483647.0 / 6)));
    EXPECT_TRUE(foundFiles.empty());
}

// Each hit's position is recorded beside it, read with the options of the run.
TEST_F(CatalogueRunTest, PositionsBesideTheHits)
{
    AddTune(5, Midi("a.mid", {60, 62, 64, 65}));
    AddTune(7, Midi("b.mid", {60, 60, 64}));
    AddTune(2, Midi("c.mid", {64, 71, 72, 74, 76}));
    std::vector<std::optional<CMelodyPosition>> positions;
    search.m_pPositions = &positions;
    host.bEveryKey = true;

    search.SearchCatalogue();

    ASSERT_EQ(tuneIDs, (std::vector<long>{5, 2}));
    ASSERT_EQ(positions.size(), 2u);
    ASSERT_TRUE(positions[0] && positions[1]);
    EXPECT_EQ(FormatPosition(*positions[0]), "1\t1\t1:1\t0.000");
    // c d e a semitone higher, from the second note on.
    EXPECT_EQ(FormatPosition(*positions[1]), "1\t1\t1:3\t1.000");
}

TEST_F(CatalogueRunTest, MissingFileShowsItsMessageAndTheRunGoesOn)
{
    const std::string missing = dir / "gone.mid";
    AddTune(1, missing);
    AddTune(2, Midi("a.mid", {60, 62, 64}));

    search.SearchCatalogue();

    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, missing + " was not found.");
    EXPECT_EQ(tuneIDs, (std::vector<long>{2}));
    EXPECT_EQ(host.pStrip->positions.size(), 1u); // the last step does not move the bar
}

TEST_F(CatalogueRunTest, CancelStopsAfterTheFileAtWhoseCheckItIsNoticed)
{
    const std::string hit = Midi("a.mid", {60, 62, 64});
    for (long id = 1; id <= 10; ++id)
        AddTune(id, hit);
    host.pStrip->nCancelAfter = 3;

    search.SearchCatalogue();

    EXPECT_EQ(tuneIDs, (std::vector<long>{1, 2, 3}));
    EXPECT_EQ(g_bSearchCancelled, 1);
}

TEST_F(CatalogueRunTest, EmptyTableReadsNothing)
{
    g_bSearchCancelled = 1;
    search.SearchCatalogue();
    EXPECT_TRUE(tuneIDs.empty());
    EXPECT_TRUE(host.pStrip->positions.empty());
    EXPECT_EQ(g_bSearchCancelled, 0);
}

TEST_F(CatalogueRunTest, TuneTableThatCannotBeOpenedGivesTheDatabaseBoxAndNoHits)
{
    AddTune(1, Midi("a.mid", {60, 62, 64}));
    db.RemoveDataSource();
    g_bSearchCancelled = 1;

    search.SearchCatalogue();

    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].caption, "MIDI");
    EXPECT_EQ(host.boxes[0].style, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_FALSE(host.boxes[0].text.empty());
    EXPECT_TRUE(tuneIDs.empty());
    EXPECT_EQ(host.nStripsCreated, 0);
    EXPECT_EQ(g_bSearchCancelled, 0);
    db.RestoreDataSource();
}

TEST_F(CatalogueRunTest, OptionsAreReadAfreshForEveryFile)
{
    // "d e F#" holds the melody only raised by two semitones; the chord file
    // holds it only when its harmony is left in.
    const std::string raised = Midi("raised.mid", {62, 64, 66});
    for (long id = 1; id <= 3; ++id)
        AddTune(id, raised);
    host.pStrip->onStep = [this](int nMoves) {
        if (nMoves == 1)
            host.bEveryKey = true;
    };

    search.SearchCatalogue();

    EXPECT_EQ(tuneIDs, (std::vector<long>{2, 3}));
}

TEST_F(CatalogueRunTest, HarmonyOptionReachesTheReader)
{
    // E and C struck together, then D, then E: "ecde" with the harmony note,
    // "ede" without the lower note of the pair; only the latter holds "ed".
    using namespace miditest;
    const std::string path = dir / "chord.mid";
    WriteFile(path, BuildFile({{NoteOn(0, 64), NoteOn(0, 60), NoteOff(96, 60), NoteOff(0, 64), NoteOn(0, 62),
                                NoteOff(96, 62), NoteOn(0, 64), NoteOff(96, 64)}}));
    AddTune(1, path);
    search.m_strMelodyCode = "ed";

    host.bIgnoreHarmony = false;
    search.SearchCatalogue();
    EXPECT_TRUE(tuneIDs.empty());

    host.bIgnoreHarmony = true;
    search.SearchCatalogue();
    EXPECT_EQ(tuneIDs, (std::vector<long>{1}));
}

// The directory run after each way the Search Directory dialog can end.
struct DirectoryCase {
    const char* name;
    int nResult;
    unsigned char bAborted;
    bool bSearched;
};

// Test names show the case name rather than the bytes of the case.
void PrintTo(const DirectoryCase& c, std::ostream* os)
{
    *os << c.name;
}

class DirectoryRunTest : public SearchRunTest, public ::testing::WithParamInterface<DirectoryCase> {};

TEST_P(DirectoryRunTest, SearchesOnlyAfterACompletedWalk)
{
    const DirectoryCase& c = GetParam();
    const std::string hitA = Midi("a.mid", {60, 62, 64});
    const std::string miss = Midi("b.mid", {60, 60, 60});
    const std::string hitC = Midi("c.mid", {50, 48, 50, 52});
    const std::vector<std::string> walked{hitC, miss, hitA, hitC};
    std::vector<std::optional<CMelodyPosition>> positions;
    search.m_pPositions = &positions;
    search.m_bDirectory = true;
    search.m_strMelodyCode = "cde";
    g_bSearchCancelled = 1;
    host.runDirectoryDialog = [&](std::vector<std::string>& handed) {
        g_bSearchAborted = c.bAborted;
        if (c.nResult == IDCANCEL && !c.bAborted)
            handed = walked;
        return c.nResult;
    };

    search.SearchDirectories();

    EXPECT_EQ(host.nDirectoryDialogs, 1);
    EXPECT_EQ(host.pDialogList, &search.m_arrFiles);
    if (c.bSearched) {
        EXPECT_EQ(search.m_arrFiles, walked);
        EXPECT_EQ(foundFiles, (std::vector<std::string>{hitC, hitA, hitC}));
        ASSERT_EQ(positions.size(), 3u);
        EXPECT_EQ(positions[0]->nIndex, 1u);
        EXPECT_EQ(positions[1]->nIndex, 0u);
        EXPECT_EQ(host.nStripsCreated, 1);
        EXPECT_EQ(host.pStrip->positions.size(), 3u);
        EXPECT_EQ(g_bSearchCancelled, 0);
        EXPECT_EQ(search.m_strMelodyCode, "cde");
    } else {
        EXPECT_TRUE(foundFiles.empty());
        EXPECT_EQ(host.nStripsCreated, 0);
        EXPECT_EQ(g_bSearchCancelled, 1);
        // An abandoned dialog empties the melody; its OK command leaves it.
        EXPECT_EQ(search.m_strMelodyCode, c.bAborted && c.nResult == IDCANCEL ? "" : "cde");
        EXPECT_EQ(melodyText, c.bAborted && c.nResult == IDCANCEL ? "" : "C D E ");
    }
}

INSTANTIATE_TEST_SUITE_P(Dialog, DirectoryRunTest,
                         ::testing::Values(DirectoryCase{"Completed", IDCANCEL, 0, true},
                                           DirectoryCase{"Abandoned", IDCANCEL, 1, false},
                                           DirectoryCase{"OkCommand", IDOK, 0, false},
                                           DirectoryCase{"OkCommandAfterAbandon", IDOK, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SearchRunTest, DirectoryRunCancelKeepsHitsSoFarAndSetsTheFlag)
{
    const std::string hit = Midi("a.mid", {60, 62, 64});
    search.m_bDirectory = true;
    search.m_strMelodyCode = "cde";
    host.runDirectoryDialog = [&](std::vector<std::string>& handed) {
        g_bSearchAborted = 0;
        handed.assign(6, hit);
        return IDCANCEL;
    };
    host.pStrip->nCancelAfter = 2;

    search.SearchDirectories();

    EXPECT_EQ(foundFiles.size(), 2u);
    EXPECT_EQ(g_bSearchCancelled, 1);
}

} // namespace
