// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Record > Import Folders driven as a person does: the menu command, a click
// on a folder's check box in the tree and on the dialog's Import button; the
// summary box is recorded and the list shows the new tunes.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

#include "AppTestSupport.h"
#include "GetDirDlg.h"
#include "MIDIApp.h"
#include "MIDIView.h"
#include "MainFrm.h"
#include "MidiWriter.h"
#include "UnreadableFolder.h"
#include "SearchUiTestSupport.h"
#include "TestCatalogue.h"
#include "resource.h"

using midi::test::BoxRecorder;
using midi::test::TestCatalogue;
using namespace searchui_test;

// Runs the import command against a temporary folder tree and a test catalogue, then checks the
// summary box, the database, the list and the saved setting. The catalogue, files and volume scope
// are set up before the application starts, and the recorder is in place before any box can
// appear. The command blocks while its dialog is open, so the clicks are queued on a timer before
// it is triggered. Each file under the ticked folder stands for one outcome: added, already known
// or unreadable.
TEST(ImportFolders, TickedFolderIsImportedAndSummedUp)
{
    TestCatalogue db;
    TempTree temp;
    const std::string vol = temp.Dir("vol");
    temp.Dir("vol/Music/old");
    miditest::WriteFile(temp.Path("vol/Music/waltz.mid"),
                        miditest::BuildFile({{miditest::Meta(0, 3, "Blue Waltz")}, miditest::Melody({60})}));
    // The name holds bytes that are not valid UTF-8. The row inserted below stores the same bytes,
    // so the file counts as known only if the import keeps them unchanged.
    miditest::WriteFile(temp.Path("vol/Music/old/j\xE9t\xE9.mid"), miditest::BuildFile({miditest::Melody({60})}));
    // Four bytes without the MThd header that starts a MIDI file, so reading it fails.
    miditest::WriteFile(temp.Path("vol/Music/broken.mid"), miditest::Bytes{'R', 'I', 'F', 'F'});
    temp.File("vol/Other/elsewhere.mid");
    // A folder the import cannot open is named in the summary.
    miditest::UnreadableFolder locked(temp.Path("vol/Music/locked"));
    db.Exec("INSERT INTO Tune (TuneID, TuneTitle, FileName) VALUES (7, 'Known', '" + temp.Path("vol/Music/old/j\xE9t\xE9.mid")
            + "')");
    VolumeScope volumes({vol});
    BoxRecorder boxes;
    CMIDIApp app;
    ASSERT_TRUE(app.InitInstance({}));
    QTreeView* pList = app.GetView()->GetListCtrl();
    ASSERT_EQ(midi::test::RowCount(pList), 1);

    // An ASSERT inside the lambda leaves only the lambda, so this flag tells the test body whether
    // the dialog came up.
    bool bSawDialog = false;
    // Fires once the dialog's own event loop runs, which is when it is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* pDlg = qobject_cast<CGetDirDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(pDlg, nullptr);
        bSawDialog = true;
        EXPECT_EQ(pDlg->windowTitle(), "Import Folders");
        EXPECT_EQ(pDlg->m_btnSearch->text(), "Import");
        QTreeWidgetItem* pMusic = FindItem(pDlg->m_tree, {vol, "Music"});
        ASSERT_NE(pMusic, nullptr);
        ClickCheckBox(pDlg->m_tree, pMusic);
        QTest::mouseClick(pDlg->m_btnSearch, Qt::LeftButton);
    });
    app.GetMainWnd()->FindCommand(ID_RECORD_IMPORTFOLDERS)->trigger();
    ASSERT_TRUE(bSawDialog);

    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "Import Folders");
    const std::string& text = boxes.boxes[0].text;
    // waltz.mid is added, the accented file is known and broken.mid fails, one of each. Only the
    // start is compared, as a part about folders may follow.
    EXPECT_TRUE(text.starts_with("1 tune added.\n1 file was already in the catalogue.\n1 file could not be read:\n"
                         + temp.Path("vol/Music/broken.mid")))
        << text;
    // Some users, such as root, can open a folder whatever its permissions; then this part is not
    // checked.
    if (locked.IsUnreadable()) {
        EXPECT_TRUE(text.ends_with("\n1 folder could not be opened:\n" + locked.Path() + " (Permission denied)"))
            << text;
    }
    EXPECT_EQ(db.Scalar("SELECT TuneTitle FROM Tune WHERE FileName = '" + temp.Path("vol/Music/waltz.mid") + "'"),
              "Blue Waltz");
    // The known tune plus the waltz; elsewhere.mid lies outside the ticked folder and would make
    // it 3.
    EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM Tune"), "2");
    // The list was filled again.
    const auto rows = midi::test::Rows(pList);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].rfind("Blue Waltz|waltz.mid|", 0), 0u) << rows[1];
    // The next import opens the tree at the folder ticked.
    EXPECT_EQ(QSettings(CMIDIApp::kRegistryKey, CMIDIApp::kAppName).value("Settings/LastImportFolder").toString(),
              QString::fromStdString(temp.Path("vol/Music") + "/"));
}

// Seeds the saved folder, opens the dialog and notes which tree item is current, then cancels so
// that nothing is imported.
TEST(ImportFolders, TreeOpensAtTheFolderOfTheLastImport)
{
    TestCatalogue db;
    TempTree temp;
    const std::string vol = temp.Dir("vol");
    temp.Dir("vol/Music/jigs/slip");
    temp.Dir("vol/Other");
    // Written without a closing slash, while the item path checked below ends in one.
    QSettings(CMIDIApp::kRegistryKey, CMIDIApp::kAppName)
        .setValue("Settings/LastImportFolder", QString::fromStdString(temp.Path("vol/Music/jigs")));
    VolumeScope volumes({vol});
    CMIDIApp app;
    ASSERT_TRUE(app.InitInstance({}));

    std::string strCurrent;
    QTimer::singleShot(0, [&] {
        auto* pDlg = qobject_cast<CGetDirDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(pDlg, nullptr);
        if (QTreeWidgetItem* pItem = pDlg->m_tree.currentItem())
            strCurrent = CDirTreeCtrl::GetItemPath(pItem);
        QTest::mouseClick(pDlg->m_btnCancel, Qt::LeftButton);
    });
    app.GetMainWnd()->FindCommand(ID_RECORD_IMPORTFOLDERS)->trigger();
    // Also fails when no item was current, as the string then stays empty.
    EXPECT_EQ(strCurrent, temp.Path("vol/Music/jigs") + "/");
    // The setting outlives the application object, so it is removed lest a later test start from
    // this folder.
    QSettings(CMIDIApp::kRegistryKey, CMIDIApp::kAppName).remove("Settings/LastImportFolder");
}
