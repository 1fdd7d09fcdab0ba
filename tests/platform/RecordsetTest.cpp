// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The record-set layer on real drivers: every case runs on SQLite and on
// PostgreSQL (the latter under scripts/with-postgres).

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Database.h"
#include "MessageBox.h"
#include "Recordset.h"
#include "TestCatalogue.h"

using midi::test::Backend;
using midi::test::CatalogueTest;
using midi::test::SqlValue;

namespace {

// A set over Tune as the catalogue binds it.
class TuneRows : public CRecordset {
public:
    TuneRows() { m_nFields = 8; }
    long m_TuneID = 0;
    std::string m_TuneTitle, m_Composer, m_FileName, m_Comments;
    long m_AlbumID = 0, m_GenreID = 0, m_StyleID = 0;
    std::string m_strTable = "Tune";

    std::string GetDefaultSQL() override { return m_strTable; }
    void DoFieldExchange(CFieldExchange* pFX) override
    {
        pFX->SetFieldType(CFieldExchange::outputColumn);
        RFX_Long(pFX, "[TuneID]", m_TuneID);
        RFX_Text(pFX, "[TuneTitle]", m_TuneTitle);
        RFX_Text(pFX, "[Composer]", m_Composer);
        RFX_Text(pFX, "[FileName]", m_FileName);
        RFX_Text(pFX, "[Comments]", m_Comments);
        RFX_Long(pFX, "[AlbumID]", m_AlbumID);
        RFX_Long(pFX, "[GenreID]", m_GenreID);
        RFX_Long(pFX, "[StyleID]", m_StyleID);
    }
};

// A set over a table with column defaults, to see which columns an insert names.
class DefaultRows : public CRecordset {
public:
    DefaultRows() { m_nFields = 3; }
    long m_ID = 0;
    std::string m_Name;
    long m_Num = 0;
    std::string GetDefaultSQL() override { return "[Defaults]"; }
    void DoFieldExchange(CFieldExchange* pFX) override
    {
        pFX->SetFieldType(CFieldExchange::outputColumn);
        RFX_Long(pFX, "[ID]", m_ID);
        RFX_Text(pFX, "[Name]", m_Name);
        RFX_Long(pFX, "[Num]", m_Num);
    }
};

class Recordset : public CatalogueTest {
protected:
    void AddTunes(int n)
    {
        for (int i = 1; i <= n; ++i)
            db().Exec("INSERT INTO Tune (TuneID, TuneTitle, Composer, GenreID) VALUES (" + std::to_string(i) +
                      ", 'Title " + std::to_string(i) + "', 'Composer " + std::to_string(i) + "', " +
                      std::to_string(10 + i) + ")");
    }
    SqlValue Column(const std::string& column, long id)
    {
        return db().Scalar("SELECT " + column + " FROM Tune WHERE TuneID = " + std::to_string(id));
    }
};

TEST_P(Recordset, OpenWalksEveryRowAndScrollsBack)
{
    AddTunes(3);
    TuneRows set;
    EXPECT_FALSE(set.IsOpen());
    ASSERT_TRUE(set.Open());
    EXPECT_TRUE(set.IsOpen());
    EXPECT_TRUE(set.CanScroll());
    EXPECT_TRUE(set.CanUpdate());
    EXPECT_FALSE(set.IsBOF());
    std::vector<long> ids;
    while (!set.IsEOF()) {
        ids.push_back(set.m_TuneID);
        set.MoveNext();
    }
    EXPECT_EQ(ids, (std::vector<long>{1, 2, 3}));
    EXPECT_EQ(set.GetRecordCount(), 3);
    EXPECT_THROW(set.MoveNext(), CDBException);
    set.MoveFirst();
    EXPECT_EQ(set.m_TuneID, 1);
    EXPECT_EQ(set.m_TuneTitle, "Title 1");
    EXPECT_EQ(set.m_GenreID, 11);
    set.Close();
    EXPECT_FALSE(set.IsOpen());
}

TEST_P(Recordset, FilterTakesEffectAtTheNextOpenOrRequery)
{
    AddTunes(3);
    TuneRows set;
    set.m_strFilter = "TuneID=2";
    set.Open();
    EXPECT_EQ(set.m_TuneTitle, "Title 2");
    set.m_strFilter = "TuneID=3";
    EXPECT_EQ(set.m_TuneTitle, "Title 2");  // not before the requery
    set.Requery();
    EXPECT_EQ(set.m_TuneTitle, "Title 3");
    set.MoveNext();
    EXPECT_TRUE(set.IsEOF());
    set.Close();
    set.m_strFilter = "TuneID=1";
    set.Open();
    EXPECT_EQ(set.m_TuneTitle, "Title 1");
}

TEST_P(Recordset, FilterWithoutMatchOpensOnEndWithNullMembers)
{
    AddTunes(1);
    TuneRows set;
    set.m_strFilter = "TuneID=99";
    set.Open();
    EXPECT_TRUE(set.IsOpen());
    EXPECT_TRUE(set.IsEOF());
    EXPECT_TRUE(set.IsBOF());
    EXPECT_EQ(set.m_TuneTitle, "");
    EXPECT_EQ(set.m_TuneID, AFX_RFX_LONG_PSEUDO_NULL);
}

TEST_P(Recordset, NullReadsAsEmptyOrMarkerAndEmptyIsWrittenAsNull)
{
    db().Exec("INSERT INTO Tune (TuneID, Composer) VALUES (1, 'Someone')");
    TuneRows set;
    set.Open();
    EXPECT_EQ(set.m_TuneTitle, "");
    EXPECT_EQ(set.m_GenreID, AFX_RFX_LONG_PSEUDO_NULL);

    // A lookup by the marker finds no row.
    db().Exec("INSERT INTO Tune (TuneID, TuneTitle) VALUES (0, 'zero')");
    TuneRows byMarker;
    byMarker.m_strFilter = "TuneID=" + std::to_string(set.m_GenreID);
    byMarker.Open();
    EXPECT_TRUE(byMarker.IsEOF());

    set.Edit();
    set.m_Composer = "";
    set.m_Comments = "note";
    set.Update();
    EXPECT_EQ(Column("Composer", 1), std::nullopt);
    EXPECT_EQ(Column("Comments", 1), "note");

    set.AddNew();
    set.m_TuneID = 2;
    set.m_TuneTitle = "";
    set.Update();
    EXPECT_EQ(Column("TuneTitle", 2), std::nullopt);
}

TEST_P(Recordset, AddNewClearsMembersAndWritesOnlyAssignedColumns)
{
    db().Exec("CREATE TABLE Defaults (ID integer NOT NULL, Name varchar(40) DEFAULT 'unnamed', Num integer DEFAULT 7)");
    DefaultRows set;
    set.Open();
    set.AddNew();
    EXPECT_EQ(set.m_ID, AFX_RFX_LONG_PSEUDO_NULL);
    EXPECT_EQ(set.m_Name, "");
    EXPECT_EQ(set.m_Num, AFX_RFX_LONG_PSEUDO_NULL);
    set.m_ID = 5;
    set.Update();
    auto rows = db().Query("SELECT ID, Name, Num FROM Defaults");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][1], "unnamed");
    EXPECT_EQ(rows[0][2], "7");
}

