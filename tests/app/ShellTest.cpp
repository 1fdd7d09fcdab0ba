// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The shell: window title, menu, accelerators, New/Open/Save, the recent-file
// list, the About box, the command line and a missing data source.

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QImage>
#include <QSettings>
#include <QTest>
#include <QTreeView>

#include <filesystem>
#include <fstream>

#include "AboutDlg.h"
#include "Add.h"
#include "AppTestSupport.h"
#include "MIDIApp.h"
#include "MIDIView.h"
#include "MainFrm.h"
#include "MidiVersion.h"
#include "TestCatalogue.h"
#include "resource.h"

using namespace midi::test;

namespace {

// Runs the real application object against a throwaway catalogue and checks what a user would see:
// menus, shortcuts, file commands, message boxes, saved settings. SetUp clears the settings and
// stores one tune, Start builds the application, and the tests then drive it through Trigger or
// direct calls and read the results back from the list, the settings or the files. A row written
// through m_pDb after Start shows in the list once something refills it, which is how tests tell a
// refill from none. The AboutBox and MissingDataSource tests do without the fixture and set up
// their own objects.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Settings outlive an application object, so a recent-file list or cache choice left by an
        // earlier run would otherwise change the expected results.
        QSettings(CMIDIApp::kRegistryKey, CMIDIApp::kAppName).clear();
        m_pDb = std::make_unique<TestCatalogue>();
        // This single row is the baseline: a count of 1 later means that the list holds just this
        // tune.
        m_pDb->Exec("INSERT INTO Tune (TuneID, TuneTitle) VALUES (1, 'One')");
    }
    void TearDown() override
    {
        // The hook is static and the tests' lambdas capture locals by reference, so it must not
        // outlive the test that set it.
        CMIDIApp::s_fileDialog = nullptr;
        // The application goes before the catalogue it works on, so that it does not shut down
        // over a database already removed.
        m_pApp.reset();
        m_pDb.reset();
    }
    // Starts the application and leaves it in m_pApp, where List and Trigger look for it; both
    // need a successful Start first. The arguments stand for the command line without the program
    // name.
    CMIDIApp& Start(const QStringList& args = {})
    {
        m_pApp = std::make_unique<CMIDIApp>();
        // EXPECT rather than ASSERT, because ASSERT returns without a value and so cannot be used
        // in a function that returns a reference.
        EXPECT_TRUE(m_pApp->InitInstance(args));
        return *m_pApp;
    }
    QTreeView* List() { return m_pApp->GetView()->GetListCtrl(); }
    // Fires a command by its ID through the frame's action, the same route for menu items and for
    // accelerators without one. A missing action fails the test, but the ASSERT leaves this helper
    // alone: the calling test carries on with its next line.
    void Trigger(int nID)
    {
        QAction* pAction = m_pApp->GetMainWnd()->FindCommand(nID);
        ASSERT_NE(pAction, nullptr) << nID;
        pAction->trigger();
    }
    std::filesystem::path Path(const char* szName) { return m_pDb->Folder() / szName; }

    // Declared before m_pApp, so that default destruction, which runs in reverse order, would also
    // drop the application first.
    std::unique_ptr<TestCatalogue> m_pDb;
    std::unique_ptr<CMIDIApp> m_pApp;
};

TEST_F(ShellTest, MenuHasEveryItemWithItsAccessKeyAndCommand)
{
    // Each entry is built as menu text, item text and command number, for example "&Record" +
    // "&Add" + 32772 gives "&Record &Add 32772". A separator has no number and becomes "-", as in
    // "&File -". The comparison covers order as well, so moving an item fails the test just as
    // renaming it does.
    Start();
    const QMenuBar* pBar = m_pApp->GetMainWnd()->menuBar();
    std::vector<std::string> items;
    for (const QAction* pPopup : pBar->actions()) {
        for (const QAction* pItem : pPopup->menu()->actions()) {
            items.push_back(pPopup->text().toStdString() + " " +
                            (pItem->isSeparator() ? std::string("-")
                                                  : pItem->text().toStdString() + " " +
                                                        std::to_string(pItem->data().toInt())));
        }
    }
    EXPECT_EQ(items, (std::vector<std::string>{
                         "&File -", "&File E&xit 57665", "&View &Resize Columns 32775", "&Record &Add 32772",
                         "&Record &Edit 32773", "&Record &Delete 32774", "&Record &Import Folders... 32785",
                         "&Record &Play 32786", "&Record &Stop 32787", "&Search &MelodyDatabase 32771",
                         "&Search Melody&Directory 32776", "&Options Use Search &Cache 32789",
                         "&Options Choose &SoundFont... 32788", "&Help &About MIDI... 57664"}));
}

