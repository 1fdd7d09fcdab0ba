// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The Add/Edit dialog: Add, Edit, Cancel and Browse, on both back ends.

#include <gtest/gtest.h>

#include <filesystem>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTest>
#include <QTreeView>

#include "Add.h"
#include "AppTestSupport.h"
#include "Clicks.h"
#include "MIDIApp.h"
#include "MIDIView.h"
#include "TestCatalogue.h"

using namespace midi::test;

namespace {

// Drives the Add/Edit dialog through the view's record commands, against a small seeded catalogue.
// SetUp fills the tables and only then loads the view, so the list starts with tunes 7 and 8. A
// test picks a row if it needs one, hands Run a script that fills in fields and clicks buttons in
// the open dialog, then compares the database with the rows of the list. The seeded LastID values
// fix the identifiers that new records get: tune 42, genre 5, style 3. A last, plain test opens
// the real file dialog without a catalogue.
class AddTest : public CatalogueTest {
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        // A skip inside the base SetUp returns here rather than ending the test, so without this
        // check the inserts would still run. m_pView then stays null, which the reset in TearDown
        // accepts.
        if (IsSkipped())
            return;
        // Genre 0 and style 0 have a NULL name and count as rows, so COUNT(*) on Genre starts at
        // 2. Tune 8 has just a title, which leaves its other columns NULL or at their defaults.
        db().Exec("INSERT INTO Genre (GenreID, Genre) VALUES (0, NULL);\n"
                  "INSERT INTO Genre (GenreID, Genre) VALUES (4, 'jazz');\n"
                  "INSERT INTO Style (StyleID, Style) VALUES (0, NULL);\n"
                  "INSERT INTO Style (StyleID, Style) VALUES (2, 'swing');\n"
                  "INSERT INTO TableIDs (Tablename, LastID) VALUES ('Tune', 41);\n"
                  "INSERT INTO TableIDs (Tablename, LastID) VALUES ('Genre', 4);\n"
                  "INSERT INTO TableIDs (Tablename, LastID) VALUES ('Style', 2);\n"
                  "INSERT INTO Tune (TuneID, TuneTitle, Composer, FileName, Comments, GenreID, StyleID) VALUES "
                  "(7, 'Take Five', 'Dave', '/music/five.mid', 'quintuple', 4, 2);\n"
                  "INSERT INTO Tune (TuneID, TuneTitle) VALUES (8, 'Second')");
        m_pView = std::make_unique<CMIDIView>();
        m_pView->OnInitialUpdate();
    }
    void TearDown() override
    {
        // The view goes before the base fixture is torn down, the reverse of the order in SetUp.
        m_pView.reset();
        CatalogueTest::TearDown();
    }
    QTreeView* List() { return m_pView->GetListCtrl(); }

    // Runs Record > Add or Edit with a script for the dialog.
    void Run(bool bAdd, std::function<void(CAdd&)> script)
    {
        // The script must be in place before the command is called, because the dialog opens and
        // closes inside OnRecordAdd or OnRecordEdit.
        AddDialogScript run(std::move(script));
        if (bAdd)
            m_pView->OnRecordAdd();
        else
            m_pView->OnRecordEdit();
        // Replaced at each call, not added up: 0 means the last command opened no dialog.
        runs = run.runs;
    }
    // Dereferencing is fine here because COUNT(*) gives a row even for an empty table.
    std::string TuneCount() { return *db().Scalar("SELECT COUNT(*) FROM Tune"); }

    std::unique_ptr<CMIDIView> m_pView;
    int runs = 0;
};

TEST_P(AddTest, AddWithEveryFieldEmptyWritesNothing)
{
    SelectRow(List(), 1);
    Run(true, [](CAdd& dlg) { Click(dlg, "IDOK"); });
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(TuneCount(), "2");
    // LastID is still 41, so the empty Add did not even use up an identifier.
    EXPECT_EQ(db().Scalar("SELECT LastID FROM TableIDs WHERE Tablename = 'Tune'"), "41");
    EXPECT_EQ(RowCount(List()), 2);
    EXPECT_EQ(SelectedRows(List()), std::vector<int>{1});
}