// Catalogues made by the schema scripts of earlier versions: no unique keys,
// texts of any length.
class LegacyRecordset : public Recordset {
protected:
    midi::test::Schema GetSchema() const override { return midi::test::Schema::Legacy; }
};

TEST_P(LegacyRecordset, EditWritesOnlyChangedColumns)
{
    // A composer longer than the read length, stored by another tool: the set
    // reads it cut, so writing it back would cut it.
    const std::string composer(300, 'c');
    db().Exec("INSERT INTO Tune (TuneID, TuneTitle, Composer) VALUES (1, 'Title 1', '" + composer + "')");
    TuneRows set;
    set.Open();
    set.Edit();
    set.m_TuneTitle = "New title";
    EXPECT_TRUE(set.Update());
    EXPECT_EQ(Column("TuneTitle", 1), "New title");
    EXPECT_EQ(Column("Composer", 1), composer);
    EXPECT_EQ(set.m_TuneTitle, "New title");  // the set sees its own change

    set.Edit();  // nothing changed: nothing written
    EXPECT_FALSE(set.Update());
}

TEST_P(LegacyRecordset, LongTextReadsAsItsFirst255Characters)
{
    const std::string ascii(300, 'x');
    std::string umlauts;  // 300 two-byte characters
    for (int i = 0; i < 300; ++i)
        umlauts += "\xC3\xA4";
    db().Exec("INSERT INTO Tune (TuneID, Comments, Composer) VALUES (1, '" + ascii + "', '" + umlauts + "')");
    TuneRows set;
    set.Open();
    EXPECT_EQ(set.m_Comments, ascii.substr(0, 255));
    EXPECT_EQ(set.m_Composer, umlauts.substr(0, 510));
    // Editing another column leaves the long stored value whole.
    set.Edit();
    set.m_TuneTitle = "t";
    set.Update();
    EXPECT_EQ(Column("Comments", 1), ascii);
}