// Options > Use Search Cache: checked until a click turns it off; the setting
// is saved at once and read back by the next start.
TEST_F(ShellTest, UseSearchCacheIsCheckedUntilTurnedOffAndKeptInTheSettings)
{
    Start();
    CMainFrame* pFrame = m_pApp->GetMainWnd();
    // Looked up by ID, so the pointer belongs to this frame and has to be fetched again after the
    // restart below.
    QAction* pItem = pFrame->FindCommand(ID_OPTIONS_USECACHE);
    ASSERT_NE(pItem, nullptr);
    EXPECT_TRUE(pItem->isCheckable());
    EXPECT_TRUE(pItem->isChecked());
    EXPECT_TRUE(m_pApp->IsSearchCacheUsed());

    // Opens Options on the menu bar and clicks the item, as a person does.
    auto clickItem = [&] {
        QMenuBar* pBar = pFrame->menuBar();
        QAction* pOptions = nullptr;
        for (QAction* pPopup : pBar->actions())
            if (pPopup->text() == "&Options")
                pOptions = pPopup;
        // Inside a lambda an ASSERT ends the lambda and not the test; the checks after clickItem
        // still run and report the unchanged state.
        ASSERT_NE(pOptions, nullptr);
        QTest::mouseClick(pBar, Qt::LeftButton, Qt::NoModifier, pBar->actionGeometry(pOptions).center());
        QMenu* pMenu = pOptions->menu();
        // The item's click position is taken after the popup is on screen, because the click needs
        // an open menu with its layout done.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pMenu));
        QTest::mouseClick(pMenu, Qt::LeftButton, Qt::NoModifier, pMenu->actionGeometry(pItem).center());
    };
    clickItem();
    EXPECT_FALSE(pItem->isChecked());
    EXPECT_FALSE(m_pApp->IsSearchCacheUsed());
    // The fallback is true, so a false result can come only from a stored value and not from a
    // missing key.
    EXPECT_FALSE(QSettings(CMIDIApp::kRegistryKey, CMIDIApp::kAppName).value("Settings/UseSearchCache", true).toBool());

    // The first application is destroyed before the next is built. Start alone would construct the
    // new one while the old one still lives, since the assignment releases the old object last.
    m_pApp.reset();
    Start();
    pFrame = m_pApp->GetMainWnd();
    pItem = pFrame->FindCommand(ID_OPTIONS_USECACHE);
    EXPECT_FALSE(pItem->isChecked());
    EXPECT_FALSE(m_pApp->IsSearchCacheUsed());
    clickItem();
    EXPECT_TRUE(m_pApp->IsSearchCacheUsed());
    // No fallback here: a missing key would read as false, so true proves that turning the option
    // on again is written too.
    EXPECT_TRUE(QSettings(CMIDIApp::kRegistryKey, CMIDIApp::kAppName).value("Settings/UseSearchCache").toBool());
}

