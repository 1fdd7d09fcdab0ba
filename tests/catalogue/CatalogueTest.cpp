// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogue's record sets, identifier allocation and name rules, on
// SQLite and on PostgreSQL.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AlbumSet.h"
#include "GenreSet.h"
#include "MessageBox.h"
#include "StyleSet.h"
#include "TableIDs.h"
#include "TestCatalogue.h"
#include "TuneSet.h"

using midi::test::CatalogueTest;
using midi::test::SqlValue;

namespace {

// Drives the record set classes through open, add, edit, delete and name lookup, then mostly
// checks the stored rows with plain SQL through db(), so that a wrong value cannot hide in the
// class that wrote it. A save runs Open, AddNew, AssignNewID, the members, then Update.
// AssignNewID and FindOrAdd take their numbers from the counter rows of TableIDs, which LastID
// reads back. The expected identifiers rely on each test starting with empty tables.
// LegacyCatalogue reuses the same helpers over an older schema.
class Catalogue : public CatalogueTest {
protected:
    // The counter comes back as text, so tests compare it with "1" and not 1. The table name goes
    // into the SQL unescaped, so it must hold no quote.
    SqlValue LastID(const std::string& table)
    {
        return db().Scalar("SELECT LastID FROM TableIDs WHERE Tablename = '" + table + "'");
    }
    // COUNT(*) gives one non-NULL value even for an empty table, so the optional is dereferenced
    // without a check.
    std::string Count(const std::string& table) { return *db().Scalar("SELECT COUNT(*) FROM " + table); }
};

// Records the boxes shown while it lives.
struct BoxRecorder {
    // One "caption: text" entry per box, in the order shown; the style is not kept.
    std::vector<std::string> boxes;
    // The handler to put back. Recorders that overlap must end in reverse order, or a handler of a
    // dead recorder is reinstalled.
    MessageBoxHandler previous;
    BoxRecorder()
    {
        // The handler holds this object's address, so a recorder must not be copied or moved while
        // it is installed. Answering IDOK lets the calling code go on without a user.
        previous = SetMessageBoxHandler([this](QWidget*, const std::string& text, const std::string& caption, unsigned) {
            boxes.push_back(caption + ": " + text);
            return IDOK;
        });
    }
    ~BoxRecorder() { SetMessageBoxHandler(previous); }
};

TEST_P(Catalogue, EverySetOpensOnItsTableWithItsColumns)
{
    struct Case {
        // A factory returning the base class lets one loop check sets of different types.
        std::function<std::unique_ptr<CRecordset>()> make;
        std::string defaultSQL;
        std::vector<std::string> columns;
    };
    const std::vector<Case> cases = {
        {[] { return std::make_unique<CTuneSet>(); }, "Tune",
         {"TuneID", "TuneTitle", "Composer", "FileName", "Comments", "AlbumID", "GenreID", "StyleID"}},
        {[] { return std::make_unique<CGenreSet>(); }, "Genre", {"GenreID", "Genre"}},
        {[] { return std::make_unique<CStyleSet>(); }, "Style", {"StyleID", "Style"}},
        {[] { return std::make_unique<CTableIDs>(); }, "[TableIDs]", {"Tablename", "LastID"}},
        {[] { return std::make_unique<CAlbumSet>(); }, "Album",
         {"AlbumID", "AlbumTitle", "Artist", "Instrument", "Group", "Label", "TrackNumber", "Catalog"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.defaultSQL);
        auto set = c.make();
        EXPECT_EQ(set->GetDefaultSQL(), c.defaultSQL);
        EXPECT_EQ(set->GetDefaultConnect(), "ODBC;DSN=midi");
        EXPECT_EQ(set->m_nFields, c.columns.size());
        EXPECT_EQ(set->m_nDefaultType, static_cast<unsigned>(CRecordset::dynaset));
        // Asserted, because the end-of-set and field checks below need an open set.
        ASSERT_NO_THROW(set->Open());
        EXPECT_TRUE(set->IsEOF());
        // Field numbers start at 0 and must follow the order of the listed columns, not just
        // contain the same names.
        for (size_t i = 0; i < c.columns.size(); ++i) {
            CODBCFieldInfo info;
            set->GetODBCFieldInfo(static_cast<short>(i), info);
            EXPECT_EQ(info.m_strName, c.columns[i]);
        }
    }
}

TEST_P(Catalogue, TuneRowsRoundTripThroughTheirMembers)
{
    CTuneSet tunes;
    tunes.Open();
    tunes.AddNew();
    tunes.AssignNewID();
    tunes.m_TuneTitle = "Air";
    tunes.m_FileName = "/music/air.mid";
    // Zero is a real identifier to be stored, unlike a member left unassigned, which m_StyleID
    // shows below.
    tunes.m_GenreID = 0;
    tunes.Update();

    // A second set reads the row from the database, so the values cannot be leftovers in the
    // members of the first.
    CTuneSet one;
    one.m_strFilter = "TuneID=1";
    one.Open();
    ASSERT_FALSE(one.IsEOF());
    EXPECT_EQ(one.m_TuneTitle, "Air");
    EXPECT_EQ(one.m_FileName, "/music/air.mid");
    EXPECT_EQ(one.m_Composer, "");
    EXPECT_EQ(one.m_GenreID, 0);
    EXPECT_EQ(one.m_StyleID, AFX_RFX_LONG_PSEUDO_NULL);  // never assigned: the table default
    // Needs no WHERE, since this is the table's only row; nullopt stands for SQL NULL.
    EXPECT_EQ(db().Scalar("SELECT AlbumID FROM Tune"), std::nullopt);
}

TEST_P(Catalogue, FirstIdentifiersCreateTheirCounterRows)
{
    db().Exec("INSERT INTO Genre (GenreID, Genre) VALUES (0, NULL)");
    CTableIDs ids;
    EXPECT_EQ(ids.GetNextID("Tune"), 1);
    // GetNextID opens and closes its own set, so the caller has nothing to close.
    EXPECT_FALSE(ids.IsOpen());
    EXPECT_EQ(LastID("Tune"), "1");
    EXPECT_EQ(ids.GetNextID("Tune"), 2);

    CGenreSet genres;
    genres.Open();
    EXPECT_EQ(genres.FindOrAdd("Jazz"), 1);  // even with the identifier-0 row
    CStyleSet styles;
    styles.Open();
    styles.AddNew();
    EXPECT_EQ(styles.AssignNewID(), 1);
    EXPECT_EQ(styles.m_StyleID, 1);
    styles.CancelUpdate();
    EXPECT_EQ(LastID("Style"), "1");  // the allocation stays even though the row was dropped
    // One counter each for Tune, Genre and Style, all created on first use.
    EXPECT_EQ(Count("TableIDs"), "3");
}

TEST_P(Catalogue, CounterGrowsFromItsStoredValueWhateverTheTableHolds)
{
    // The stored counter wins over the table: 41 gives 42, although TuneID 500 exists. The largest
    // identifier counts only while there is no counter row, as the next test shows.
    db().Exec("INSERT INTO TableIDs (Tablename, LastID) VALUES ('Tune', 41);"
              "INSERT INTO Tune (TuneID, TuneTitle) VALUES (500, 'high')");
    CTuneSet tunes;
    tunes.Open();
    tunes.AddNew();
    EXPECT_EQ(tunes.AssignNewID(), 42);
    tunes.m_TuneTitle = "next";
    tunes.Update();
    EXPECT_EQ(LastID("Tune"), "42");
    EXPECT_EQ(db().Scalar("SELECT TuneTitle FROM Tune WHERE TuneID = 42"), "next");
}

// Rows stored by another tool without a counter: the counter created for
// them starts above the largest identifier, for one and for a block.
TEST_P(Catalogue, FirstCounterStartsAboveTheIdentifiersAlreadyStored)
{
    db().Exec("INSERT INTO Tune (TuneID, TuneTitle) VALUES (7, 'seven');"
              "INSERT INTO Tune (TuneID, TuneTitle) VALUES (3, 'three');"
              "INSERT INTO Genre (GenreID, Genre) VALUES (4, 'Reel')");
    CTableIDs ids;
    EXPECT_EQ(ids.GetNextID("Tune"), 8);
    // A block returns its first identifier: the largest is 4, so ten identifiers run from 5 to 14
    // and the next single one is 15.
    EXPECT_EQ(ids.GetNextIDs("Genre", 10), 5);
    EXPECT_EQ(ids.GetNextID("Genre"), 15);
    EXPECT_EQ(LastID("Tune"), "8");
}

TEST_P(Catalogue, DeletingTheNewestTuneDoesNotLowerTheCounter)
{
    CTuneSet tunes;
    tunes.Open();
    for (int i = 0; i < 3; ++i) {
        tunes.AddNew();
        tunes.AssignNewID();
        tunes.m_TuneTitle = "t" + std::to_string(i);
        tunes.Update();
    }
    CTuneSet newest;
    // Delete acts on the current row, so the filter leaves tune 3 as the only one it can hit.
    newest.m_strFilter = "TuneID=3";
    newest.Open();
    newest.Delete();
    newest.Close();
    EXPECT_EQ(LastID("Tune"), "3");
    tunes.AddNew();
    // The counter still says 3, so the next is 4. Working from the largest remaining TuneID, 2,
    // would hand out 3 again.
    EXPECT_EQ(tunes.AssignNewID(), 4);
}

TEST_P(Catalogue, FindOrAddMatchesNamesExactly)
{
    // The counter matches the largest GenreID, 7, so the three names added below get 8, 9 and 10.
    db().Exec("INSERT INTO TableIDs (Tablename, LastID) VALUES ('Genre', 7);"
              "INSERT INTO Genre (GenreID, Genre) VALUES (0, NULL);"
              "INSERT INTO Genre (GenreID, Genre) VALUES (5, 'jazz');"
              "INSERT INTO Genre (GenreID, Genre) VALUES (6, 'Folk');"
              "INSERT INTO Genre (GenreID, Genre) VALUES (7, 'Folk')");
    struct Case {
        const char* name;
        long expected;
        bool added;
    };
    // The cases share one catalogue and their order matters: each added name moves the counter for
    // the next.
    const Case cases[] = {
        {"jazz", 5, false},    // found, nothing changes
        {"Folk", 6, false},    // duplicates: the first row the data source returns
        {"Jazz", 8, true},     // case matters
        {"jazz ", 9, true},    // a trailing blank matters
        {"Ärger's; Bl\xC3\xBCs", 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = Count("Genre");
        // A new set for each case, because an adding FindOrAdd leaves its set closed.
        CGenreSet genres;
        genres.Open();
        EXPECT_EQ(genres.FindOrAdd(c.name), c.expected);
        EXPECT_EQ(genres.IsOpen(), !c.added);  // adding closes the set
        EXPECT_EQ(std::stoi(Count("Genre")), std::stoi(before) + (c.added ? 1 : 0));
        if (c.added) {
            // The name must be stored unchanged, with its quote, semicolon and non-ASCII letters.
            EXPECT_EQ(db().Scalar("SELECT Genre FROM Genre WHERE GenreID = " + std::to_string(c.expected)), c.name);
        }
    }
    EXPECT_EQ(LastID("Genre"), "10");
}

TEST_P(Catalogue, FindOrAddOnASetThatFailedToOpenGivesNoGenre)
{
    CStyleSet styles;  // never opened
    // The result 0 comes without drawing an identifier, so neither a row nor a counter appears.
    EXPECT_EQ(styles.FindOrAdd("Swing"), 0);
    EXPECT_EQ(Count("Style"), "0");
    EXPECT_EQ(Count("TableIDs"), "0");
}

TEST_P(Catalogue, LookupNameFindsTheNameOrNothing)
{
    db().Exec("INSERT INTO Style (StyleID, Style) VALUES (0, NULL);"
              "INSERT INTO Style (StyleID, Style) VALUES (3, 'Swing');"
              "INSERT INTO Genre (GenreID, Genre) VALUES (2, 'Blues')");
    BoxRecorder boxes;
    EXPECT_EQ(CStyleSet::LookupName(3), "Swing");
    // Row 0 exists but its name is NULL, which reads as empty just like a missing row.
    EXPECT_EQ(CStyleSet::LookupName(0), "");
    EXPECT_EQ(CStyleSet::LookupName(99), "");
    EXPECT_EQ(CStyleSet::LookupName(AFX_RFX_LONG_PSEUDO_NULL), "");
    EXPECT_EQ(CGenreSet::LookupName(2), "Blues");
    // Identifier 3 exists in Style only, so this would fail if the lookup went to the wrong table.
    EXPECT_EQ(CGenreSet::LookupName(3), "");
    // An unknown identifier is a normal result and shows no box; a failed open does, as tested
    // next.
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_P(Catalogue, LookupNameReportsAFailedOpenAndGivesEmpty)
{
    db().Exec("DROP TABLE Genre");
    BoxRecorder boxes;
    EXPECT_EQ(CGenreSet::LookupName(1), "");
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // rfind starting at 0 can match only at the beginning, so this tests for the prefix.
    EXPECT_EQ(boxes.boxes[0].rfind("MIDI: ", 0), 0u) << boxes.boxes[0];
    // The prefix "MIDI: " is 6 characters long, so a longer entry proves that the box carried some
    // message.
    EXPECT_GT(boxes.boxes[0].size(), 6u);
}

// The schema scripts keep every identifier, and every counter of TableIDs,
// once: a second row with the same key is refused, whoever writes it.
TEST_P(Catalogue, KeysAreStoredOnce)
{
    const char* cases[] = {
        "INSERT INTO Tune (TuneID, TuneTitle) VALUES (1, 'x')",
        "INSERT INTO Genre (GenreID, Genre) VALUES (1, 'x')",
        "INSERT INTO Style (StyleID, Style) VALUES (1, 'x')",
        "INSERT INTO TableIDs (Tablename, LastID) VALUES ('Tune', 1)",
        "INSERT INTO Album (AlbumID, AlbumTitle) VALUES (1, 'x')",
    };
    for (const char* insert : cases) {
        SCOPED_TRACE(insert);
        db().Exec(insert);
        // The first insert has to succeed, so the refusal of the identical second one can come
        // only from the repeated key.
        EXPECT_THROW(db().Exec(insert), std::runtime_error);
    }
    // Through the record sets the refusal is the database's error.
    CTuneSet tunes;
    tunes.Open();
    tunes.AddNew();
    // Set by hand instead of through AssignNewID, to collide with the tune the first case
    // inserted.
    tunes.m_TuneID = 1;
    EXPECT_THROW(tunes.Update(), CDBException);
    EXPECT_EQ(Count("Tune"), "1");
}

// A text holds at most 255 characters, the length the record sets read; the
// database refuses a longer one when it is written, and writes nothing.
TEST_P(Catalogue, TextsLongerThan255CharactersAreRefused)
{
    // Repeats a whole string, since a letter of several UTF-8 bytes does not fit the fill
    // constructor of std::string.
    auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += s;
        return out;
    };
    struct Case {
        const char* name;
        std::string title;
        bool accepted;
    };
    // The limit counts characters, not bytes: 255 two-byte letters take 510 bytes and pass. The
    // last case has 63 groups of 4 letters plus 3, which is 255 characters in 633 bytes.
    const std::vector<Case> cases = {
        {"255 letters", std::string(255, 'a'), true},
        {"256 letters", std::string(256, 'a'), false},
        {"255 two-byte letters", repeat("\xC3\xA9", 255), true},
        {"256 two-byte letters", repeat("\xC3\xA9", 256), false},
        {"255 letters of 1 to 4 bytes", repeat("a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E", 63) + "abc", true},
    };
    db().Exec("INSERT INTO Tune (TuneID, TuneTitle) VALUES (1, 'Old')");
    // Row 1 is the one to edit, so the added rows take 2 and up, one per case even when refused.
    long nID = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTuneSet tunes;
        tunes.Open();
        tunes.AddNew();
        const long nNew = ++nID;
        tunes.m_TuneID = nNew;
        tunes.m_TuneTitle = c.title;
        if (!c.accepted) {
            EXPECT_THROW(tunes.Update(), CDBException);
            EXPECT_EQ(db().Scalar("SELECT COUNT(*) FROM Tune WHERE TuneID = " + std::to_string(nNew)), "0");
            // Drops the pending new row, so that the same set can be requeried and edited.
            tunes.CancelUpdate();
        } else {
            tunes.Update();
        }
        // Edit of the old row.
        tunes.m_strFilter = "TuneID=1";
        // A changed filter takes effect only when the query runs again.
        tunes.Requery();
        tunes.Edit();
        tunes.m_TuneTitle = c.title;
        if (!c.accepted) {
            EXPECT_THROW(tunes.Update(), CDBException);
            EXPECT_EQ(db().Scalar("SELECT TuneTitle FROM Tune WHERE TuneID = 1"), "Old");
            continue;
        }
        tunes.Update();
        CTuneSet again;
        again.m_strFilter = "TuneID=" + std::to_string(nNew);
        again.Open();
        EXPECT_EQ(again.m_TuneTitle, c.title);  // read back whole
        // Puts the old title back, because a later refused case checks that it is still there.
        db().Exec("UPDATE Tune SET TuneTitle = 'Old' WHERE TuneID = 1");
    }
}

TEST_P(Catalogue, GetNextIDFailsWithoutItsTableAndLeavesNothingOpen)
{
    db().Exec("DROP TABLE TableIDs");
    CTableIDs ids;
    EXPECT_THROW(ids.GetNextID("Tune"), CDBException);
    // The set must be closed even when the call leaves by an exception.
    EXPECT_FALSE(ids.IsOpen());
}

MIDI_INSTANTIATE_BACKENDS(Catalogue);

// Catalogues made by the schema scripts of earlier versions keep working,
// with what older versions may have left in them.
class LegacyCatalogue : public Catalogue {
protected:
    // The schema is the only difference from Catalogue; the helpers are inherited.
    midi::test::Schema GetSchema() const override { return midi::test::Schema::Legacy; }
};

TEST_P(LegacyCatalogue, TuneRowsAreAddedChangedAndDeleted)
{
    // Two things the current schema refuses: a comment of 300 characters, and, once the counter
    // has gone from 0 to 1, a second tune with TuneID 1.
    db().Exec("INSERT INTO Tune (TuneID, TuneTitle, Comments) VALUES (1, 'Old', '" + std::string(300, 'c') + "');"
              "INSERT INTO TableIDs (Tablename, LastID) VALUES ('Tune', 0)");
    CTuneSet tunes;
    tunes.Open();
    tunes.AddNew();
    EXPECT_EQ(tunes.AssignNewID(), 1);  // a stored counter grows whatever the table holds
    tunes.m_TuneTitle = "New";
    tunes.Update();
    tunes.m_strFilter = "TuneID=1";
    tunes.Requery();
    // Two rows now match the filter. The edit and delete below act on the current one, so the test
    // stops here unless that is "Old".
    ASSERT_EQ(tunes.m_TuneTitle, "Old");
    EXPECT_EQ(tunes.m_Comments, std::string(255, 'c'));
    tunes.Edit();
    tunes.m_Composer = "Someone";
    tunes.Update();
    // The set read only 255 characters of the comment, but saving a changed Composer must not
    // write that shortened text back.
    EXPECT_EQ(db().Scalar("SELECT Comments FROM Tune WHERE TuneTitle = 'Old'"), std::string(300, 'c'));
    // Only the current row may go, although "New" has the same TuneID.
    tunes.Delete();
    EXPECT_EQ(db().Query("SELECT TuneID, TuneTitle FROM Tune"),
              (std::vector<midi::test::SqlRow>{{"1", "New"}}));
}

// Counter rows written twice by older versions running at once: the next
// identifier is above both, and one row is left.
TEST_P(LegacyCatalogue, DuplicateCounterRowsBecomeOne)
{
    db().Exec("INSERT INTO TableIDs (Tablename, LastID) VALUES ('Tune', 7);"
              "INSERT INTO TableIDs (Tablename, LastID) VALUES ('Tune', 9);"
              "INSERT INTO TableIDs (Tablename, LastID) VALUES ('Genre', 3)");
    CTableIDs ids;
    // Above the larger of the two rows: 9 + 1 = 10, not 7 + 1 = 8.
    EXPECT_EQ(ids.GetNextID("Tune"), 10);
    EXPECT_EQ(ids.GetNextID("Tune"), 11);
    // The merged row goes on counting to 11, and the Genre counter is left alone.
    EXPECT_EQ(db().Query("SELECT Tablename, LastID FROM TableIDs ORDER BY Tablename"),
              (std::vector<midi::test::SqlRow>{{"Genre", "3"}, {"Tune", "11"}}));
}

// Instantiation goes by fixture class, so the line for Catalogue does not run these tests.
MIDI_INSTANTIATE_BACKENDS(LegacyCatalogue);

}  // namespace
