// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// midisearch --catalogue over a temporary catalogue: the lines it prints, its
// exit status and the data source names it refuses.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "CatalogueSearch.h"
#include "MidiWriter.h"
#include "Options.h"
#include "TestCatalogue.h"

namespace {

// Runs the catalogue search inside the test process by calling its option parser and search
// function directly, then compares the exact text and status they give back. A search test first
// writes small MIDI files and inserts rows that point to them, and only then calls RunCli, which
// collects the result in an Output. The rows and files must still exist while RunCli works, so
// each such test keeps its catalogue and directory as locals. Across the tests, status 0 means
// hits, 1 none, 2 refused input or an unreadable tune, and 3 a data source that could not be used.
struct Output {
    int nStatus;
    std::string out;
    std::string err;
};

// Takes over the stream and closes it, so each stream can be read only once.
std::string ReadAll(std::FILE* f)
{
    // The search leaves the position at the end of its output; C also requires a reposition
    // between writing and reading the same stream.
    std::rewind(f);
    std::string s;
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        s.append(buf, n);
    // The text was appended by length, so NUL bytes in it survive, which the -0 test relies on.
    std::fclose(f);
    return s;
}

// Leaves out the program name, which is put in front as argv[0]. A CUsageError from ParseOptions
// is not caught here, so every status a test sees comes from RunCatalogueSearch.
Output RunCli(std::vector<const char*> args)
{
    args.insert(args.begin(), "midisearch");
    const CSearchOptions options = ParseOptions(static_cast<int>(args.size()), args.data());
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const int nStatus = RunCatalogueSearch(options, out, err);
    return {nStatus, ReadAll(out), ReadAll(err)};
}

TEST(CatalogueSearchCli, PrintsHitsInRecordOrderWithTitleAndFile)
{
    midi::test::TestCatalogue db;
    miditest::TempDir dir;
    const std::string hit = dir / "hit.mid";
    const std::string raised = dir / "raised.mid";
    miditest::WriteFile(hit, miditest::BuildFile({miditest::Melody({60, 63, 67})}));
    // The same steps as the first file, +3 and +4 semitones, but two semitones higher: it matches
    // C Eb G only with --every-key.
    miditest::WriteFile(raised, miditest::BuildFile({miditest::Melody({62, 65, 69})}));
    // The IDs go in as 7, 3, 5, so an output sorted by TuneID would fail the comparisons below.
    db.Exec("INSERT INTO Tune (TuneID, TuneTitle, FileName) VALUES (7, 'Seven', '" + hit + "')");
    db.Exec("INSERT INTO Tune (TuneID, TuneTitle, FileName) VALUES (3, 'Three', '" + raised + "')");
    db.Exec("INSERT INTO Tune (TuneID, TuneTitle, FileName) VALUES (5, 'Five', '" + hit + "')");

    Output r = RunCli({"--catalogue", "--melody", "C Eb g"});
    EXPECT_EQ(r.nStatus, 0);
    EXPECT_EQ(r.out, "7\tSeven\t" + hit + "\n5\tFive\t" + hit + "\n");

    r = RunCli({"--catalogue", "--every-key", "--dsn", "midi", "--melody", "C Eb g"});
    EXPECT_EQ(r.out, "7\tSeven\t" + hit + "\n3\tThree\t" + raised + "\n5\tFive\t" + hit + "\n");

    r = RunCli({"--catalogue", "--melody", "B B B"});
    EXPECT_EQ(r.nStatus, 1);
    EXPECT_EQ(r.out, "");

    r = RunCli({"--catalogue", "--melody", "C H"});
    EXPECT_EQ(r.nStatus, 2);
    EXPECT_EQ(r.err, "midisearch: Invalid Note\n");

    // A well-formed name that leads to no source gives 3, unlike a malformed name, which gives 2.
    // Only the prefix of the message is checked.
    r = RunCli({"--catalogue", "--dsn", "nosuchsource", "--melody", "C"});
    EXPECT_EQ(r.nStatus, 3);
    EXPECT_NE(r.err.find("midisearch: "), std::string::npos);
}

TEST(CatalogueSearchCli, WrongNotesRankTheHitsAfterTheirNumber)
{
    midi::test::TestCatalogue db;
    miditest::TempDir dir;
    const std::string exact = dir / "exact.mid";
    const std::string replaced = dir / "replaced.mid";
    miditest::WriteFile(exact, miditest::BuildFile({miditest::Melody({60, 62, 64, 65})}));
    // 63 stands where the melody C D E F has 64, so this file is one wrong note away.
    miditest::WriteFile(replaced, miditest::BuildFile({miditest::Melody({60, 62, 63, 65})}));
    db.Exec("INSERT INTO Tune (TuneID, TuneTitle, FileName) VALUES (7, 'Seven', '" + replaced + "')");
    db.Exec("INSERT INTO Tune (TuneID, TuneTitle, FileName) VALUES (3, 'Three', '" + exact + "')");
    db.Exec("INSERT INTO Tune (TuneID, TuneTitle, FileName) VALUES (5, 'Five', '" + replaced + "')");

    Output r = RunCli({"--catalogue", "--wrong-notes", "1", "--melody", "C D E F"});
    EXPECT_EQ(r.nStatus, 0);
    // Distance comes first: tune 3 leads with 0 although inserted second. Tunes 7 and 5 tie at 1
    // and keep their insertion order.
    EXPECT_EQ(r.out, "0\t3\tThree\t" + exact + "\n1\t7\tSeven\t" + replaced + "\n1\t5\tFive\t" + replaced + "\n");

    // One wrong note in four was accepted above; two in four are refused before anything is
    // printed.
    r = RunCli({"--catalogue", "--wrong-notes", "2", "--melody", "C D E F"});
    EXPECT_EQ(r.nStatus, 2);
    EXPECT_EQ(r.err, "midisearch: Too many wrong notes for a melody of 4 notes\n");
    EXPECT_EQ(r.out, "");
}

// --where puts the position of the melody's first note after the file name.
TEST(CatalogueSearchCli, WhereAddsThePositionAfterTheFileName)
{
    midi::test::TestCatalogue db;
    miditest::TempDir dir;
    const std::string late = dir / "late.mid";
    const std::string raised = dir / "raised.mid";
    miditest::WriteFile(late, miditest::BuildFile({miditest::Melody({55, 60, 63, 67})})); // on beat 2
    miditest::WriteFile(raised, miditest::BuildFile({miditest::Melody({62, 65, 69})}));
    db.Exec("INSERT INTO Tune (TuneID, TuneTitle, FileName) VALUES (7, 'Seven', '" + late + "')");
    db.Exec("INSERT INTO Tune (TuneID, TuneTitle, FileName) VALUES (3, 'Three', '" + raised + "')");

    Output r = RunCli({"--catalogue", "--where", "--every-key", "--melody", "C Eb g"});
    EXPECT_EQ(r.nStatus, 0);
    // After the file name come track, channel, bar:beat and seconds. The melody starts on the
    // second note of the first file, hence 1:2 and 0.500.
    EXPECT_EQ(r.out, "7\tSeven\t" + late + "\t1\t1\t1:2\t0.500\n3\tThree\t" + raised + "\t1\t1\t1:1\t0.000\n");

    // The file ends after one G, so the second g of the melody has no partner and counts as the
    // one wrong note. The position still refers to the C.
    r = RunCli({"--catalogue", "--where", "--wrong-notes", "1", "--melody", "C Eb g g"});
    EXPECT_EQ(r.out, "1\t7\tSeven\t" + late + "\t1\t1\t1:2\t0.500\n");

    r = RunCli({"--catalogue", "--melody", "C Eb g"}); // without --where, as ever
    EXPECT_EQ(r.out, "7\tSeven\t" + late + "\n");
}

// The hits as JSON Lines and as NUL-ended fields; a title with a tab and an
// escape is quoted in the plain lines.
TEST(CatalogueSearchCli, HitsInEveryOutputForm)
{
    midi::test::TestCatalogue db;
    miditest::TempDir dir;
    const std::string late = dir / "late.mid";
    miditest::WriteFile(late, miditest::BuildFile({miditest::Melody({55, 60, 63, 67})})); // on beat 2
    // SQLite-style char() calls build the control characters within the statement: 9 is a tab, 27
    // an escape.
    db.Exec("INSERT INTO Tune (TuneID, TuneTitle, FileName) VALUES (7, 'Se' || char(9) || 'ven' || char(27), '" + late
            + "')");

    Output r = RunCli({"--catalogue", "--where", "--wrong-notes", "1", "--melody", "C Eb g g"});
    EXPECT_EQ(r.out, "1\t7\t\"Se\\tven\\033\"\t" + late + "\t1\t1\t1:2\t0.500\n");
    r = RunCli({"--json", "--catalogue", "--where", "--wrong-notes", "1", "--melody", "C Eb g g"});
    EXPECT_EQ(r.out, "{\"distance\":1,\"tune_id\":7,\"title\":\"Se\\tven\\u001b\",\"path\":\"" + late
                         + "\",\"track\":1,\"channel\":1,\"bar\":1,\"beat\":2,\"seconds\":0.500}\n");
    r = RunCli({"-0", "--catalogue", "--melody", "C Eb g"});
    // The length 10 is needed because the literal holds NULs: 7, NUL, the eight bytes from S to
    // the escape less one, and the closing NUL. The title is raw, and no newline follows the last
    // field.
    EXPECT_EQ(r.out, std::string("7\0Se\tven\x1b\0", 10) + late + std::string(1, '\0'));
}

// A tune whose file cannot be read is named on stderr; the hits are printed
// and the run ends with 2.
TEST(CatalogueSearchCli, UnreadableFileIsNamedAndFailsTheRun)
{
    midi::test::TestCatalogue db;
    miditest::TempDir dir;
    const std::string hit = dir / "hit.mid";
    const std::string gone = dir / "gone.mid";
    miditest::WriteFile(hit, miditest::BuildFile({miditest::Melody({60, 63, 67})}));
    // The missing file comes first, so the hit after it shows that the search carries on.
    db.Exec("INSERT INTO Tune (TuneID, TuneTitle, FileName) VALUES (1, 'Gone', '" + gone + "')");
    db.Exec("INSERT INTO Tune (TuneID, TuneTitle, FileName) VALUES (2, 'Hit', '" + hit + "')");
    for (const char* szCache : {"--no-cache", "--clear-cache"}) {
        const Output r = RunCli({szCache, "--catalogue", "--melody", "C Eb g"});
        EXPECT_EQ(r.nStatus, 2) << szCache;
        EXPECT_EQ(r.out, "2\tHit\t" + hit + "\n");
        EXPECT_EQ(r.err, "midisearch: " + gone + " was not found.\n") << szCache;
    }
}

TEST(CatalogueSearchCli, RefusesDataSourceNamesThatWouldChangeTheConnectString)
{
    // In a connect string a semicolon ends an attribute, an equals sign splits keyword from value
    // and braces quote a value.
    for (const char* name : {"", "midi;UID=x", "{midi}", "a=b", "x}"}) {
        const Output r = RunCli({"--catalogue", "--dsn", name, "--melody", "C"});
        EXPECT_EQ(r.nStatus, 2) << name;
        EXPECT_NE(r.err.find("invalid data source name"), std::string::npos) << name;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_TRUE(IsValidDataSourceName("midi"));
    EXPECT_TRUE(IsValidDataSourceName("Music Catalogue"));
}

TEST(CatalogueSearchCli, CatalogueTakesNoPaths)
{
    // Calls the parser directly because the refusal is an exception, not a status; the count 5
    // includes the program name.
    const char* args[] = {"midisearch", "--catalogue", "--melody", "C", "/tmp"};
    EXPECT_THROW(ParseOptions(5, args), CUsageError);
}

} // namespace