TEST_F(ShellTest, FileMenuDrawsItsSeparatorAboveExit)
{
    Start();
    QMenu* pFile = m_pApp->GetMainWnd()->menuBar()->actions().front()->menu();
    ASSERT_NE(pFile, nullptr);
    // Opened with popup, which returns at once, where exec would block until the menu closes.
    pFile->popup(m_pApp->GetMainWnd()->mapToGlobal(QPoint(0, 0)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pFile));
    QAction* pSeparator = pFile->actions().front();
    ASSERT_TRUE(pSeparator->isSeparator());
    const QRect rect = pFile->actionGeometry(pSeparator);
    // The picture is taken while the menu is still showing; the geometry and the pixels then
    // belong to the same layout.
    const QImage image = pFile->grab().toImage();
    pFile->hide();
    // The separator has room of its own below the menu's frame, and a line
    // across its middle in a colour other than the menu's background.
    EXPECT_GE(rect.height(), 5);
    EXPECT_LT(rect.bottom(), pFile->actionGeometry(pFile->actions().at(1)).top());
    const QColor background = pFile->palette().color(QPalette::Window);
    bool bLine = false;
    // Two rows at the top and bottom of the separator are left out, so a neighbour's edge does not
    // count as the line. With a top of 4 and a height of 5 the bottom is 8, and only row 6 is
    // looked at; this is why the height is checked to be at least 5.
    for (int y = rect.top() + 2; y <= rect.bottom() - 2; ++y)
        bLine = bLine || image.pixelColor(rect.center().x(), y) != background;
    EXPECT_TRUE(bLine);
}

TEST_F(ShellTest, ThirteenAcceleratorsWithoutMenuItems)
{
    Start();
    struct Accel {
        int nID;
        const char* keys;
    };
    // The key texts list an action's shortcuts in their set order, joined with a comma. Five
    // actions have one key and four have two, which gives 5 + 4 * 2 = 13.
    const Accel table[] = {
        {ID_FILE_NEW, "Ctrl+N"},          {ID_FILE_OPEN, "Ctrl+O"},
        {ID_FILE_SAVE, "Ctrl+S"},         {ID_EDIT_UNDO, "Ctrl+Z, Alt+Backspace"},
        {ID_EDIT_CUT, "Ctrl+X, Shift+Del"}, {ID_EDIT_COPY, "Ctrl+C, Ctrl+Ins"},
        {ID_EDIT_PASTE, "Ctrl+V, Shift+Ins"}, {ID_NEXT_PANE, "F6"},
        {ID_PREV_PANE, "Shift+F6"},
    };
    int nKeys = 0;
    for (const Accel& a : table) {
        const QAction* pAction = m_pApp->GetMainWnd()->FindCommand(a.nID);
        ASSERT_NE(pAction, nullptr) << a.keys;
        QStringList keys;
        for (const QKeySequence& k : pAction->shortcuts())
            keys << k.toString();
        EXPECT_EQ(keys.join(", ").toStdString(), a.keys);
        // The action has to be attached to the frame for its keys to work there. A menu holding
        // the same action would be a second associated object, so a size of 1 shows that no menu
        // offers it.
        EXPECT_TRUE(pAction->associatedObjects().contains(m_pApp->GetMainWnd()));
        EXPECT_EQ(pAction->associatedObjects().size(), 1) << a.keys << ": no menu item";
        nKeys += static_cast<int>(pAction->shortcuts().size());
    }
    EXPECT_EQ(nKeys, 13);
}