// ReadEach hands out the rows Open shows, in its order and with its rules
// (NULL as "" or the marker, long texts cut), without the row locator the
// set's writes need; a narrower set reads the same rows in the same order.
TEST_P(LegacyRecordset, ReadEachHandsOutTheRowsOpenShowsInItsOrder)
{
    std::string umlauts; // 300 two-byte characters
    for (int i = 0; i < 300; ++i)
        umlauts += "\xC3\xA4";
    // Identifiers out of order, a gap where a row was deleted, and a row
    // written again after it: the table's order is none of theirs.
    db().Exec("INSERT INTO Tune (TuneID, TuneTitle, FileName, GenreID) VALUES (30, 'Thirty', '/m/30.mid', 3);"
              "INSERT INTO Tune (TuneID, TuneTitle, Composer) VALUES (10, NULL, '" + umlauts + "');"
              "INSERT INTO Tune (TuneID, TuneTitle, FileName) VALUES (20, 'Twenty', '/m/20.mid');"
              "INSERT INTO Tune (TuneID, Comments) VALUES (40, '" + std::string(300, 'x') + "');"
              "DELETE FROM Tune WHERE TuneID = 10;"
              "INSERT INTO Tune (TuneID, TuneTitle, Composer) VALUES (10, 'Ten again', '" + umlauts + "');"
              "UPDATE Tune SET TuneTitle = 'Twenty, changed' WHERE TuneID = 20");
    auto line = [](const TuneRows& set) {
        return std::to_string(set.m_TuneID) + "|" + set.m_TuneTitle + "|" + set.m_Composer + "|" + set.m_FileName +
               "|" + set.m_Comments + "|" + std::to_string(set.m_AlbumID) + "|" + std::to_string(set.m_GenreID);
    };
    std::vector<std::string> opened;
    TuneRows set;
    set.Open();
    for (; !set.IsEOF(); set.MoveNext())
        opened.push_back(line(set));
    set.Close();
    ASSERT_EQ(opened.size(), 4u);

    std::vector<std::string> read;
    TuneRows each;
    each.ReadEach([&] {
        read.push_back(line(each));
        EXPECT_FALSE(each.IsOpen());
        return true;
    });
    EXPECT_EQ(read, opened);
    EXPECT_FALSE(each.IsOpen());
    EXPECT_EQ(each.GetSQL().find("rowid"), std::string::npos);
    EXPECT_EQ(each.GetSQL().find("ctid"), std::string::npos);

    // Stopped after the second row: no third.
    read.clear();
    each.ReadEach([&] {
        read.push_back(line(each));
        return read.size() < 2;
    });
    EXPECT_EQ(read, std::vector<std::string>(opened.begin(), opened.begin() + 2));

    // Two of the columns, as a search reads them.
    class NarrowRows : public TuneRows {
    public:
        void DoFieldExchange(CFieldExchange* pFX) override
        {
            pFX->SetFieldType(CFieldExchange::outputColumn);
            RFX_Long(pFX, "[TuneID]", m_TuneID);
            RFX_Text(pFX, "[FileName]", m_FileName);
        }
    };
    std::vector<std::string> narrow;
    NarrowRows two;
    two.ReadEach([&] {
        narrow.push_back(std::to_string(two.m_TuneID) + "|" + two.m_FileName);
        return true;
    });
    std::vector<std::string> expected;
    for (const std::string& row : opened) {
        std::vector<std::string> fields;
        for (std::size_t n = 0, next; n != std::string::npos; n = next == std::string::npos ? next : next + 1) {
            next = row.find('|', n);
            fields.push_back(row.substr(n, next == std::string::npos ? next : next - n));
        }
        expected.push_back(fields[0] + "|" + fields[3]);
    }
    EXPECT_EQ(narrow, expected);

    // A missing table throws, as Open does.
    TuneRows missing;
    missing.m_strTable = "NoSuchTable";
    EXPECT_THROW(missing.ReadEach([] { return true; }), CDBException);
}

