// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogue list: fill, size rule, sort and delete, on both back ends.

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTreeView>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "Add.h"
#include "AppTestSupport.h"
#include "MIDIView.h"
#include "TestCatalogue.h"

using namespace midi::test;

namespace {

class ViewTest : public CatalogueTest {
protected:
    // Four tunes whose keys give a different order in every column. Genre and
    // style identifiers run against the names' order; "blues" and "Blues"
    // differ only in letter case. Tune 5 names a genre and style that do not
    // exist.
    void Sample()
    {
        db().Exec("INSERT INTO Genre (GenreID, Genre) VALUES (1, 'Reel');\n"
                  "INSERT INTO Genre (GenreID, Genre) VALUES (2, 'air');\n"
                  "INSERT INTO Genre (GenreID, Genre) VALUES (3, 'Jig');\n"
                  "INSERT INTO Style (StyleID, Style) VALUES (1, 'slow');\n"
                  "INSERT INTO Style (StyleID, Style) VALUES (2, 'Fast');\n"
                  "INSERT INTO Tune (TuneID, TuneTitle, Composer, FileName, Comments, GenreID, StyleID) VALUES "
                  "(1, 'Morrison', 'Zed', '/m/a/z.mid', 'b', 3, 1);\n"
                  "INSERT INTO Tune (TuneID, TuneTitle, Composer, FileName, Comments, GenreID, StyleID) VALUES "
                  "(2, 'blues', 'alan', 'y.mid', 'C', 1, 2);\n"
                  "INSERT INTO Tune (TuneID, TuneTitle, Composer, FileName, Comments, GenreID, StyleID) VALUES "
                  "(3, 'Blues', 'Bob', '/x/', 'a', 2, 1);\n"
                  "INSERT INTO Tune (TuneID, TuneTitle, Composer, FileName, Comments, GenreID, StyleID) VALUES "
                  "(5, NULL, NULL, '/t/w.mid', NULL, 9, 9)");
    }

    CMIDIView& View()
    {
        if (!m_pView) {
            m_pView = std::make_unique<CMIDIView>();
            m_pView->resize(600, 300);
        }
        return *m_pView;
    }

    void TearDown() override
    {
        m_pView.reset(); // its record set goes before the catalogue
        CatalogueTest::TearDown();
    }