TEST_F(ShellTest, TitleStaysMidiThroughNewOpenAndSave)
{
    Start();
    EXPECT_EQ(m_pApp->GetMainWnd()->windowTitle(), "MIDI");
    EXPECT_EQ(RowCount(List()), 1);

    // Save asks for a name and creates the file empty.
    const auto saved = Path("doc.midi");
    // The temporary stream closes at the end of the statement, so the old text is on disk before
    // Save runs and a size of 0 afterwards means it was really cut off.
    std::ofstream(saved) << "old content";
    // Stands in for the file dialog, which would otherwise wait for a user. It also checks that
    // Save asks for the save kind, as Open must ask for the open kind below.
    CMIDIApp::s_fileDialog = [&](QWidget*, CMIDIApp::FileDialogKind kind) {
        EXPECT_EQ(kind, CMIDIApp::FileDialogKind::save);
        return saved.string();
    };
    Trigger(ID_FILE_SAVE);
    EXPECT_EQ(std::filesystem::file_size(saved), 0u);

    // New and Open run the fill again: a tune added meanwhile appears.
    m_pDb->Exec("INSERT INTO Tune (TuneID, TuneTitle) VALUES (2, 'Two')");
    Trigger(ID_FILE_NEW);
    EXPECT_EQ(RowCount(List()), 2);
    m_pDb->Exec("INSERT INTO Tune (TuneID, TuneTitle) VALUES (3, 'Three')");
    CMIDIApp::s_fileDialog = [&](QWidget*, CMIDIApp::FileDialogKind kind) {
        EXPECT_EQ(kind, CMIDIApp::FileDialogKind::open);
        return saved.string();
    };
    // The file is empty by now but exists, and that is enough for it to be opened and to head the
    // recent list.
    Trigger(ID_FILE_OPEN);
    EXPECT_EQ(RowCount(List()), 3);
    EXPECT_EQ(m_pApp->GetRecentFileList().front(), saved.string());
    EXPECT_EQ(m_pApp->GetMainWnd()->windowTitle(), "MIDI");
    EXPECT_EQ(ColumnCount(List()), 6);
}

TEST_F(ShellTest, SaveAfterOpenAsksAgainAndNeverEmptiesTheOpenedFile)
{
    Start();
    const auto opened = Path("tune.mid");
    // Four bytes, so the size check at the end can tell an untouched file from an emptied one.
    std::ofstream(opened) << "MThd";
    EXPECT_TRUE(m_pApp->OpenDocumentFile(opened.string()));
    bool bCancelled = false;
    // Answers without a path, as a cancelled dialog does. The flag proves that Save asked at all
    // and did not reuse the opened file's name.
    CMIDIApp::s_fileDialog = [&](QWidget*, CMIDIApp::FileDialogKind) {
        bCancelled = true;
        return std::string();
    };
    Trigger(ID_FILE_SAVE);
    EXPECT_TRUE(bCancelled);
    EXPECT_EQ(std::filesystem::file_size(opened), 4u);
}

TEST_F(ShellTest, OpenOfAMissingFileReportsAndKeepsTheList)
{
    Start();
    BoxRecorder boxes;
    const auto missing = Path("missing.mid");
    // Added behind the application's back: if the failed open refilled the list, the count below
    // would be 2 instead of 1.
    m_pDb->Exec("INSERT INTO Tune (TuneID, TuneTitle) VALUES (2, 'Two')");
    EXPECT_FALSE(m_pApp->OpenDocumentFile(missing.string()));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, missing.string() + " was not found.");
    EXPECT_EQ(boxes.boxes[0].caption, "MIDI");
    EXPECT_EQ(RowCount(List()), 1);
    EXPECT_TRUE(m_pApp->GetRecentFileList().empty());
}

TEST_F(ShellTest, RecentFileListKeepsEightNewestFirstInTheSettings)
{
    Start();
    for (int i = 1; i <= 10; ++i) {
        const auto file = Path(("f" + std::to_string(i)).c_str());
        // Each file must exist, since opening a missing one is refused and would not enter the
        // list.
        std::ofstream(file).put('x');
        ASSERT_TRUE(m_pApp->OpenDocumentFile(file.string()));
    }
    m_pApp->OpenDocumentFile(Path("f5").string()); // again: moves to the top
    // Ten opens leave f10 down to f3, as f1 and f2 drop off the end. Opening f5 again moves it up
    // without a second entry: f5, f10, f9, f8, f7, f6, f4, f3. That puts f4 at index 6 and f3 at
    // index 7.
    const auto& list = m_pApp->GetRecentFileList();
    ASSERT_EQ(list.size(), 8u);
    EXPECT_EQ(list[0], Path("f5").string());
    EXPECT_EQ(list[1], Path("f10").string());
    EXPECT_EQ(list[6], Path("f4").string());
    EXPECT_EQ(list[7], Path("f3").string());

    // The stored keys count from 1, so File1 is list[0] and File8 is list[7]; a File9 would mean
    // that the limit is not kept in the settings.
    QSettings settings(CMIDIApp::kRegistryKey, CMIDIApp::kAppName);
    EXPECT_EQ(settings.value("Recent File List/File1").toString().toStdString(), Path("f5").string());
    EXPECT_EQ(settings.value("Recent File List/File8").toString().toStdString(), Path("f3").string());
    EXPECT_FALSE(settings.contains("Recent File List/File9"));

    // The next start reads the list back.
    m_pApp.reset();
    Start();
    EXPECT_EQ(m_pApp->GetRecentFileList().size(), 8u);
    EXPECT_EQ(m_pApp->GetRecentFileList()[0], Path("f5").string());
}