TEST_P(AddTest, AddWithOnlyAPathStoresATuneNamedNone)
{
    // s_browse takes the place of the file dialog. It is static and outlives the test, so each
    // test that sets it puts nullptr back; otherwise later tests would get this answer too.
    CAdd::s_browse = [](QWidget*) { return std::string("/music/jigs/kesh.mid"); };
    Run(true, [](CAdd& dlg) {
        Click(dlg, "IDC_BROWSE");
        EXPECT_EQ(GetField(dlg, "IDC_PATH"), "/music/jigs/kesh.mid");
        Click(dlg, "IDOK");
    });
    CAdd::s_browse = nullptr;
    // 42 is the seeded LastID of 41 plus one.
    const auto rows = db().Query("SELECT TuneID, TuneTitle, FileName, Composer, Comments FROM Tune WHERE TuneID = 42");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][1], "none");
    EXPECT_EQ(rows[0][2], "/music/jigs/kesh.mid");
    EXPECT_EQ(rows[0][3], std::nullopt);
    EXPECT_EQ(rows[0][4], std::nullopt);
    // The cells run title, file name, comments, genre, style, composer. The file cell shows only
    // the last part of the stored path.
    EXPECT_EQ(Rows(List()).back(), "none|kesh.mid||||");
    EXPECT_EQ(RowIDs(List()).back(), 42);
}

// The file is stored under its absolute, normal name, whatever spelling was
// chosen: the same file always has the same name in the catalogue.
TEST_P(AddTest, AddStoresTheAbsoluteNormalPath)
{
    // A relative choice is resolved against the working directory of the test process, so the
    // expected name has to be built at run time.
    const std::string strCurrent = std::filesystem::current_path().string();
    const struct {
        const char* szChosen;
        std::string stored;
    } cases[] = {
        {"/music/./jigs/../jigs//kesh.mid", "/music/jigs/kesh.mid"},
        {"jigs/kesh.mid", strCurrent + "/jigs/kesh.mid"},
    };
    for (const auto& c : cases) {
        CAdd::s_browse = [&](QWidget*) { return std::string(c.szChosen); };
        Run(true, [](CAdd& dlg) {
            Click(dlg, "IDC_BROWSE");
            Click(dlg, "IDOK");
        });
        // Reset before the ASSERT below, which leaves the test at once when it fails. The hook
        // also refers to c, which ends with this pass of the loop.
        CAdd::s_browse = nullptr;
        // Both passes add to the same catalogue, so the highest TuneID, first in this order, is
        // the tune just added.
        const auto rows = db().Query("SELECT FileName FROM Tune ORDER BY TuneID DESC");
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows[0][0], c.stored) << c.szChosen;
    }
}

TEST_P(AddTest, AddFindsExistingGenresExactlyAndAddsNewOnesAfterTheTune)
{
    struct Case {
        const char* genre;
        const char* style;
        const char* storedGenreID;
        const char* storedStyleID;
        const char* genreRows;
    };
    // The cases build on each other and must stay in this order. Genre starts with 2 rows: "jazz"
    // reuses number 4, "Jazz" becomes 5 and makes 3 rows, "jazz " becomes 6 and makes 4. "Swing"
    // likewise becomes style 3 beside the existing "swing".
    const Case cases[] = {
        {"jazz", "swing", "4", "2", "2"}, // both exist: no new rows
        {"Jazz", "", "5", nullptr, "3"},  // another letter case is another genre; no style stays NULL
        {"jazz ", "Swing", "6", "3", "4"}, // a trailing blank too; identifiers: tune, genre, style
    };
    long nTuneID = 41;
    for (const Case& c : cases) {
        ++nTuneID;
        Run(true, [&](CAdd& dlg) {
            SetField(dlg, "IDC_TUNE_TITLE", "Blue Rondo");
            SetField(dlg, "IDC_GENRE", c.genre);
            SetField(dlg, "IDC_STYLE", c.style);
            SetField(dlg, "IDC_COMMENTS", "line one\nline two");
            Click(dlg, "IDOK");
        });
        const std::string where = " FROM Tune WHERE TuneID = " + std::to_string(nTuneID);
        // A null pointer in the table stands for SQL NULL. It must not reach the std::string
        // constructor, hence the choice.
        EXPECT_EQ(db().Scalar("SELECT GenreID" + where), c.storedGenreID ? std::optional<std::string>(c.storedGenreID)
                                                                          : std::nullopt)
            << c.genre;
        EXPECT_EQ(db().Scalar("SELECT StyleID" + where), c.storedStyleID ? std::optional<std::string>(c.storedStyleID)
                                                                          : std::nullopt)
            << c.style;
        EXPECT_EQ(db().Scalar("SELECT COUNT(*) FROM Genre"), c.genreRows) << c.genre;
        // The comment is stored whole; its cell shows it on one line.
        EXPECT_EQ(db().Scalar("SELECT Comments" + where), "line one\nline two");
        EXPECT_EQ(Rows(List()).back(), "Blue Rondo||line one line two|" + std::string(c.genre) + "|" + c.style + "|");
    }
    // Three tunes were added: 41 + 3 = 44.
    EXPECT_EQ(db().Scalar("SELECT LastID FROM TableIDs WHERE Tablename = 'Tune'"), "44");
}