    std::unique_ptr<CMIDIView> m_pView;
};

TEST_P(ViewTest, FillShowsEveryTuneWithItsNamesAndTheSourcesColumnNames)
{
    Sample();
    BoxRecorder boxes;
    View().OnInitialUpdate();
    const QTreeView* pList = View().GetListCtrl();

    const char* expected[] = {"TuneTitle", "FileName", "Comments", "Genre", "Style", "Composer"};
    ASSERT_EQ(View().GetColumnCount(), 6);
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(QString::fromStdString(HeaderText(pList, c)).toLower(), QString(expected[c]).toLower()) << c;

    // The path is cut after its last "/"; a genre or style that names no row
    // leaves the cell empty; a NULL title reads as empty.
    EXPECT_EQ(Rows(pList), (std::vector<std::string>{"Morrison|z.mid|b|Jig|slow|Zed", "blues|y.mid|C|Reel|Fast|alan",
                                                     "Blues||a|air|slow|Bob", "|w.mid||||"}));
    EXPECT_EQ(RowIDs(pList), (std::vector<long>{1, 2, 3, 5}));
    EXPECT_TRUE(boxes.boxes.empty());
    // Both tables had rows: nothing was added to them.
    EXPECT_EQ(db().Scalar("SELECT COUNT(*) FROM Genre WHERE GenreID = 0"), "0");
}

TEST_P(ViewTest, FillAddsTheIdentifierZeroRowsOnlyToEmptyTables)
{
    View().OnInitialUpdate();
    EXPECT_EQ(View().GetColumnCount(), 6);
    EXPECT_EQ(RowCount(View().GetListCtrl()), 0);
    for (const char* szTable : {"Genre", "Style"}) {
        const auto rows = db().Query(std::string("SELECT * FROM ") + szTable);
        ASSERT_EQ(rows.size(), 1u) << szTable;
        EXPECT_EQ(rows[0][0], "0");
        EXPECT_EQ(rows[0][1], std::nullopt);
    }
    // A second fill (New, Open) adds nothing and lists the rows once.
    db().Exec("INSERT INTO Tune (TuneID, TuneTitle) VALUES (7, 'Air')");
    View().OnInitialUpdate();
    EXPECT_EQ(db().Scalar("SELECT COUNT(*) FROM Genre"), "1");
    EXPECT_EQ(View().GetColumnCount(), 6);
    EXPECT_EQ(Rows(View().GetListCtrl()), std::vector<std::string>{"Air|||||"});
}

TEST_P(ViewTest, SortsAscendingByEachColumnIgnoringCase)
{
    Sample();
    View().OnInitialUpdate();
    struct Case {
        int nColumn;
        std::vector<long> order;
    };
    // Each case starts from the fill's order (1, 2, 3, 5); equal keys keep it.
    const Case cases[] = {
        {0, {5, 2, 3, 1}}, // "", blues = Blues, Morrison
        {1, {3, 5, 2, 1}}, // "", w.mid, y.mid, z.mid
        {2, {5, 3, 1, 2}}, // "", a, b, C
        {3, {5, 3, 1, 2}}, // by genre name: "", air, Jig, Reel (not by GenreID)
        {4, {5, 2, 1, 3}}, // "", Fast, slow = slow
        {5, {5, 2, 3, 1}}, // "", alan, Bob, Zed
    };
    for (const Case& c : cases) {
        View().OnInitialUpdate();
        View().OnColumnClick(c.nColumn);
        EXPECT_EQ(RowIDs(View().GetListCtrl()), c.order) << "column " << c.nColumn;
        // Clicking again gives the same ascending order.
        View().OnColumnClick(c.nColumn);
        EXPECT_EQ(RowIDs(View().GetListCtrl()), c.order) << "column " << c.nColumn << " again";
    }
}

TEST_P(ViewTest, SortKeepsTheSelectedTuneSelected)
{
    Sample();
    View().OnInitialUpdate();
    SelectRow(View().GetListCtrl(), 0); // tune 1
    View().OnColumnClick(0);
    EXPECT_EQ(SelectedRows(View().GetListCtrl()), std::vector<int>{3});
}

TEST_P(ViewTest, DeleteWithoutSelectionAsksForOne)
{
    Sample();
    View().OnInitialUpdate();
    BoxRecorder boxes;
    View().OnRecordDelete();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Select a row first");
    EXPECT_EQ(boxes.boxes[0].caption, "Delete");
    EXPECT_EQ(boxes.boxes[0].style, MB_OK);
    EXPECT_EQ(RowCount(View().GetListCtrl()), 4);
    EXPECT_EQ(db().Scalar("SELECT COUNT(*) FROM Tune"), "4");
}

TEST_P(ViewTest, DeleteAnsweredNoKeepsTheTuneAndClearsTheSelection)
{
    Sample();
    View().OnInitialUpdate();
    SelectRow(View().GetListCtrl(), 1);
    BoxRecorder boxes;
    boxes.Answer(IDNO);
    View().OnRecordDelete();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Confirm Record Delete!\nThis doesn't delete the file.");
    EXPECT_EQ(boxes.boxes[0].caption, "Delete");
    EXPECT_EQ(boxes.boxes[0].style, MB_ICONEXCLAMATION | MB_YESNO);
    EXPECT_EQ(RowCount(View().GetListCtrl()), 4);
    EXPECT_EQ(db().Scalar("SELECT COUNT(*) FROM Tune"), "4");
    EXPECT_TRUE(SelectedRows(View().GetListCtrl()).empty());
}

TEST_P(ViewTest, DeleteAnsweredYesRemovesTheRowButNotTheFile)
{
    const std::filesystem::path file = db().Folder() / "keep.mid";
    std::ofstream(file) << "MThd";
    Sample();
    db().Exec("UPDATE Tune SET FileName = '" + file.string() + "' WHERE TuneID = 2");
    View().OnInitialUpdate();
    // (PostgreSQL returns the updated row last.)
    std::vector<long> ids = RowIDs(View().GetListCtrl());
    const auto it = std::find(ids.begin(), ids.end(), 2L);
    ASSERT_NE(it, ids.end());
    SelectRow(View().GetListCtrl(), static_cast<int>(it - ids.begin()));
    ids.erase(it);
    BoxRecorder boxes;
    boxes.Answer(IDYES);
    View().OnRecordDelete();
    EXPECT_EQ(RowIDs(View().GetListCtrl()), ids);
    EXPECT_EQ(db().Scalar("SELECT COUNT(*) FROM Tune WHERE TuneID = 2"), "0");
    EXPECT_EQ(db().Scalar("SELECT COUNT(*) FROM Tune"), "3");
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_TRUE(SelectedRows(View().GetListCtrl()).empty());
    EXPECT_FALSE(View().m_TuneSet.IsOpen());
    // The next fill reads the whole table again, not the deleted tune's filter.
    View().OnInitialUpdate();
    EXPECT_EQ(RowCount(View().GetListCtrl()), 3);
}

TEST_P(ViewTest, DeleteLeavesNoRowSelectedWhicheverRowAndAnswer)
{
    struct Case {
        int nRow;
        int nAnswer;
    };
    // The first, a middle and the last row, answered Yes and No.
    const Case cases[] = {{0, IDYES}, {1, IDYES}, {3, IDYES}, {0, IDNO}, {3, IDNO}};
    for (const Case& c : cases) {
        db().Exec("DELETE FROM Tune;\nDELETE FROM Genre;\nDELETE FROM Style");
        Sample();
        View().OnInitialUpdate();
        const int nRows = RowCount(View().GetListCtrl());
        SelectRow(View().GetListCtrl(), c.nRow);
        BoxRecorder boxes;
        boxes.Answer(c.nAnswer);
        View().OnRecordDelete();
        const int nLeft = c.nAnswer == IDYES ? nRows - 1 : nRows;
        EXPECT_EQ(RowCount(View().GetListCtrl()), nLeft) << c.nRow << " " << c.nAnswer;
        EXPECT_TRUE(SelectedRows(View().GetListCtrl()).empty()) << c.nRow << " " << c.nAnswer;
        // A second Delete acts on no tune the user did not pick.
        View().OnRecordDelete();
        ASSERT_EQ(boxes.boxes.size(), 2u);
        EXPECT_EQ(boxes.boxes[1].text, "Select a row first");
        EXPECT_EQ(db().Scalar("SELECT COUNT(*) FROM Tune"), std::to_string(nLeft));
    }
}

TEST_P(ViewTest, MultiLineCommentShowsOnOneLineWithoutTallerRows)
{
    db().Exec("INSERT INTO Tune (TuneID, TuneTitle, Comments) VALUES (1, 'First', 'one\ntwo\r\nthree')");
    db().Exec("INSERT INTO Tune (TuneID, TuneTitle, Comments) VALUES (2, 'Second', 'plain')");
    View().OnInitialUpdate();
    View().show();
    QTreeView* pList = View().GetListCtrl();
    EXPECT_EQ(Rows(pList), (std::vector<std::string>{"First||one two  three|||", "Second||plain|||"}));
    const int nHeight = pList->visualRect(pList->model()->index(0, 0)).height();
    EXPECT_GT(nHeight, 0);
    EXPECT_LT(nHeight, 2 * pList->fontMetrics().lineSpacing());
}

TEST_P(ViewTest, DeleteOfATuneAnotherToolRemovedReportsAndKeepsTheRow)
{
    Sample();
    View().OnInitialUpdate();
    db().Exec("DELETE FROM Tune WHERE TuneID = 1");
    SelectRow(View().GetListCtrl(), 0);
    BoxRecorder boxes;
    boxes.Answer(IDYES);
    EXPECT_THROW(View().OnRecordDelete(), CDBException); // the framework's handler reports it
    EXPECT_EQ(RowCount(View().GetListCtrl()), 4);
    EXPECT_EQ(db().Scalar("SELECT COUNT(*) FROM Tune"), "3");
}

MIDI_INSTANTIATE_BACKENDS(ViewTest);

TEST(ViewPath, StripPathKeepsThePartAfterTheLastSlash)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/home/u/song.mid", "song.mid"}, {"song.mid", "song.mid"}, {"/home/u/", ""}, {"", ""},
        {"a\\b.mid", "a\\b.mid"},         {"/x.mid", "x.mid"},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(CMIDIView::StripPath(in), out) << in;
        EXPECT_EQ(CAdd::StripPath(in), out) << in;
    }
}