TEST_F(ShellTest, CommandLineFileIsOpenedAsTheDocument)
{
    const auto file = Path("arg.mid");
    std::ofstream(file).put('x');
    Start({QString::fromStdString(file.string())});
    EXPECT_EQ(m_pApp->GetRecentFileList().front(), file.string());
    EXPECT_EQ(RowCount(List()), 1);
    EXPECT_TRUE(m_pApp->GetMainWnd()->isVisible());
}

TEST_F(ShellTest, CommandLineFileThatCannotBeOpenedEndsStartUp)
{
    BoxRecorder boxes;
    // Built by hand because Start expects InitInstance to succeed.
    m_pApp = std::make_unique<CMIDIApp>();
    EXPECT_FALSE(m_pApp->InitInstance({QString::fromStdString(Path("nothing.mid").string())}));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "MIDI");
    // A failed start must leave no frame behind, so callers may not use GetMainWnd after
    // InitInstance has returned false.
    EXPECT_EQ(m_pApp->GetMainWnd(), nullptr);
}

TEST_F(ShellTest, ExitClosesWithoutAQuestion)
{
    Start();
    BoxRecorder boxes;
    Trigger(ID_APP_EXIT);
    // Exit closes the window but the frame object stays reachable until m_pApp is released.
    EXPECT_FALSE(m_pApp->GetMainWnd()->isVisible());
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(ShellTest, AccelaratorsWithoutHandlersDoNothing)
{
    Start();
    BoxRecorder boxes;
    // These actions exist to hold their keys. Triggering them must raise no box and leave both the
    // list and the table as they were.
    for (int nID : {ID_EDIT_UNDO, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_NEXT_PANE, ID_PREV_PANE})
        Trigger(nID);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(RowCount(List()), 1);
    EXPECT_EQ(m_pDb->Scalar("SELECT COUNT(*) FROM Tune"), "1");
}

TEST(AboutBox, ShowsVersionIconAndOk)
{
    CAboutDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), "About Quavero");
    QStringList texts;
    // The labels are collected as a set of texts, so the version may stand in any of them; on
    // failure the message shows them all.
    for (const QLabel* pLabel : dlg.findChildren<QLabel*>())
        texts << pLabel->text();
    EXPECT_TRUE(texts.contains(QString("Version ") + MidiVersion())) << texts.join("|").toStdString();
    EXPECT_TRUE(QString(MidiVersion()).startsWith("1.20"));
    const QLabel* pIcon = dlg.findChild<QLabel*>("IDR_MAINFRAME");
    ASSERT_NE(pIcon, nullptr);
    EXPECT_FALSE(pIcon->pixmap().isNull()) << "the application icon is in the resources";
    QPushButton* pOK = dlg.findChild<QPushButton*>("IDOK");
    ASSERT_NE(pOK, nullptr);
    EXPECT_EQ(pOK->text(), "OK");
    EXPECT_TRUE(pOK->isDefault());
    pOK->click();
    // The click must end the dialog with IDOK, although it was never shown or run modally here.
    EXPECT_EQ(dlg.result(), IDOK);
}

