// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The window on a catalogue this user may only read (an SQLite file in a
// folder that cannot be written): it lists the tunes without a box, says it is
// read-only in its title and status bar, and Record > Add, Edit, Delete and
// Import Folders, clicked in the menu, each show one plain box and nothing else.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QTreeView>

#include <filesystem>

#include "Add.h"
#include "AppTestSupport.h"
#include "Clicks.h"
#include "MIDIApp.h"
#include "MIDIView.h"
#include "MainFrm.h"
#include "ReadOnlyPlace.h"
#include "TestCatalogue.h"

using namespace midi::test;

TEST(ReadOnlyWindow, ListsTheTunesAndRefusesEveryWriteWithOneBox)
{
    TestCatalogue db;
    // Genre and Style are empty: a window that may write adds their first
    // rows at start; this one must not try.
    db.Exec("INSERT INTO Tune (TuneID, TuneTitle, FileName) VALUES (1, 'Air', '/music/air.mid')");
    db.Disconnect(); // nobody holds it open: no -wal or -shm beside it
    const std::filesystem::path file = db.Folder() / "catalogue.db";
    miditest::ReadOnlyPlace place(file, miditest::ReadOnlyPlace::Kind::Folder);
    if (!place.IsReadOnly())
        GTEST_SKIP() << "the catalogue can be written all the same here";

    BoxRecorder boxes;
    AddDialogScript addDialogs([](CAdd& dlg) { Click(dlg, "IDCANCEL"); });
    CMIDIApp app;
    ASSERT_TRUE(app.InitInstance({}));
    ASSERT_TRUE(boxes.boxes.empty()) << boxes.boxes[0].text;
    CMainFrame* pFrame = app.GetMainWnd();
    EXPECT_EQ(RowCount(app.GetView()->GetListCtrl()), 1);
    EXPECT_EQ(pFrame->windowTitle(), "MIDI (read-only)");
    const auto* pNotice = pFrame->findChild<QLabel*>("IDC_READ_ONLY");
    ASSERT_NE(pNotice, nullptr);
    EXPECT_TRUE(pNotice->isVisible());
    EXPECT_EQ(pNotice->text(), "Read-only catalogue");

    const std::string strExpected = "The catalogue " + file.string() + " is read-only (its folder " +
                                    db.Folder().string() + " cannot be written: Permission denied).\n"
                                    "Tunes cannot be added, changed, deleted or imported. Ask whoever keeps the "
                                    "catalogue for write access, or work on a copy of your own.";
    struct Command {
        const char* szItem;
        const char* szCaption;
    };
    for (const Command& c : {Command{"&Add", "Add"}, Command{"&Edit", "Edit"}, Command{"&Delete", "Delete"},
                             Command{"&Import Folders...", "Import Folders"}}) {
        SCOPED_TRACE(c.szItem);
        boxes.boxes.clear();
        // A dialog that opens all the same is closed, and counted.
        bool bDialog = false;
        QTimer::singleShot(0, [&] {
            if (QWidget* pModal = QApplication::activeModalWidget()) {
                bDialog = true;
                pModal->close();
            }
        });
        ASSERT_TRUE(miditest::ClickMenuItem(pFrame, "&Record", c.szItem));
        QApplication::processEvents();
        EXPECT_FALSE(bDialog);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text, strExpected);
        EXPECT_EQ(boxes.boxes[0].caption, c.szCaption);
    }
    EXPECT_EQ(addDialogs.runs, 0);
}
