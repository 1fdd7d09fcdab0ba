// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogue list in its window, used by keyboard and mouse: the filter
// box, the size and sort kept when the list is filled again, and what the
// window remembers between runs.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QSettings>
#include <QTest>
#include <QTreeView>

#include "AppTestSupport.h"
#include "Clicks.h"
#include "MIDIApp.h"
#include "MIDIView.h"
#include "MainFrm.h"
#include "TestCatalogue.h"
#include "resource.h"

using namespace midi::test;

namespace {

class ListWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QSettings(CMIDIApp::kRegistryKey, CMIDIApp::kAppName).clear();
        m_pDb = std::make_unique<TestCatalogue>();
        m_pDb->Exec("INSERT INTO Genre (GenreID, Genre) VALUES (1, 'Blues');\n"
                    "INSERT INTO Tune (TuneID, TuneTitle, Composer, FileName, Comments, GenreID) VALUES "
                    "(1, 'Morrison', 'Zed', '/music/blue/z.mid', 'fast reel', 0);\n"
                    "INSERT INTO Tune (TuneID, TuneTitle, Composer, FileName, Comments, GenreID) VALUES "
                    "(2, 'Blue Rondo', 'Dave', '/m/y.mid', 'line one\nline two', 0);\n"
                    "INSERT INTO Tune (TuneID, TuneTitle, Composer, FileName, Comments, GenreID) VALUES "
                    "(3, 'Élan', 'Anon', '/m/x.MID', NULL, 1);\n"
                    "INSERT INTO Tune (TuneID, TuneTitle, Composer, FileName, Comments, GenreID) VALUES "
                    "(4, 'Air', 'BLUETT', '/m/w.mid', 'slow', 0)");
    }
    void TearDown() override
    {
        m_pApp.reset();
        m_pDb.reset();
    }
    CMainFrame& Start()
    {
        m_pApp = std::make_unique<CMIDIApp>();
        EXPECT_TRUE(m_pApp->InitInstance({}));
        CMainFrame& frame = *m_pApp->GetMainWnd();
        QApplication::setActiveWindow(&frame);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&frame));
        return frame;
    }
    QTreeView* List() { return m_pApp->GetView()->GetListCtrl(); }
    // A key on the widget that has the focus, as the keyboard delivers it.
    static void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* pFocus = QApplication::focusWidget();
        ASSERT_NE(pFocus, nullptr);
        QTest::keyClick(pFocus, key, modifiers);
    }

    std::unique_ptr<TestCatalogue> m_pDb;
    std::unique_ptr<CMIDIApp> m_pApp;
};

TEST_F(ListWindowTest, FilterNarrowsAsYouTypeIgnoringCaseAndKeepsTheSelection)
{
    Start();
    SelectRow(List(), 1); // Blue Rondo
    Key(Qt::Key_F, Qt::ControlModifier);
    QLineEdit* pFilter = m_pApp->GetView()->GetFilterEdit();
    ASSERT_EQ(QApplication::focusWidget(), pFilter);

    struct Case {
        const char* text; // typed after clearing the box
        std::vector<long> ids;
    };
    const Case cases[] = {
        {"blue", {2, 4}},     // title, composer in capitals; not the folder "blue" nor the genre
        {"z.mid", {1}},       // the file's name
        {"line two", {2}},    // a comment's second line, shown on one line
        {"ÉLAN", {3}},        // letters outside ASCII, case ignored
        {".mid", {1, 2, 3, 4}},
        {"reels", {}},
        {"", {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        pFilter->selectAll();
        Key(Qt::Key_Delete);
        miditest::TypeText(QApplication::focusWidget(), QString::fromUtf8(c.text));
        EXPECT_EQ(RowIDs(List()), c.ids) << c.text;
        // The tune picked before filtering stays selected while it shows.
        if (c.ids == std::vector<long>{2, 4}) {
            EXPECT_EQ(SelectedRows(List()), std::vector<int>{0});
        }
    }

    // Escape clears the box; Down goes to the list.
    miditest::TypeText(pFilter, "air");
    EXPECT_EQ(RowIDs(List()), std::vector<long>{4});
    Key(Qt::Key_Escape);
    EXPECT_EQ(pFilter->text(), "");
    EXPECT_EQ(RowIDs(List()).size(), 4u);
    Key(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), List());
}

TEST_F(ListWindowTest, FillsAfterNewAndOpenKeepTheWindowsSizeSortAndFilter)
{
    CMainFrame& frame = Start();
    frame.resize(900, 640);
    QApplication::processEvents();
    const QSize size = frame.size();
    miditest::ClickHeader(List(), 5); // by composer
    EXPECT_EQ(RowIDs(List()), (std::vector<long>{3, 4, 2, 1}));
    List()->setColumnWidth(0, 222);

    m_pDb->Exec("INSERT INTO Tune (TuneID, TuneTitle, Composer) VALUES (7, 'Seven', 'Carl')");
    SelectRow(List(), 0);
    Key(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(frame.size(), size);
    EXPECT_EQ(RowIDs(List()), (std::vector<long>{3, 4, 7, 2, 1}));
    EXPECT_EQ(List()->columnWidth(0), 222);

    // A filter stays through the next fill too.
    Key(Qt::Key_F, Qt::ControlModifier);
    miditest::TypeText(QApplication::focusWidget(), "a");
    const std::vector<long> filtered = RowIDs(List());
    m_pApp->GetView()->OnInitialUpdate();
    EXPECT_EQ(RowIDs(List()), filtered);
    EXPECT_EQ(frame.size(), size);
}

TEST_F(ListWindowTest, NextRunRestoresSizeColumnWidthsAndSort)
{
    {
        CMainFrame& frame = Start();
        frame.resize(820, 560);
        QApplication::processEvents();
        miditest::ClickHeader(List(), 0);
        List()->setColumnWidth(0, 180);
        List()->setColumnWidth(5, 90);
        frame.close();
        m_pApp.reset();
    }
    CMainFrame& frame = Start();
    EXPECT_EQ(frame.size(), QSize(820, 560));
    // The list covers the view of the restored size.
    EXPECT_EQ(List()->geometry(), m_pApp->GetView()->rect());
    EXPECT_EQ(List()->columnWidth(0), 180);
    EXPECT_EQ(List()->columnWidth(5), 90);
    EXPECT_EQ(RowIDs(List()), (std::vector<long>{4, 2, 1, 3}));

    // View > Resize Columns still shares the width out equally.
    m_pApp->GetMainWnd()->FindCommand(ID_VIEW_RESIZECOLUMNS)->trigger();
    EXPECT_EQ(List()->columnWidth(0), List()->columnWidth(5));
}

} // namespace