// The data source is missing before the process's first open (each test case
// runs in a process of its own).
// The first start of a new user: the data source and its catalogue are made,
// silently, and the window shows the empty list.
TEST(MissingDataSource, FirstStartMakesTheCatalogue)
{
    QSettings(CMIDIApp::kRegistryKey, CMIDIApp::kAppName).clear();
    TestCatalogue db;
    // Has to come before InitInstance, which is where the application looks for its data source.
    db.RemoveDataSource();
    BoxRecorder boxes;
    CMIDIApp app;
    ASSERT_TRUE(app.InitInstance({}));
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes[0].text;
    const std::filesystem::path catalogue = std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "midi" / "catalogue.db";
    EXPECT_GT(std::filesystem::file_size(catalogue), 0u);
    std::ifstream ini(std::getenv("ODBCINI"));
    // The whole file goes into one string, so the search below can span line breaks and check that
    // the entries follow each other directly. The extra parentheses keep the line from being read
    // as a function declaration.
    const std::string strIni((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
    EXPECT_NE(strIni.find("[midi]\nDescription=MIDI tune catalogue\nDriver=SQLite3\nDatabase=" + catalogue.string()),
              std::string::npos)
        << strIni;
    QTreeView* pList = app.GetView()->GetListCtrl();
    EXPECT_EQ(RowCount(pList), 0);
    EXPECT_EQ(ColumnCount(pList), 6);
}

// A catalogue that cannot be made (here: no folder to put it in) is said in
// one box; the window still opens, empty, and keeps working.
TEST(MissingDataSource, StartReportsTheErrorThenShowsAnEmptyWorkingWindow)
{
    QSettings(CMIDIApp::kRegistryKey, CMIDIApp::kAppName).clear();
    TestCatalogue db;
    db.RemoveDataSource();
    // Copied into a string, because the pointer from getenv may no longer hold the old value once
    // setenv has changed it.
    const std::string strDataHome = std::getenv("XDG_DATA_HOME");
    ::setenv("XDG_DATA_HOME", "/proc/midi-test-no-data", 1);
    BoxRecorder boxes;
    CMIDIApp app;
    // Start-up still succeeds: a catalogue that cannot be made is reported, unlike a command-line
    // file that cannot be opened, which ends the start.
    ASSERT_TRUE(app.InitInstance({}));
    ::setenv("XDG_DATA_HOME", strDataHome.c_str(), 1);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "MIDI");
    EXPECT_NE(boxes.boxes[0].text.find("The catalogue cannot be created: /proc/midi-test-no-data"), std::string::npos)
        << boxes.boxes[0].text;
    EXPECT_NE(boxes.boxes[0].text.find("set XDG_DATA_HOME"), std::string::npos) << boxes.boxes[0].text;
    EXPECT_EQ(boxes.boxes[0].style, MB_OK | MB_ICONSTOP);
    QTreeView* pList = app.GetView()->GetListCtrl();
    EXPECT_EQ(RowCount(pList), 0);
    EXPECT_EQ(ColumnCount(pList), 6);
    EXPECT_EQ(HeaderText(pList, 0), "TuneTitle");
    EXPECT_TRUE(app.GetMainWnd()->isVisible());

    // The window keeps working: Delete asks for a selection, Add reports the
    // failed open and writes nothing, a sort keeps the list.
    boxes.boxes.clear();
    app.GetMainWnd()->FindCommand(ID_RECORD_DELETE)->trigger();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Select a row first");
    boxes.boxes.clear();
    {
        // The script acts inside the modal Add dialog while the trigger below is waiting for it.
        // It has to leave through Cancel, since OK fails and keeps the dialog open. The enclosing
        // block ends the script's life right after this one use.
        AddDialogScript script([](CAdd& dlg) {
            SetField(dlg, "IDC_TUNE_TITLE", "x");
            Click(dlg, "IDOK");
            EXPECT_NE(dlg.result(), IDOK); // the dialog stays open
            Click(dlg, "IDCANCEL");
        });
        app.GetMainWnd()->FindCommand(ID_RECORD_ADD)->trigger();
        EXPECT_EQ(script.runs, 1);
    }
    // The one box comes from the failed OK; Cancel adds none.
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "MIDI");
    boxes.boxes.clear();
    // A sort orders the rows in hand: it asks nothing of the database.
    app.GetView()->OnColumnClick(0);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(RowCount(pList), 0);
}

} // namespace