TEST_P(AddTest, AddWithOnlyAGenreStoresTheTuneWithIt)
{
    Run(true, [](CAdd& dlg) {
        SetField(dlg, "IDC_GENRE", "reel");
        Click(dlg, "IDOK");
    });
    const auto rows = db().Query("SELECT TuneTitle, GenreID FROM Tune WHERE TuneID = 42");
    ASSERT_EQ(rows.size(), 1u);
    // A genre alone is enough for the tune to be saved, and the missing title becomes "none", as
    // it does with only a path.
    EXPECT_EQ(rows[0][0], "none");
    EXPECT_EQ(rows[0][1], "5");
    EXPECT_EQ(db().Scalar("SELECT Genre FROM Genre WHERE GenreID = 5"), "reel");
}

TEST_P(AddTest, EditWithoutSelectionAsksForOne)
{
    BoxRecorder boxes;
    Run(false, [](CAdd&) {});
    // The message comes instead of the dialog, so the empty script never ran.
    EXPECT_EQ(runs, 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Select a row first");
    EXPECT_EQ(boxes.boxes[0].caption, "Edit");
    EXPECT_EQ(boxes.boxes[0].style, MB_OK);
    // Over the main window (the view's), like Delete's box, not the unshown dialog.
    ASSERT_NE(boxes.boxes[0].parent, nullptr);
    EXPECT_EQ(boxes.boxes[0].parent->window(), m_pView->window());
}

TEST_P(AddTest, EditLeavesNoRowSelectedSoTheNextEditOrDeleteAsksForARow)
{
    db().Exec("INSERT INTO Tune (TuneID, TuneTitle) VALUES (9, 'Third')");
    for (const int nRow : {0, 1, 2}) { // first, middle, last
        // Reloads the list. On the first pass this brings in tune 9, which was inserted behind the
        // view's back.
        m_pView->OnInitialUpdate();
        const long nTuneID = RowIDs(List())[static_cast<size_t>(nRow)];
        SelectRow(List(), nRow);
        Run(false, [nRow](CAdd& dlg) {
            SetField(dlg, "IDC_COMPOSER", "edited " + std::to_string(nRow));
            Click(dlg, "IDOK");
        });
        EXPECT_EQ(db().Scalar("SELECT Composer FROM Tune WHERE TuneID = " + std::to_string(nTuneID)),
                  "edited " + std::to_string(nRow));
        // Selected and current are separate states in a Qt view: the edit clears the selection,
        // while the current index stays on the edited tune.
        EXPECT_TRUE(SelectedRows(List()).empty()) << "row " << nRow;
        // The list's current row is still the edited tune, not a neighbour.
        ASSERT_TRUE(List()->currentIndex().isValid()) << "row " << nRow;
        EXPECT_EQ(List()->currentIndex().data(Qt::UserRole).toLongLong(), nTuneID) << "row " << nRow;

        BoxRecorder boxes;
        // The script serves as a trap: it runs only if Edit opens the dialog after all.
        Run(false, [](CAdd&) { ADD_FAILURE() << "Edit opened without a selected row"; });
        m_pView->OnRecordDelete();
        ASSERT_EQ(boxes.boxes.size(), 2u) << "row " << nRow;
        EXPECT_EQ(boxes.boxes[0].text + "|" + boxes.boxes[0].caption, "Select a row first|Edit");
        EXPECT_EQ(boxes.boxes[1].text + "|" + boxes.boxes[1].caption, "Select a row first|Delete");
    }
    // Still tunes 7, 8 and 9, so Delete without a selected row removed nothing.
    EXPECT_EQ(TuneCount(), "3");
}

TEST_P(AddTest, TypedTextsStopAtTheColumnLength)
{
    const QString strLong(300, QChar(u'\u00e9')); // two bytes each in UTF-8
    Run(true, [&](CAdd& dlg) {
        for (const char* szId : {"IDC_TUNE_TITLE", "IDC_COMPOSER", "IDC_GENRE", "IDC_STYLE"}) {
            auto* pEdit = dlg.findChild<QLineEdit*>(szId);
            pEdit->setFocus();
            miditest::TypeText(pEdit, strLong);
            // The limit counts characters, not bytes: 255 of these take 510 bytes in UTF-8.
            EXPECT_EQ(pEdit->text().size(), 255) << szId;
        }
        auto* pComments = dlg.findChild<QPlainTextEdit*>("IDC_COMMENTS");
        miditest::TypeText(pComments, strLong.left(200));
        // A paste past the limit keeps only what fits.
        pComments->insertPlainText(QString(100, QChar(u'x')));
        // 200 typed characters leave room for 55 of the 100 pasted ones.
        EXPECT_EQ(pComments->toPlainText(), strLong.left(200) + QString(55, QChar(u'x')));
        Click(dlg, "IDOK");
    });
    const auto rows = db().Query("SELECT TuneTitle, Composer, Comments FROM Tune WHERE TuneID = 42");
    ASSERT_EQ(rows.size(), 1u);
    const std::string strStored = strLong.left(255).toStdString();
    EXPECT_EQ(rows[0][0], strStored);
    EXPECT_EQ(rows[0][1], strStored);
    EXPECT_EQ(rows[0][2], (strLong.left(200) + QString(55, QChar(u'x'))).toStdString());
    EXPECT_EQ(db().Scalar("SELECT Genre FROM Genre WHERE GenreID = 5"), strStored);
}

TEST_P(AddTest, EditShowsTheTuneAndClearingTheGenreStoresZero)
{
    SelectRow(List(), 0);
    Run(false, [](CAdd& dlg) {
        EXPECT_EQ(GetField(dlg, "IDC_TUNE_TITLE"), "Take Five");
        EXPECT_EQ(GetField(dlg, "IDC_COMPOSER"), "Dave");
        EXPECT_EQ(GetField(dlg, "IDC_PATH"), "/music/five.mid");
        EXPECT_EQ(GetField(dlg, "IDC_COMMENTS"), "quintuple");
        EXPECT_EQ(GetField(dlg, "IDC_GENRE"), "jazz");
        EXPECT_EQ(GetField(dlg, "IDC_STYLE"), "swing");
        SetField(dlg, "IDC_GENRE", "");
        SetField(dlg, "IDC_TUNE_TITLE", "Take 5");
        Click(dlg, "IDOK");
    });
    const auto rows = db().Query("SELECT TuneTitle, GenreID, StyleID, FileName FROM Tune WHERE TuneID = 7");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "Take 5");
    // An emptied genre is stored as 0 here, the row with the NULL name, whereas a style left empty
    // in Add stays NULL. The genre cell is blank.
    EXPECT_EQ(rows[0][1], "0");
    EXPECT_EQ(rows[0][2], "2");
    EXPECT_EQ(rows[0][3], "/music/five.mid");
    // The row keeps its place and its TuneID, and is no longer selected.
    EXPECT_EQ(Rows(List()).front(), "Take 5|five.mid|quintuple||swing|Dave");
    EXPECT_EQ(RowIDs(List()), (std::vector<long>{7, 8}));
    EXPECT_TRUE(SelectedRows(List()).empty());
}