// Two rows with one identifier, as an older catalogue may hold them: Edit and
// Delete act on the row the set stands on, also when the rows are alike in
// every value.
TEST_P(LegacyRecordset, EditAndDeleteTouchOnlyTheCurrentRowOfDuplicates)
{
    struct Case {
        const char* name;
        const char* second;  // the second row's title: the first's makes them alike
        bool bDelete;
        std::vector<std::string> expected;  // titles afterwards, sorted
    };
    const std::vector<Case> cases = {
        {"edit of the second of two", "Two", false, {"Changed", "One"}},
        {"delete of the second of two", "Two", true, {"One"}},
        {"edit of the second of two alike", "One", false, {"Changed", "One"}},
        {"delete of the second of two alike", "One", true, {"One"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().Exec("DELETE FROM Tune;"
                  "INSERT INTO Tune (TuneID, TuneTitle, Composer) VALUES (13, 'One', 'Someone');"
                  "INSERT INTO Tune (TuneID, TuneTitle, Composer) VALUES (13, '" + std::string(c.second) +
                  "', 'Someone')");
        TuneRows set;
        set.m_strFilter = "TuneID=13";
        set.Open();
        set.MoveNext();
        ASSERT_FALSE(set.IsEOF());
        if (c.bDelete) {
            set.Delete();
        } else {
            set.Edit();
            set.m_TuneTitle = "Changed";
            EXPECT_TRUE(set.Update());
        }
        std::vector<std::string> titles;
        for (const auto& row : db().Query("SELECT TuneTitle FROM Tune ORDER BY TuneTitle"))
            titles.push_back(row[0].value_or("NULL"));
        EXPECT_EQ(titles, c.expected);
        EXPECT_EQ(db().Scalar("SELECT COUNT(*) FROM Tune WHERE Composer = 'Someone'"),
                  std::to_string(c.expected.size()));
    }
}

// The set has read the row; another program changes or deletes it; then the
// set's Edit or Delete would overwrite or remove what it never saw.
TEST_P(Recordset, RowChangedByAnotherWriterIsNotWritten)
{
    struct Case {
        const char* name;
        const char* otherWriter;
        bool bDelete;
    };
    const Case cases[] = {
        {"edit after a change", "UPDATE Tune SET Composer = 'Other' WHERE TuneID = 1", false},
        {"edit after a change to NULL", "UPDATE Tune SET Composer = NULL WHERE TuneID = 1", false},
        {"edit after a delete", "DELETE FROM Tune WHERE TuneID = 1", false},
        {"delete after a change", "UPDATE Tune SET GenreID = 99 WHERE TuneID = 1", true},
        {"delete after a delete", "DELETE FROM Tune WHERE TuneID = 1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().Exec("DELETE FROM Tune");
        AddTunes(1);
        TuneRows set;
        set.Open();
        db().Exec(c.otherWriter);
        const auto before = db().Query("SELECT TuneID, TuneTitle, Composer, GenreID FROM Tune");
        try {
            if (c.bDelete) {
                set.Delete();
            } else {
                set.Edit();
                set.m_TuneTitle = "Mine";
                set.Update();
            }
            ADD_FAILURE() << "the write went through";
        } catch (const CDBException& e) {
            EXPECT_NE(e.m_strError.find("changed or deleted by someone else"), std::string::npos) << e.m_strError;
        }
        EXPECT_EQ(db().Query("SELECT TuneID, TuneTitle, Composer, GenreID FROM Tune"), before);
    }
}

// A row is found again by the values it was read with, NULL and empty texts
// included, and after the set's own change by its new values.
TEST_P(Recordset, RowsWithNullsAndEmptyTextsAreWrittenAgainAndAgain)
{
    db().Exec("INSERT INTO Tune (TuneID, TuneTitle, Composer, Comments) VALUES (1, '', NULL, 'c')");
    TuneRows set;
    set.Open();
    for (const char* title : {"First", "Second", ""}) {
        set.Edit();
        set.m_TuneTitle = title;
        set.m_Comments = title;
        EXPECT_TRUE(set.Update());
        EXPECT_EQ(Column("TuneTitle", 1), *title ? SqlValue(title) : std::nullopt);
    }
    set.Delete();
    EXPECT_EQ(db().Scalar("SELECT COUNT(*) FROM Tune"), "0");
}

TEST_P(Recordset, AfterAddingTheSetStaysOnItsRowUntilRequery)
{
    AddTunes(2);
    TuneRows set;
    set.Open();
    set.AddNew();
    set.m_TuneID = 3;
    set.m_TuneTitle = "Added";
    set.Update();
    EXPECT_EQ(set.m_TuneID, 1);
    EXPECT_EQ(set.m_TuneTitle, "Title 1");
    EXPECT_EQ(Column("TuneTitle", 3), "Added");  // committed at once

    int nRows = 0;
    for (set.MoveFirst(); !set.IsEOF(); set.MoveNext())
        ++nRows;
    EXPECT_EQ(nRows, 2);
    set.Requery();
    nRows = 0;
    for (; !set.IsEOF(); set.MoveNext())
        ++nRows;
    EXPECT_EQ(nRows, 3);
}

TEST_P(Recordset, CancelUpdateDropsThePendingChange)
{
    AddTunes(1);
    TuneRows set;
    set.Open();
    set.Edit();
    set.m_TuneTitle = "Changed";
    set.CancelUpdate();
    EXPECT_EQ(set.m_TuneTitle, "Title 1");
    set.AddNew();
    set.m_TuneID = 2;
    set.CancelUpdate();
    EXPECT_EQ(set.m_TuneID, 1);
    EXPECT_THROW(set.Update(), CDBException);
    EXPECT_EQ(Column("TuneTitle", 1), "Title 1");
    EXPECT_EQ(db().Scalar("SELECT COUNT(*) FROM Tune"), "1");
}

TEST_P(Recordset, DeleteRemovesOnlyTheCurrentRow)
{
    AddTunes(3);
    TuneRows set;
    set.Open();
    set.MoveNext();
    set.Delete();
    EXPECT_THROW(set.Edit(), CDBException);
    set.MoveNext();
    EXPECT_EQ(set.m_TuneID, 3);
    EXPECT_EQ(db().Scalar("SELECT COUNT(*) FROM Tune"), "2");
    EXPECT_EQ(Column("TuneTitle", 2), "");
    set.MoveFirst();
    EXPECT_EQ(set.m_TuneID, 1);
    set.MoveNext();
    EXPECT_EQ(set.m_TuneID, 3);  // the deleted row is skipped
}

TEST_P(Recordset, TextsWithQuotesSemicolonsAndLettersRoundTrip)
{
    const std::vector<std::string> texts = {
        "O'Brien's \"Reel\"",
        "a; DROP TABLE Tune; --",
        "Ärger über Öl, ß, Ünter, 日本",
        "back\\slash [bracket] %percent _under",
        "'",
    };
    TuneRows set;
    set.Open();
    long id = 0;
    for (const std::string& text : texts) {
        set.AddNew();
        set.m_TuneID = ++id;
        set.m_TuneTitle = text;
        set.m_Comments = text;
        set.Update();
    }
    set.Requery();
    for (const std::string& text : texts) {
        ASSERT_FALSE(set.IsEOF());
        EXPECT_EQ(set.m_TuneTitle, text);
        set.Edit();
        set.m_Composer = text;
        set.Update();
        set.MoveNext();
    }
    set.Requery();
    for (const std::string& text : texts) {
        EXPECT_EQ(set.m_Composer, text);
        set.MoveNext();
    }
    EXPECT_EQ(db().Scalar("SELECT COUNT(*) FROM Tune"), std::to_string(texts.size()));
}

TEST_P(Recordset, RejectedUpdateThrowsAndLeavesTheRowUnchanged)
{
    AddTunes(1);
    TuneRows set;
    set.Open();
    set.Edit();
    set.m_TuneTitle = "Half written";
    set.m_TuneID = AFX_RFX_LONG_PSEUDO_NULL;  // NULL into a NOT NULL column
    EXPECT_THROW(set.Update(), CDBException);
    EXPECT_EQ(Column("TuneTitle", 1), "Title 1");
    // The set is still usable afterwards.
    set.CancelUpdate();
    set.Requery();
    EXPECT_EQ(set.m_TuneTitle, "Title 1");

    set.AddNew();
    set.m_TuneTitle = "No identifier";  // TuneID left out: rejected
    EXPECT_THROW(set.Update(), CDBException);
    EXPECT_EQ(db().Scalar("SELECT COUNT(*) FROM Tune"), "1");
}

TEST_P(Recordset, MissingDataSourceThrowsItsCauseAndLeavesTheSetClosed)
{
    // The driver manager remembers data sources it has looked up, so the case
    // runs in a fresh process in which `midi` has never been seen.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            db().RemoveDataSource();
            TuneRows set;
            try {
                set.Open();
            } catch (const CDBException& e) {
                std::fprintf(stderr, "[%s] %s\n", e.m_strSqlState.c_str(), e.m_strError.c_str());
                std::exit(!set.IsOpen() && std::string(e.what()) == e.m_strError ? 0 : 2);
            }
            std::exit(1);
        },
        ::testing::ExitedWithCode(0), "\\[IM002\\] .*Data source name not found");
}

TEST_P(Recordset, MissingTableThrowsAndLeavesTheSetClosed)
{
    TuneRows set;
    set.m_strTable = "NoSuchTable";
    try {
        set.Open();
        FAIL() << "Open succeeded on a missing table";
    } catch (const CDBException& e) {
        EXPECT_NE(e.m_strError.find_first_of("Nn"), std::string::npos);
        EXPECT_FALSE(e.m_strError.empty());
    }
    EXPECT_FALSE(set.IsOpen());
    set.m_strTable = "Tune";  // the same object opens once the table is right
    set.Open();
    EXPECT_TRUE(set.IsOpen());
}

TEST_P(Recordset, FieldInfoNamesTheColumnsInExchangeOrder)
{
    TuneRows set;
    set.Open();
    const char* names[] = {"TuneID", "TuneTitle", "Composer", "FileName", "Comments", "AlbumID", "GenreID", "StyleID"};
    for (short i = 0; i < 8; ++i) {
        CODBCFieldInfo info;
        set.GetODBCFieldInfo(i, info);
        EXPECT_EQ(info.m_strName, names[i]);
    }
    CODBCFieldInfo info;
    EXPECT_THROW(set.GetODBCFieldInfo(8, info), CDBException);
}

TEST_P(Recordset, ReportErrorShowsTheTextInAnOkBoxCaptionedMidiWithAnExclamationIcon)
{
    std::vector<std::string> boxes;
    auto previous = SetMessageBoxHandler([&](QWidget*, const std::string& text, const std::string& caption,
                                             unsigned style) {
        boxes.push_back(caption + "|" + text + "|" + std::to_string(style));
        return IDOK;
    });
    CDBException e("Something failed", "HY000");
    EXPECT_EQ(e.ReportError(), IDOK);
    SetMessageBoxHandler(previous);
    EXPECT_EQ(boxes, std::vector<std::string>{"MIDI|Something failed|" + std::to_string(MB_OK | MB_ICONEXCLAMATION)});
}

TEST_P(Recordset, ShortLivedSetsReusePooledConnections)
{
    AddTunes(3);
    { TuneRows warm; warm.Open(); }
    const long before = CDatabase::GetPhysicalConnectCount();
    for (int i = 0; i < 200; ++i) {
        TuneRows set;
        set.m_strFilter = "TuneID=" + std::to_string(i % 3 + 1);
        set.Open();
        set.Requery();
        set.Close();
    }
    EXPECT_EQ(CDatabase::GetPhysicalConnectCount(), before);
}

// Another program holding an SQLite catalogue past the driver's wait: the
// transaction is rolled back and tried again, and gives up with the busy
// error after a few tries.
TEST(BusyCatalogue, TransactionRunsAgainOnceTheOtherWriterLetsGo)
{
    midi::test::TestCatalogue catalogue(Backend::SQLite);
    std::string shortWait = catalogue.DirectConnect();
    shortWait.replace(shortWait.find("Timeout=10000"), 13, "Timeout=50");
    CDatabase holder;
    holder.OpenEx(catalogue.DirectConnect());
    CDatabase db;
    db.OpenEx(shortWait);

    for (const bool bLetGo : {true, false}) {
        SCOPED_TRACE(bLetGo ? "the other writer lets go" : "the other writer holds on");
        holder.BeginTrans();
        holder.ExecuteSQL("INSERT INTO Genre (GenreID, Genre) VALUES (1, 'Held')");
        int nRuns = 0;
        auto work = [&] {
            if (++nRuns == 2 && bLetGo)
                holder.Rollback();
            db.ExecuteSQL("INSERT INTO Genre (GenreID, Genre) VALUES (2, 'Mine')");
            return true;
        };
        if (bLetGo) {
            EXPECT_TRUE(db.RunTransaction(work));
            EXPECT_EQ(nRuns, 2);
            EXPECT_EQ(catalogue.Scalar("SELECT Genre FROM Genre"), "Mine");
        } else {
            try {
                db.RunTransaction(work);
                ADD_FAILURE() << "no busy error";
            } catch (const CDBException& e) {
                EXPECT_TRUE(e.IsBusy()) << e.m_strSqlState << " " << e.m_nNativeError << " " << e.m_strError;
            }
            EXPECT_EQ(nRuns, CDatabase::kBusyAttempts);
            holder.CommitTrans();  // the holder's own work stands
            EXPECT_EQ(catalogue.Scalar("SELECT COUNT(*) FROM Genre WHERE GenreID = 1"), "1");
        }
        db.ExecuteSQL("DELETE FROM Genre");
    }
}

MIDI_INSTANTIATE_BACKENDS(Recordset);
MIDI_INSTANTIATE_BACKENDS(LegacyRecordset);

}  // namespace