TEST(ViewKeys, CompareKeysFoldsCaseOnly)
{
    EXPECT_EQ(CMIDIView::CompareKeys("Blues", "blues"), 0);
    EXPECT_LT(CMIDIView::CompareKeys("air", "Jig"), 0);
    EXPECT_GT(CMIDIView::CompareKeys("jig", "Air"), 0);
    EXPECT_LT(CMIDIView::CompareKeys("Air", "air band"), 0); // a prefix sorts first
    EXPECT_LT(CMIDIView::CompareKeys("", "a"), 0);
    EXPECT_EQ(CMIDIView::CompareKeys("Élan", "élan"), 0);
}

TEST(ViewSize, FirstThreeNotificationsShareTheColumnsLaterOnesFillTheView)
{
    TestCatalogue db;
    CMIDIView view;
    view.resize(600, 300);
    view.OnInitialUpdate();
    QTreeView* pList = view.GetListCtrl();
    const QRect form = pList->geometry();
    CMIDIView::s_nSizeCount = 0;
    for (int i = 0; i < 3; ++i) {
        pList->setColumnWidth(0, 40);
        view.OnSize(0, 800, 500);
        EXPECT_EQ(pList->geometry(), form) << i;
        EXPECT_GT(pList->columnWidth(0), 40) << i;
        EXPECT_EQ(pList->columnWidth(0), pList->columnWidth(5)) << i;
    }
    pList->setColumnWidth(0, 40);
    view.OnSize(0, 800, 500);
    EXPECT_EQ(pList->geometry(), QRect(0, 0, 800, 500));
    EXPECT_EQ(pList->columnWidth(0), 40);
    EXPECT_EQ(CMIDIView::s_nSizeCount, 3);

    // Resize Columns shares the current client width equally.
    view.OnViewResizeColumns();
    const int nWidth = pList->columnWidth(0);
    EXPECT_GT(nWidth, 100);
    for (int c = 1; c < 6; ++c)
        EXPECT_EQ(pList->columnWidth(c), nWidth);
}

} // namespace