TEST_P(AddTest, CancelInEditModeWritesNothing)
{
    SelectRow(List(), 0);
    Run(false, [](CAdd& dlg) {
        SetField(dlg, "IDC_TUNE_TITLE", "changed");
        Click(dlg, "IDCANCEL");
        EXPECT_EQ(dlg.result(), IDCANCEL);
    });
    EXPECT_EQ(db().Scalar("SELECT TuneTitle FROM Tune WHERE TuneID = 7"), "Take Five");
    EXPECT_EQ(Rows(List()).front(), "Take Five|five.mid|quintuple|jazz|swing|Dave");
    // Leaving the dialog with Cancel clears the selection too, just as OK does.
    EXPECT_TRUE(SelectedRows(List()).empty());
}

TEST_P(AddTest, BrowseCancelledInEditModeEmptiesThePathAndOkStoresNull)
{
    SelectRow(List(), 0);
    // An empty string is how the hook reports a cancelled file dialog.
    CAdd::s_browse = [](QWidget*) { return std::string(); };
    Run(false, [](CAdd& dlg) {
        Click(dlg, "IDC_BROWSE");
        EXPECT_EQ(GetField(dlg, "IDC_PATH"), "");
        Click(dlg, "IDOK");
    });
    CAdd::s_browse = nullptr;
    EXPECT_EQ(db().Scalar("SELECT FileName FROM Tune WHERE TuneID = 7"), std::nullopt);
    EXPECT_EQ(Rows(List()).front(), "Take Five||quintuple|jazz|swing|Dave");
}

TEST_P(AddTest, BrowseCancelledAfterAChoiceKeepsTheChoice)
{
    int nCall = 0;
    // The first call chooses a file and later ones cancel. Unlike the path loaded by Edit in the
    // test above, one chosen in this same dialog survives the cancel.
    CAdd::s_browse = [&](QWidget*) { return ++nCall == 1 ? std::string("/a/b.mid") : std::string(); };
    Run(true, [](CAdd& dlg) {
        Click(dlg, "IDC_BROWSE");
        Click(dlg, "IDC_BROWSE");
        EXPECT_EQ(GetField(dlg, "IDC_PATH"), "/a/b.mid");
        Click(dlg, "IDCANCEL");
    });
    CAdd::s_browse = nullptr;
    EXPECT_EQ(TuneCount(), "2");
}

TEST_P(AddTest, BrowseOpensInTheFolderOfThePathElseOfTheLastFileChosen)
{
    // The folder is kept in QSettings, which outlasts the process, so a value left by an earlier
    // run would break the first expectation.
    QSettings(CMIDIApp::kRegistryKey, CMIDIApp::kAppName).remove(CAdd::kLastBrowseFolderKey);
    const std::filesystem::path tunes = db().Folder() / "tunes";
    std::filesystem::create_directories(tunes);
    CAdd::s_browse = [&](QWidget*) { return (tunes / "reel.mid").string(); };
    Run(true, [](CAdd& dlg) {
        EXPECT_EQ(dlg.BrowseFolder(), "");
        Click(dlg, "IDC_BROWSE");
        // Cancelling the Add dialog does not undo the remembered folder, as the second Run shows.
        Click(dlg, "IDCANCEL");
    });
    CAdd::s_browse = nullptr;
    // The next dialog, in the next run too, starts where the last file was.
    Run(true, [&](CAdd& dlg) {
        EXPECT_EQ(dlg.BrowseFolder().toStdString(), tunes.string());
        // A path in the box wins.
        SetField(dlg, "IDC_PATH", (db().Folder() / "other.mid").string());
        EXPECT_EQ(dlg.BrowseFolder().toStdString(), db().Folder().string());
        Click(dlg, "IDCANCEL");
    });
}

TEST_P(AddTest, EditOfATuneAnotherToolRemovedWritesNothing)
{
    SelectRow(List(), 0);
    // Deleted straight in the database after the row was selected, so the list still offers tune 7
    // to Edit.
    db().Exec("DELETE FROM Tune WHERE TuneID = 7");
    BoxRecorder boxes;
    bool bStillOpen = false;
    Run(false, [&](CAdd& dlg) {
        Click(dlg, "IDOK");
        // Read inside the script, right after the click, while the dialog still exists.
        bStillOpen = dlg.result() != IDOK;
    });
    // OK finds no row to change: the error ends the save, the dialog stays.
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "MIDI");
    EXPECT_EQ(boxes.boxes[0].style, MB_OK | MB_ICONSTOP);
    EXPECT_TRUE(bStillOpen);
    // Only tune 8 is left: the failed save did not insert tune 7 again.
    EXPECT_EQ(TuneCount(), "1");
    EXPECT_EQ(db().Scalar("SELECT COUNT(*) FROM Genre"), "2");
}

// The TEST_P cases above run only through this instantiation, once for each back end.
MIDI_INSTANTIATE_BACKENDS(AddTest);

TEST(AddBrowse, FileDialogStartsWithMidFilesAndStarDotMidInTheNameBox)
{
    CAdd dlg;
    QString strNameBox;
    QStringList filters;
    bool bSeen = false;
    // The file dialog is modal: look at it from inside its own loop, then cancel.
    std::function<void()> poll = [&] {
        // Gives null while no modal widget is up, and also when the active one is not a file
        // dialog; the poll then tries again 10 ms later.
        auto* pFiles = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!pFiles) {
            QTimer::singleShot(10, poll);
            return;
        }
        bSeen = true;
        // Finds the name box by the object name Qt gives it in its own file dialog. If it is not
        // there, strNameBox stays empty and the comparison below fails.
        if (auto* pName = pFiles->findChild<QLineEdit*>("fileNameEdit"))
            strNameBox = pName->text();
        filters = pFiles->nameFilters();
        pFiles->reject();
    };
    // Started before the click, because Click does not return until the file dialog has closed.
    // The lambda refers to itself and to the locals, which live until then.
    QTimer::singleShot(10, poll);
    Click(dlg, "IDC_BROWSE");
    ASSERT_TRUE(bSeen);
    EXPECT_EQ(strNameBox, "*.mid");
    // value(0) gives an empty string for an empty list, so a missing filter fails the test instead
    // of stopping the program.
    EXPECT_EQ(filters.value(0), "MIDI Files (*.mid)");
    EXPECT_EQ(GetField(dlg, "IDC_PATH"), ""); // cancelled before any choice
}

} // namespace
