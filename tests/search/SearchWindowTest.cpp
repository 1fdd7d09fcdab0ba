// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The Search Melody dialog, the results dialogs and the view's Search commands
// end to end on the offscreen platform, over a temporary SQLite catalogue whose
// tunes name MIDI files that the tests write.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <numeric>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Clicks.h"
#include "CodeCache.h"
#include "DirTreeCtrl.h"
#include "GetDirDlg.h"
#include "MIDIView.h"
#include "MelodySearchResultDirDlg.h"
#include "MelodySearchResultDlg.h"
#include "MidiWriter.h"
#include "PositionColumn.h"
#include "ModalScript.h"
#include "RawAudio.h"
#include "SearchFlags.h"
#include "TestCatalogue.h"
#include "TunePlayer.h"
#include "UserStringDlg.h"
#include <ostream>

using namespace searchtest;
using miditest::BuildFile;
using miditest::Melody;
using miditest::TempDir;
using miditest::WriteFile;

namespace {

QComboBox* Box(QWidget* pDlg, int n)
{
    return Child<QComboBox>(pDlg, ("IDC_NOTE" + std::to_string(n)).c_str());
}

// Types text into note box n as a person would.
void Type(QWidget* pDlg, int n, const char* text)
{
    QLineEdit* pEdit = Box(pDlg, n)->lineEdit();
    pEdit->clear();
    miditest::TypeText(pEdit, QString::fromUtf8(text));
}

void Click(QWidget* pDlg, const char* name)
{
    Child<QPushButton>(pDlg, name)->click();
}

// Clicks a header whose sort shows the progress strip, and Cancel on the
// strip as soon as it is there; false when there was no Cancel to click.
bool ClickHeaderThenCancel(QWidget* pDlg, QTreeView* pList, int nColumn)
{
    bool bCancelled = false;
    QTimer::singleShot(0, pDlg, [&] {
        if (auto* pCancel = pDlg->findChild<QPushButton*>("IDC_STATUS_CANCEL")) {
            QTest::mouseClick(pCancel, Qt::LeftButton);
            bCancelled = true;
        }
    });
    miditest::ClickHeader(pList, nColumn);
    return bCancelled;
}

// The rows' texts by column number, the position column left out (Positions).
std::vector<std::vector<std::string>> Rows(QWidget* pDlg)
{
    auto* pList = Child<QTreeWidget>(pDlg, "IDC_RESULT_LIST");
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < pList->topLevelItemCount(); ++i) {
        std::vector<std::string> row;
        for (int c = 0; c < pList->columnCount(); ++c)
            if (pList->headerItem()->text(c) != "Position")
                row.push_back(pList->topLevelItem(i)->text(c).toStdString());
        rows.push_back(row);
    }
    return rows;
}

// The texts of the position column, row by row, once every row's position
// has been found (the rows of these lists are all in view).
std::vector<std::string> Positions(QWidget* pDlg)
{
    auto* pList = Child<QTreeWidget>(pDlg, "IDC_RESULT_LIST");
    std::vector<std::string> positions;
    auto read = [&] {
        positions.clear();
        for (int c = 0; c < pList->columnCount(); ++c)
            if (pList->headerItem()->text(c) == "Position")
                for (int i = 0; i < pList->topLevelItemCount(); ++i)
                    positions.push_back(pList->topLevelItem(i)->text(c).toStdString());
        return std::find(positions.begin(), positions.end(), kPositionPending) == positions.end();
    };
    miditest::RunUntil(read);
    return positions;
}

std::string Header(QWidget* pDlg, int nColumn)
{
    return Child<QTreeWidget>(pDlg, "IDC_RESULT_LIST")->headerItem()->text(nColumn).toStdString();
}

// Sets "Wrong notes allowed" as a person does: a click in its box, then the
// Up or Down key until it shows n.
void SetWrongNotes(QWidget* pDlg, int n)
{
    auto* pSpin = Child<QSpinBox>(pDlg, "IDC_WRONG_NOTES");
    auto* pEdit = pSpin->findChild<QLineEdit*>();
    QTest::mouseClick(pEdit, Qt::LeftButton, Qt::NoModifier, pEdit->rect().center());
    ASSERT_EQ(pDlg->focusWidget(), pSpin);
    while (pSpin->value() != n) {
        const int nBefore = pSpin->value();
        QTest::keyClick(pDlg->focusWidget(), n > nBefore ? Qt::Key_Up : Qt::Key_Down);
        ASSERT_NE(pSpin->value(), nBefore) << "stuck at " << nBefore;
    }
}

// The header texts of a result list in the order they are shown.
std::vector<std::string> ShownHeaders(QWidget* pDlg)
{
    auto* pList = Child<QTreeWidget>(pDlg, "IDC_RESULT_LIST");
    std::vector<std::string> headers;
    for (int i = 0; i < pList->columnCount(); ++i)
        headers.push_back(pList->headerItem()->text(pList->header()->logicalIndex(i)).toStdString());
    return headers;
}

class SearchWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_bSearchCancelled = 0;
        g_bSearchAborted = 0;
    }

    std::string Midi(const std::string& name, std::initializer_list<int> keys)
    {
        const std::string path = dir / name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        WriteFile(path, BuildFile({Melody(keys)}));
        return path;
    }

    void AddTune(long id, const std::string& title, const std::string& fileName)
    {
        db.Exec("INSERT INTO Tune (TuneID, TuneTitle, FileName) VALUES (" + std::to_string(id) + ", '" + title +
                "', '" + fileName + "')");
    }

    // Enters C D E in the Search Melody dialog and presses Search.
    static void SearchCDE(QWidget* pDlg)
    {
        Type(pDlg, 1, "C");
        Type(pDlg, 2, "D");
        Type(pDlg, 3, "E");
        Click(pDlg, "IDC_SEARCH");
    }

    midi::test::TestCatalogue db;
    TempDir dir;
    ModalScript script;
    CMIDIView view;
};

// --- Search Melody dialog -------------------------------------------------

TEST_F(SearchWindowTest, OpensWithBothOptionsTickedFocusInBoxOneAndNotesInPitchOrder)
{
    std::vector<long> ids;
    std::vector<std::string> files;
    std::string text;
    UserStringDlg dlg(&ids, &text, false, &files);
    script.Then("IDD_SEARCH_MELODY", [](QWidget* pDlg) {
        EXPECT_EQ(pDlg->windowTitle(), "Search Melody");
        EXPECT_TRUE(Child<QCheckBox>(pDlg, "IDC_ALL_KEYS")->isChecked());
        EXPECT_TRUE(Child<QCheckBox>(pDlg, "IDC_IGNORE_HARMONY")->isChecked());
        QWidget* pFocus = pDlg->focusWidget();
        EXPECT_TRUE(pFocus == Box(pDlg, 1) || pFocus == Box(pDlg, 1)->lineEdit());
        for (int n = 1; n <= 12; ++n) {
            QComboBox* pBox = Box(pDlg, n);
            QStringList items;
            for (int i = 0; i < pBox->count(); ++i)
                items << pBox->itemText(i);
            EXPECT_EQ(items.join(' '), "C C# D D# E F F# G G# A A# B") << n;
            EXPECT_EQ(pBox->currentIndex(), -1);
            EXPECT_TRUE(pBox->currentText().isEmpty());
        }
        Click(pDlg, "IDCANCEL");
    });
    EXPECT_EQ(dlg.exec(), IDCANCEL);
    EXPECT_TRUE(script.Done());
}

TEST_F(SearchWindowTest, TypingClearsTheListSelectionAndPickingGivesTheListNote)
{
    std::vector<long> ids;
    std::vector<std::string> files;
    std::string text;
    UserStringDlg dlg(&ids, &text, false, &files);
    dlg.show();
    QComboBox* pBox1 = dlg.NoteBox(0);
    pBox1->setCurrentIndex(2); // "D" picked
    QTest::keyClicks(pBox1->lineEdit(), "b");
    EXPECT_EQ(pBox1->currentIndex(), -1);
    EXPECT_EQ(pBox1->currentText(), "Db");
    dlg.NoteBox(1)->setFocus();
    EXPECT_EQ(pBox1->currentIndex(), -1);

    Type(&dlg, 2, "E"); // typed like the list item, still a typed note
    dlg.NoteBox(2)->setFocus();
    EXPECT_EQ(dlg.NoteBox(1)->currentIndex(), -1);
    dlg.NoteBox(2)->setCurrentIndex(3); // "D#" picked
    dlg.OnSearch();
    EXPECT_EQ(text, "Db E D# ");
    EXPECT_EQ(dlg.m_strMelodyCode, "CeD");
}

struct RejectCase {
    const char* name;
    std::vector<const char*> boxes; // texts of boxes 1, 2, ...
    const char* message;
    const char* caption;
    int nFocusBox;
};

// Test names show the case name rather than the bytes of the case.
void PrintTo(const RejectCase& c, std::ostream* os)
{
    *os << c.name;
}

class RejectedBoxTest : public SearchWindowTest, public ::testing::WithParamInterface<RejectCase> {};

TEST_P(RejectedBoxTest, ShowsTheMessageMovesTheFocusAndSearchesNothing)
{
    const RejectCase& c = GetParam();
    AddTune(1, "Hit", Midi("a.mid", {60, 62, 64, 65, 67}));
    std::vector<long> ids;
    std::vector<std::string> files;
    std::string text;
    UserStringDlg dlg(&ids, &text, false, &files);
    script.Then("IDD_SEARCH_MELODY", [&](QWidget* pDlg) {
        for (size_t i = 0; i < c.boxes.size(); ++i)
            Type(pDlg, static_cast<int>(i) + 1, c.boxes[i]);
        Click(pDlg, "IDC_SEARCH");
        ASSERT_EQ(script.boxes.size(), 1u);
        EXPECT_EQ(script.boxes[0].text, c.message);
        EXPECT_EQ(script.boxes[0].caption, c.caption);
        EXPECT_EQ(script.boxes[0].style, MB_OK);
        QWidget* pFocus = pDlg->focusWidget();
        EXPECT_TRUE(pFocus == Box(pDlg, c.nFocusBox) || pFocus == Box(pDlg, c.nFocusBox)->lineEdit());
        EXPECT_TRUE(text.empty());
        EXPECT_TRUE(dlg.m_strMelodyCode.empty());
        EXPECT_TRUE(pDlg->isVisible());
        // Corrected, a second press searches the melody once.
        Type(pDlg, c.nFocusBox, "F");
        if (c.nFocusBox > 1 && Box(pDlg, 1)->currentText().isEmpty())
            Type(pDlg, 1, "C");
        Click(pDlg, "IDC_SEARCH");
    });
    EXPECT_EQ(dlg.exec(), IDOK);
    EXPECT_EQ(script.boxes.size(), 1u);
    EXPECT_EQ(std::count(text.begin(), text.end(), ' '), static_cast<long>(dlg.m_strMelodyCode.size()));
    EXPECT_TRUE(script.Done());
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, RejectedBoxTest,
    ::testing::Values(RejectCase{"FirstEmpty", {"", "C"}, "Enter a Melody", "No Input", 1},
                      RejectCase{"FirstTooLong", {"C##"}, "Only Two Characters Allowed", "Input Error", 1},
                      RejectCase{"FirstInvalid", {"H"}, "Invalid Note", "Input Error", 1},
                      RejectCase{"FirstAccented", {"\xc3\xa9#"}, "Invalid Note", "Input Error", 1},
                      RejectCase{"FourthInvalid", {"C", "D", "E", "X"}, "Invalid Note", "Input Error", 4},
                      RejectCase{"FifthTooLong", {"C", "D", "E", "F", "C##"}, "Only Two Characters Allowed",
                                 "Input Error", 5}),
    [](const auto& info) { return std::string(info.param.name); });

struct CloseCase {
    const char* name;
    int nKey;            // a key pressed in note box 2 (or on szFocus), or 0
    bool bCancel;        // the Cancel button
    int nExpected;
    const char* szFocus = nullptr; // a control that has the focus when nKey is pressed
    bool bSearched = false;        // whether the search ran
};

// Test names show the case name rather than the bytes of the case.
void PrintTo(const CloseCase& c, std::ostream* os)
{
    *os << c.name;
}

class ClosingTest : public SearchWindowTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(ClosingTest, EnterSearchesFromAnywhereButCancelEscapeAndCancelGiveCancel)
{
    const CloseCase& c = GetParam();
    AddTune(1, "Hit", Midi("a.mid", {60, 62, 64}));
    std::vector<long> ids;
    std::vector<std::string> files;
    std::string text;
    UserStringDlg dlg(&ids, &text, false, &files);
    script.Then("IDD_SEARCH_MELODY", [&](QWidget* pDlg) {
        Type(pDlg, 1, "C");
        Type(pDlg, 2, "D");
        if (c.bCancel) {
            Click(pDlg, "IDCANCEL");
        } else if (c.szFocus) {
            Child<QWidget>(pDlg, c.szFocus)->setFocus(Qt::TabFocusReason);
            QTest::keyClick(pDlg->focusWidget(), static_cast<Qt::Key>(c.nKey));
        } else {
            QTest::keyClick(Box(pDlg, 2)->lineEdit(), static_cast<Qt::Key>(c.nKey));
        }
    });
    EXPECT_EQ(dlg.exec(), c.nExpected);
    EXPECT_EQ(ids, c.bSearched ? std::vector<long>{1} : std::vector<long>{});
    EXPECT_EQ(text, c.bSearched ? "C D " : "");
    EXPECT_TRUE(script.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ClosingTest,
    ::testing::Values(CloseCase{"EnterInANoteBox", Qt::Key_Return, false, IDOK, nullptr, true},
                      CloseCase{"KeypadEnterInANoteBox", Qt::Key_Enter, false, IDOK, nullptr, true},
                      CloseCase{"EnterInWrongNotes", Qt::Key_Return, false, IDOK, "IDC_WRONG_NOTES", true},
                      CloseCase{"EnterOnACheckBox", Qt::Key_Return, false, IDOK, "IDC_IGNORE_HARMONY", true},
                      CloseCase{"Escape", Qt::Key_Escape, false, IDCANCEL},
                      CloseCase{"CancelButton", 0, true, IDCANCEL},
                      CloseCase{"EnterOnSearch", Qt::Key_Return, false, IDOK, "IDC_SEARCH", true},
                      CloseCase{"EnterOnCancel", Qt::Key_Return, false, IDCANCEL, "IDCANCEL"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SearchWindowTest, WrongNotesBoxStartsAtNoneUnderTheCheckBoxesClearOfTheOtherControls)
{
    std::vector<long> ids;
    std::vector<std::string> files;
    std::string text;
    UserStringDlg dlg(&ids, &text, false, &files);
    dlg.show();
    auto* pSpin = Child<QSpinBox>(&dlg, "IDC_WRONG_NOTES");
    EXPECT_EQ(pSpin->value(), 0);
    EXPECT_EQ(pSpin->minimum(), 0);
    EXPECT_EQ(pSpin->maximum(), 3);
    const QLabel* pLabel = nullptr;
    for (const QLabel* p : dlg.findChildren<QLabel*>())
        if (p->text() == "&Wrong notes allowed")
            pLabel = p;
    ASSERT_NE(pLabel, nullptr);
    EXPECT_EQ(pLabel->buddy(), pSpin);
    EXPECT_TRUE(pLabel->isVisible() && pSpin->isVisible());

    const QRect allKeys = Child<QCheckBox>(&dlg, "IDC_ALL_KEYS")->geometry();
    EXPECT_GT(pSpin->geometry().top(), allKeys.bottom());
    EXPECT_GE(pLabel->geometry().left(), allKeys.left());
    EXPECT_TRUE(dlg.rect().contains(pSpin->geometry()));
    EXPECT_TRUE(dlg.rect().contains(pLabel->geometry()));
    for (const QWidget* pOther : dlg.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (pOther == pSpin || pOther == pLabel)
            continue;
        EXPECT_FALSE(pOther->geometry().intersects(pSpin->geometry())) << pOther->objectName().toStdString();
        EXPECT_FALSE(pOther->geometry().intersects(pLabel->geometry())) << pOther->objectName().toStdString();
    }
}

TEST_F(SearchWindowTest, TooManyWrongNotesForTheMelodyAreRefused)
{
    AddTune(1, "Near", Midi("near.mid", {60, 62, 63, 65}));
    std::vector<long> ids;
    std::vector<std::string> files;
    std::string text;
    UserStringDlg dlg(&ids, &text, false, &files);
    script.Then("IDD_SEARCH_MELODY", [&](QWidget* pDlg) {
        for (int n = 1; n <= 4; ++n)
            Type(pDlg, n, std::string(1, "CDEF"[n - 1]).c_str());
        SetWrongNotes(pDlg, 2);
        Click(pDlg, "IDC_SEARCH");
        ASSERT_EQ(script.boxes.size(), 1u);
        EXPECT_EQ(script.boxes[0].text, "Too many wrong notes for a melody of 4 notes");
        EXPECT_EQ(script.boxes[0].caption, "Input Error");
        EXPECT_EQ(script.boxes[0].style, MB_OK);
        EXPECT_TRUE(pDlg->isVisible());
        EXPECT_EQ(pDlg->focusWidget(), Child<QSpinBox>(pDlg, "IDC_WRONG_NOTES"));
        EXPECT_TRUE(text.empty());
        EXPECT_TRUE(dlg.m_strMelodyCode.empty());
        EXPECT_TRUE(ids.empty());
        // One wrong note is within the limit of four notes.
        SetWrongNotes(pDlg, 1);
        Click(pDlg, "IDC_SEARCH");
    });
    EXPECT_EQ(dlg.exec(), IDOK);
    EXPECT_EQ(script.boxes.size(), 1u);
    EXPECT_EQ(ids, std::vector<long>{1});
    EXPECT_EQ(text, "C D E F ");
    EXPECT_TRUE(script.Done());
}

// --- Search > MelodyDatabase ----------------------------------------------

TEST_F(SearchWindowTest, CatalogueSearchListsHitsInOrderSortsAndShowsPaths)
{
    const std::string zeta = Midi("sub/Zeta.mid", {60, 62, 64});
    const std::string alpha = Midi("alpha.mid", {59, 60, 62, 64});
    AddTune(4, "zeta tune", zeta);
    AddTune(5, "Miss", Midi("miss.mid", {60, 60, 60}));
    AddTune(6, "Alpha tune", alpha);
    AddTune(7, "Empty path", "");

    script.Then("IDD_SEARCH_MELODY", SearchCDE).Then("IDD_RESULTS_DATABASE", [&](QWidget* pDlg) {
        EXPECT_EQ(pDlg->windowTitle(), "Melody Search Results Database");
        EXPECT_EQ(Header(pDlg, 0), "TuneTitle");
        EXPECT_EQ(Header(pDlg, 1), "FileName");
        EXPECT_EQ(Rows(pDlg), (std::vector<std::vector<std::string>>{{"zeta tune", "Zeta.mid"},
                                                                       {"Alpha tune", "alpha.mid"}}));
        EXPECT_EQ(Child<QLabel>(pDlg, "IDC_MELODY_LABEL")->text(), "C D E ");

        auto* pList = Child<QTreeWidget>(pDlg, "IDC_RESULT_LIST");
        // Sorting by title with a click on its header, twice the same way; by
        // file name ignoring case.
        for (int i = 0; i < 2; ++i) {
            miditest::ClickHeader(pList, 0);
            EXPECT_EQ(Rows(pDlg)[0][0], "Alpha tune");
        }
        miditest::ClickHeader(pList, 1);
        EXPECT_EQ(Rows(pDlg)[0][1], "alpha.mid");
        // Where the melody is; a click on that header sorts by time.
        const std::string start = "bar 1 beat 1 \u00B7 0:00.0 \u00B7 track 1 ch 1";
        const std::string second = "bar 1 beat 2 \u00B7 0:00.5 \u00B7 track 1 ch 1";
        EXPECT_EQ(Positions(pDlg), (std::vector<std::string>{second, start}));
        miditest::ClickHeader(pList, 2);
        EXPECT_EQ(Positions(pDlg), (std::vector<std::string>{start, second}));
        EXPECT_EQ(Rows(pDlg)[0][1], "Zeta.mid");
        miditest::ClickHeader(pList, 1);

        Click(pDlg, "IDC_FILE_PATH");
        ASSERT_EQ(script.boxes.size(), 1u);
        EXPECT_EQ(script.boxes[0].text, "Select a row first");
        EXPECT_EQ(script.boxes[0].caption, "No Input");

        miditest::ClickRow(pList, 1);
        Click(pDlg, "IDC_FILE_PATH");
        ASSERT_EQ(script.boxes.size(), 2u);
        EXPECT_EQ(script.boxes[1].text, zeta);
        EXPECT_EQ(script.boxes[1].caption, "File Path");
        EXPECT_EQ(script.boxes[1].style, MB_OK);
        EXPECT_FALSE(pList->topLevelItem(1)->isSelected());
        Click(pDlg, "IDCANCEL");
    });

    view.OnSearchMelodyDatabase();

    EXPECT_TRUE(script.Done());
    EXPECT_EQ(script.visited, (std::vector<std::string>{"IDD_SEARCH_MELODY", "IDD_RESULTS_DATABASE"}));
    EXPECT_EQ(view.m_TuneIDs, (std::vector<long>{4, 6}));
    EXPECT_EQ(view.m_strMelodyText, "C D E ");
}

// A cache of file codes of the test's own, in folder.
void UseCacheIn(const std::string& folder)
{
    ::setenv("XDG_CACHE_HOME", folder.c_str(), 1);
}

// The entries the cache of file codes holds now.
std::size_t CachedEntries()
{
    std::string strProblem;
    const std::unique_ptr<CCodeCache> pCache = CCodeCache::Open(CCodeCache::DefaultPath(), strProblem);
    return pCache ? pCache->LoadedEntries() : 0;
}

// The catalogue run reads through the cache (on while no application says
// otherwise); a file changed since, even to one of the same size, is read again.
TEST_F(SearchWindowTest, CatalogueSearchAgainUsesTheCacheAndSeesChangedFiles)
{
    UseCacheIn(dir / "cache");
    AddTune(1, "Hit", Midi("hit.mid", {60, 62, 64}));
    AddTune(2, "Miss", Midi("miss.mid", {60, 60, 60}));
    auto search = [&] {
        script.Then("IDD_SEARCH_MELODY", SearchCDE).Then("IDD_RESULTS_DATABASE", [](QWidget* pDlg) {
            Click(pDlg, "IDCANCEL");
        });
        view.OnSearchMelodyDatabase();
        EXPECT_TRUE(script.Done());
        return view.m_TuneIDs;
    };
    EXPECT_EQ(search(), (std::vector<long>{1}));
    EXPECT_EQ(CachedEntries(), 2u);
    EXPECT_EQ(search(), (std::vector<long>{1}));
    Midi("miss.mid", {60, 62, 64});
    Midi("hit.mid", {60, 62, 62});
    EXPECT_EQ(search(), (std::vector<long>{2}));
    EXPECT_TRUE(script.boxes.empty());
}

TEST_F(SearchWindowTest, CatalogueSearchWithoutHitsSaysNoMatchingTunes)
{
    AddTune(1, "Miss", Midi("miss.mid", {60, 60, 60}));
    script.Then("IDD_SEARCH_MELODY", SearchCDE);

    view.OnSearchMelodyDatabase();

    ASSERT_EQ(script.boxes.size(), 1u);
    EXPECT_EQ(script.boxes[0].text, "No Matching Tunes");
    EXPECT_EQ(script.boxes[0].caption, "Result");
    EXPECT_EQ(script.boxes[0].style, MB_OK);
    EXPECT_EQ(script.visited, (std::vector<std::string>{"IDD_SEARCH_MELODY"}));
}

TEST_F(SearchWindowTest, MissingFileIsReportedAndLaterHitsStillFoundTwoRecordsOfOneFileBothListed)
{
    const std::string hit = Midi("hit.mid", {60, 62, 64});
    const std::string missing = dir / "gone.mid";
    AddTune(1, "Gone", missing);
    AddTune(2, "First", hit);
    AddTune(3, "Second", hit);
    script.Then("IDD_SEARCH_MELODY", SearchCDE).Then("IDD_RESULTS_DATABASE", [](QWidget* pDlg) {
        EXPECT_EQ(Rows(pDlg).size(), 2u);
        Click(pDlg, "IDCANCEL");
    });

    view.OnSearchMelodyDatabase();

    ASSERT_EQ(script.boxes.size(), 1u);
    EXPECT_EQ(script.boxes[0].text, missing + " was not found.");
    EXPECT_EQ(script.boxes[0].style, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(view.m_TuneIDs, (std::vector<long>{2, 3}));
    EXPECT_TRUE(script.Done());
}

// The strip's Cancel pressed while the run works (from inside the message box
// that a missing file raises, so the press lands between two files).
TEST_F(SearchWindowTest, CancelledCatalogueSearchShowsNothing)
{
    const std::string hit = Midi("hit.mid", {60, 62, 64});
    AddTune(1, "One", hit);
    AddTune(2, "Two", hit);
    AddTune(3, "Gone", dir / "gone.mid");
    AddTune(4, "Four", hit);
    AddTune(5, "Five", hit);
    bool bStripSeen = false;
    script.onBox = [&](const ModalScript::Box&) {
        QWidget* pDlg = QApplication::activeModalWidget();
        ASSERT_NE(pDlg, nullptr);
        QWidget* pStrip = pDlg->findChild<QWidget*>("STATUS");
        ASSERT_NE(pStrip, nullptr);
        bStripSeen = pStrip->isVisible() && pStrip->geometry() == QRect(0, 0, 210, 22);
        Child<QPushButton>(pStrip, "IDC_STATUS_CANCEL")->click();
    };
    script.Then("IDD_SEARCH_MELODY", SearchCDE);

    view.OnSearchMelodyDatabase();

    EXPECT_TRUE(bStripSeen);
    EXPECT_EQ(script.boxes.size(), 1u); // the missing file's message, nothing after
    EXPECT_EQ(view.m_TuneIDs, (std::vector<long>{1, 2}));
    EXPECT_EQ(g_bSearchCancelled, 1);
    EXPECT_EQ(script.visited, (std::vector<std::string>{"IDD_SEARCH_MELODY"}));
}

TEST_F(SearchWindowTest, CheckBoxChangedDuringARunAppliesFromTheNextFile)
{
    // The melody raised by two semitones: found only in every key.
    const std::string raised = Midi("raised.mid", {62, 64, 66});
    AddTune(1, "Before", raised);
    AddTune(2, "Gone", dir / "gone.mid");
    AddTune(3, "After", raised);
    script.onBox = [](const ModalScript::Box&) {
        Child<QCheckBox>(QApplication::activeModalWidget(), "IDC_ALL_KEYS")->setChecked(false);
    };
    script.Then("IDD_SEARCH_MELODY", SearchCDE).Then("IDD_RESULTS_DATABASE", [](QWidget* pDlg) {
        EXPECT_EQ(Rows(pDlg), (std::vector<std::vector<std::string>>{{"Before", "raised.mid"}}));
        Click(pDlg, "IDCANCEL");
    });

    view.OnSearchMelodyDatabase();

    EXPECT_EQ(view.m_TuneIDs, (std::vector<long>{1}));
    EXPECT_TRUE(script.Done());
}

// While a run works, Search, the dialog's Cancel, Escape and the close box
// neither start a second run nor close the dialog under it.
TEST_F(SearchWindowTest, SearchAndClosingDuringARunAreIgnored)
{
    const std::string hit = Midi("hit.mid", {60, 62, 64});
    AddTune(1, "Gone", dir / "gone.mid");
    AddTune(2, "Hit", hit);
    script.onBox = [](const ModalScript::Box& box) {
        if (box.caption != "MIDI")
            return;
        auto* pDlg = qobject_cast<UserStringDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(pDlg, nullptr);
        EXPECT_TRUE(pDlg->IsSearchRunning());
        pDlg->OnSearch();
        Child<QPushButton>(pDlg, "IDCANCEL")->click();
        QTest::keyClick(pDlg, Qt::Key_Escape);
        QTest::keyClick(pDlg, Qt::Key_Return);
        pDlg->close();
        pDlg->reject();
        EXPECT_TRUE(pDlg->isVisible());
    };
    script.Then("IDD_SEARCH_MELODY", SearchCDE).Then("IDD_RESULTS_DATABASE", [](QWidget* pDlg) {
        Click(pDlg, "IDCANCEL");
    });

    view.OnSearchMelodyDatabase();

    EXPECT_EQ(script.boxes.size(), 1u); // one run: the missing file reported once
    EXPECT_EQ(view.m_TuneIDs, (std::vector<long>{2}));
    EXPECT_TRUE(script.Done());
}

// Near matches of C D E F G A (every key, as the dialog opens): ranked
// fewest wrong notes first, the search's order among as many, the number in a
// column shown first; its header ranks the rows again after another sort.
TEST_F(SearchWindowTest, NearCatalogueSearchRanksTheHitsWithTheirWrongNotes)
{
    AddTune(1, "two wrong", Midi("two.mid", {60, 61, 64, 65, 67, 70}));
    AddTune(2, "one replaced", Midi("replaced.mid", {60, 62, 64, 66, 67, 69}));
    AddTune(3, "exact", Midi("exact.mid", {62, 64, 66, 67, 69, 71}));
    AddTune(4, "miss", Midi("miss.mid", {71, 70, 69, 68, 67, 66}));
    AddTune(5, "another missing", Midi("missing.mid", {60, 62, 64, 65, 69}));

    script
        .Then("IDD_SEARCH_MELODY",
              [](QWidget* pDlg) {
                  for (int n = 1; n <= 6; ++n)
                      Type(pDlg, n, std::string(1, "CDEFGA"[n - 1]).c_str());
                  SetWrongNotes(pDlg, 2);
                  Click(pDlg, "IDC_SEARCH");
              })
        .Then("IDD_RESULTS_DATABASE", [&](QWidget* pDlg) {
            EXPECT_EQ(ShownHeaders(pDlg),
                      (std::vector<std::string>{"Wrong Notes", "TuneTitle", "FileName", "Position"}));
            const std::vector<std::vector<std::string>> ranked = {{"exact", "exact.mid", "0"},
                                                                  {"one replaced", "replaced.mid", "1"},
                                                                  {"another missing", "missing.mid", "1"},
                                                                  {"two wrong", "two.mid", "2"}};
            EXPECT_EQ(Rows(pDlg), ranked);
            EXPECT_EQ(Child<QLabel>(pDlg, "IDC_MELODY_LABEL")->text(), "C D E F G A ");

            auto* pList = Child<QTreeWidget>(pDlg, "IDC_RESULT_LIST");
            miditest::ClickHeader(pList, 0);
            EXPECT_EQ(Rows(pDlg)[0][0], "another missing");
            miditest::ClickHeader(pList, 2);
            EXPECT_EQ(Rows(pDlg), (std::vector<std::vector<std::string>>{{"exact", "exact.mid", "0"},
                                                                           {"another missing", "missing.mid", "1"},
                                                                           {"one replaced", "replaced.mid", "1"},
                                                                           {"two wrong", "two.mid", "2"}}));
            // The File Path button still finds a row's tune.
            miditest::ClickRow(pList, 3);
            Click(pDlg, "IDC_FILE_PATH");
            ASSERT_EQ(script.boxes.size(), 1u);
            EXPECT_EQ(script.boxes[0].text, dir / "two.mid");
            Click(pDlg, "IDCANCEL");
        });

    view.OnSearchMelodyDatabase();

    EXPECT_TRUE(script.Done());
    EXPECT_EQ(view.m_TuneIDs, (std::vector<long>{1, 2, 3, 5}));
    EXPECT_EQ(view.m_WrongNotes, (std::vector<int>{2, 1, 0, 1}));
}

// --- Search > MelodyDirectory ---------------------------------------------

class DirectorySearchTest : public SearchWindowTest {
protected:
    void SetUp() override
    {
        SearchWindowTest::SetUp();
        Midi("vol/music/c.mid", {60, 62, 64});
        Midi("vol/music/deep/a.mid", {55, 60, 62, 64});
        Midi("vol/music/b.mid", {60, 60});
        CDirTreeCtrl::SetVolumeSource([this] {
            CVolume volume;
            volume.strPath = dir / "vol";
            volume.strType = "ext4";
            return std::vector<CVolume>{volume};
        });
    }
    void TearDown() override { CDirTreeCtrl::SetVolumeSource({}); }

    // Ticks the folder "music" under the one volume and presses Search.
    static void TickMusicAndSearch(QWidget* pDlg)
    {
        auto* pTree = Child<CDirTreeCtrl>(pDlg, "IDC_DIR_TREE");
        ASSERT_EQ(pTree->topLevelItemCount(), 1);
        QTreeWidgetItem* pRoot = pTree->topLevelItem(0);
        QTreeWidgetItem* pMusic = nullptr;
        for (int i = 0; i < pRoot->childCount(); ++i)
            if (pRoot->child(i)->text(0) == "music")
                pMusic = pRoot->child(i);
        ASSERT_NE(pMusic, nullptr);
        CDirTreeCtrl::CheckItem(pMusic);
        CDirTreeCtrl::CheckChildren(pMusic);
        Click(pDlg, "IDC_DIR_SEARCH");
    }
};

TEST_F(DirectorySearchTest, HitsListedInAscendingOrderOfTheirPaths)
{
    script.Then("IDD_SEARCH_MELODY", SearchCDE)
        .Then("IDD_SEARCH_DIRECTORY", TickMusicAndSearch)
        .Then("IDD_RESULTS_DIRECTORY", [&](QWidget* pDlg) {
            EXPECT_EQ(pDlg->windowTitle(), "Melody Search Results Directory");
            EXPECT_EQ(Header(pDlg, 0), "MIDI File Path");
            EXPECT_EQ(Rows(pDlg), (std::vector<std::vector<std::string>>{{dir / "vol/music/c.mid"},
                                                                           {dir / "vol/music/deep/a.mid"}}));
            EXPECT_EQ(Child<QLabel>(pDlg, "IDC_MELODY_LABEL_DIR")->text(), "C D E ");
            EXPECT_EQ(Positions(pDlg), (std::vector<std::string>{"bar 1 beat 1 \u00B7 0:00.0 \u00B7 track 1 ch 1",
                                                                  "bar 1 beat 2 \u00B7 0:00.5 \u00B7 track 1 ch 1"}));
            Click(pDlg, "IDCANCEL");
        });

    view.OnSearchMelodyDirectory();

    EXPECT_TRUE(script.Done());
    EXPECT_EQ(view.m_FoundFiles.size(), 2u);
    EXPECT_TRUE(view.m_TuneIDs.empty());
}

// A click on a header of the folder results sorts by that column; the
// selected rows stay selected, wherever the sort puts them.
TEST_F(SearchWindowTest, DirectoryResultsSortByTheClickedColumnKeepingTheSelection)
{
    auto at = [](double dSeconds) {
        CMelodyPosition pos;
        pos.dSeconds = dSeconds;
        pos.nTrack = 1;
        pos.nChannel = 1;
        return std::optional<CMelodyPosition>(pos);
    };
    CMelodySearchResultDirDlg dlg({"/m/b.mid", "/m/C.mid", "/m/a.mid", "/m/B.mid"}, {1, 0, 0, 1}, "C D E ");
    dlg.SetPositions({at(3), std::nullopt, at(2), at(1)}, {"ACE", false, false, 1});
    dlg.show();
    ASSERT_EQ(ShownHeaders(&dlg), (std::vector<std::string>{"Wrong Notes", "MIDI File Path", "Position"}));
    auto paths = [&dlg] {
        std::vector<std::string> texts;
        for (const auto& row : Rows(&dlg))
            texts.push_back(row[0]);
        return texts;
    };
    EXPECT_EQ(paths(), (std::vector<std::string>{"/m/a.mid", "/m/C.mid", "/m/B.mid", "/m/b.mid"}));
    miditest::ClickRow(dlg.m_List, 1);
    miditest::ClickRow(dlg.m_List, 3, Qt::ControlModifier);

    struct Click {
        int nColumn;
        std::vector<std::string> order;
    };
    for (const Click& click : {Click{2, {"/m/B.mid", "/m/a.mid", "/m/b.mid", "/m/C.mid"}},
                               Click{0, {"/m/a.mid", "/m/B.mid", "/m/b.mid", "/m/C.mid"}},
                               Click{1, {"/m/a.mid", "/m/C.mid", "/m/B.mid", "/m/b.mid"}}}) {
        miditest::ClickHeader(dlg.m_List, click.nColumn);
        EXPECT_EQ(paths(), click.order) << click.nColumn;
        std::vector<std::string> selected;
        for (const QTreeWidgetItem* pItem : dlg.m_List->selectedItems())
            selected.push_back(pItem->text(0).toStdString());
        std::sort(selected.begin(), selected.end());
        EXPECT_EQ(selected, (std::vector<std::string>{"/m/C.mid", "/m/b.mid"})) << click.nColumn;
        EXPECT_EQ(dlg.m_List->currentItem()->text(0), "/m/b.mid");
    }
}

// The results dialogs can be resized: the list takes the room or gives it up and its columns
// share the width in their proportions; the next dialog of the kind opens
// with the size and the widths the last one was closed with.
TEST_F(SearchWindowTest, ResultsDialogsResizeTheirColumnsAndRememberTheLayout)
{
    auto columns = [](const QTreeWidget* pList) {
        std::vector<int> widths;
        for (int i = 0; i < pList->columnCount(); ++i)
            widths.push_back(pList->columnWidth(i));
        return widths;
    };
    auto total = [](const std::vector<int>& widths) { return std::accumulate(widths.begin(), widths.end(), 0); };
    const std::vector<std::string> hits{"/m/a.mid", "/m/b.mid"};
    QSize closedSize;
    std::vector<int> closedWidths;
    {
        CMelodySearchResultDirDlg dlg(hits, {0, 1}, "C D E ");
        dlg.show();
        const std::vector<int> before = columns(dlg.m_List);
        const int nListWidth = dlg.m_List->width();
        dlg.resize(dlg.width() - 200, dlg.height() - 60); // as the window manager does
        QApplication::processEvents();
        EXPECT_EQ(dlg.m_List->width(), nListWidth - 200);
        const std::vector<int> after = columns(dlg.m_List);
        EXPECT_EQ(total(after), dlg.m_List->viewport()->width());
        for (size_t i = 0; i < after.size(); ++i) // each keeps its part, give or take a pixel
            EXPECT_NEAR(after[i] * total(before), before[i] * total(after), total(before)) << i;
        closedSize = dlg.size();
        closedWidths = after;
        QTest::keyClick(dlg.focusWidget() ? dlg.focusWidget() : &dlg, Qt::Key_Escape);
    }
    CMelodySearchResultDirDlg again(hits, {1, 0}, "C D ");
    again.show();
    EXPECT_EQ(again.size(), closedSize);
    EXPECT_EQ(columns(again.m_List), closedWidths);
}

TEST_F(DirectorySearchTest, PlayPlaysTheSelectedFileAndEscapeStopsIt)
{
    CTunePlayer::Instance().SetSynthOverrides({{"audio.driver", "file"}, {"audio.file.name", dir / "out.raw"}});
    script.Then("IDD_SEARCH_MELODY", SearchCDE)
        .Then("IDD_SEARCH_DIRECTORY", TickMusicAndSearch)
        .Then("IDD_RESULTS_DIRECTORY", [&](QWidget* pDlg) {
            miditest::ClickRow(Child<QTreeWidget>(pDlg, "IDC_RESULT_LIST"), 1);
            Click(pDlg, "IDC_PLAY");
            EXPECT_EQ(CTunePlayer::Instance().PlayingPath().toStdString(), dir / "vol/music/deep/a.mid");
            EXPECT_EQ(CTunePlayer::Instance().Owner(), pDlg);
            // Escape on the list, which the click gave the focus.
            ASSERT_EQ(pDlg->focusWidget(), Child<QTreeWidget>(pDlg, "IDC_RESULT_LIST"));
            QTest::keyClick(pDlg->focusWidget(), Qt::Key_Escape);
        });

    view.OnSearchMelodyDirectory();

    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(script.boxes.empty());
    EXPECT_FALSE(CTunePlayer::Instance().IsPlaying());
    CTunePlayer::Instance().SetSynthOverrides({});
}

TEST_F(DirectorySearchTest, DoubleClickPlaysARowWhichTheDialogMarksAndNames)
{
    CTunePlayer::Instance().SetSynthOverrides({{"audio.driver", "file"}, {"audio.file.name", dir / "out.raw"}});
    script.Then("IDD_SEARCH_MELODY", SearchCDE)
        .Then("IDD_SEARCH_DIRECTORY", TickMusicAndSearch)
        .Then("IDD_RESULTS_DIRECTORY", [&](QWidget* pDlg) {
            auto* pList = Child<QTreeWidget>(pDlg, "IDC_RESULT_LIST");
            auto* pStop = Child<QPushButton>(pDlg, "IDC_STOP");
            auto* pLine = Child<QLabel>(pDlg, "IDC_NOW_PLAYING");
            EXPECT_FALSE(pStop->isEnabled());
            miditest::DoubleClickRow(pList, 1);
            EXPECT_EQ(CTunePlayer::Instance().PlayingPath().toStdString(), dir / "vol/music/deep/a.mid");
            EXPECT_TRUE(pStop->isEnabled());
            EXPECT_TRUE(pList->topLevelItem(0)->icon(0).isNull());
            EXPECT_FALSE(pList->topLevelItem(1)->icon(0).isNull());
            // Named by its file; the line sits beside Play and Stop, clear of them.
            EXPECT_TRUE(pLine->text().endsWith(": a.mid") || pLine->text().startsWith("Playing: a.mid"))
                << pLine->text().toStdString();
            EXPECT_TRUE(pLine->isVisible());
            for (const char* button : {"IDC_PLAY", "IDC_STOP", "IDCANCEL"})
                EXPECT_FALSE(pLine->geometry().intersects(Child<QPushButton>(pDlg, button)->geometry())) << button;
            QTest::keyClick(pDlg->focusWidget(), Qt::Key_Escape);
        });

    view.OnSearchMelodyDirectory();

    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(script.boxes.empty());
    EXPECT_FALSE(CTunePlayer::Instance().IsPlaying());
    CTunePlayer::Instance().SetSynthOverrides({});
}

TEST_F(DirectorySearchTest, SearchAgainUsesTheCacheAndSeesChangedAndRemovedFiles)
{
    UseCacheIn(dir / "cache");
    // The hits in the order of their paths, as the results dialog lists them.
    auto search = [&] {
        script.Then("IDD_SEARCH_MELODY", SearchCDE)
            .Then("IDD_SEARCH_DIRECTORY", TickMusicAndSearch)
            .Then("IDD_RESULTS_DIRECTORY", [](QWidget* pDlg) { Click(pDlg, "IDCANCEL"); });
        view.OnSearchMelodyDirectory();
        EXPECT_TRUE(script.Done());
        std::vector<std::string> hits = view.m_FoundFiles;
        std::sort(hits.begin(), hits.end());
        return hits;
    };
    const std::vector<std::string> first = search();
    EXPECT_EQ(first, (std::vector<std::string>{dir / "vol/music/c.mid", dir / "vol/music/deep/a.mid"}));
    EXPECT_EQ(CachedEntries(), 3u);
    EXPECT_EQ(search(), first);
    Midi("vol/music/b.mid", {62, 60, 62, 64});
    std::filesystem::remove(dir / "vol/music/c.mid");
    EXPECT_EQ(search(), (std::vector<std::string>{dir / "vol/music/b.mid", dir / "vol/music/deep/a.mid"}));
    // The completed walk of "music" no longer met c.mid: its entry is gone.
    EXPECT_EQ(CachedEntries(), 2u);
    EXPECT_TRUE(script.boxes.empty());
}

TEST_F(DirectorySearchTest, NearHitsRankedFewestWrongNotesFirstThenByPath)
{
    Midi("vol/music/a-near.mid", {60, 62, 65}); // C D F: one note replaced
    script
        .Then("IDD_SEARCH_MELODY",
              [](QWidget* pDlg) {
                  SetWrongNotes(pDlg, 1);
                  SearchCDE(pDlg);
              })
        .Then("IDD_SEARCH_DIRECTORY", TickMusicAndSearch)
        .Then("IDD_RESULTS_DIRECTORY", [&](QWidget* pDlg) {
            EXPECT_EQ(ShownHeaders(pDlg), (std::vector<std::string>{"Wrong Notes", "MIDI File Path", "Position"}));
            EXPECT_EQ(Rows(pDlg), (std::vector<std::vector<std::string>>{{dir / "vol/music/c.mid", "0"},
                                                                           {dir / "vol/music/deep/a.mid", "0"},
                                                                           {dir / "vol/music/a-near.mid", "1"}}));
            Click(pDlg, "IDCANCEL");
        });

    view.OnSearchMelodyDirectory();

    EXPECT_TRUE(script.Done());
    EXPECT_EQ(view.m_FoundFiles.size(), 3u);
}

TEST_F(DirectorySearchTest, CancelledSearchDirectoryDialogKeepsTheSearchMelodyDialogOpen)
{
    script.Then("IDD_SEARCH_MELODY", SearchCDE)
        .Then("IDD_SEARCH_DIRECTORY", [](QWidget* pDlg) { Click(pDlg, "IDCANCEL"); })
        .Then("IDD_SEARCH_MELODY",
              [&](QWidget* pDlg) {
                  EXPECT_EQ(g_bSearchAborted, 1);
                  EXPECT_TRUE(view.m_strMelodyText.empty());
                  EXPECT_EQ(Box(pDlg, 1)->currentText(), "C"); // the boxes as they were
                  Click(pDlg, "IDC_SEARCH");
              })
        .Then("IDD_SEARCH_DIRECTORY", [](QWidget* pDlg) { Click(pDlg, "IDCANCEL"); })
        .Then("IDD_SEARCH_MELODY", [](QWidget* pDlg) { Click(pDlg, "IDCANCEL"); });

    view.OnSearchMelodyDirectory();

    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(script.boxes.empty());
    EXPECT_EQ(script.visited.size(), 5u);
}

// --- Playing hits from the results -----------------------------------------

// The row of the list whose first column reads text.
int RowOf(QWidget* pDlg, const std::string& text)
{
    const auto rows = Rows(pDlg);
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i][0] == text)
            return static_cast<int>(i);
    ADD_FAILURE() << "no row " << text;
    return 0;
}

// Plays through FluidSynth's file output, which plays in real time as a sound
// card does, so that no audio device is needed.
class PlayHitTest : public SearchWindowTest {
protected:
    void SetUp() override
    {
        SearchWindowTest::SetUp();
        CTunePlayer::Instance().SetSynthOverrides({{"audio.driver", "file"}, {"audio.file.name", dir / "out.raw"}});
    }
    void TearDown() override
    {
        CTunePlayer::Instance().Stop();
        CTunePlayer::Instance().SetSynthOverrides({});
    }
};

TEST_F(PlayHitTest, PlayChecksTheHitAndClosingTheDialogStopsIt)
{
    // A long tune: c d e from its third bar, after two bars of F, then G for
    // 24 bars.
    std::vector<miditest::Event> events = Melody({65, 65, 65, 65, 65, 65, 65, 65, 60, 62, 64});
    for (int i = 0; i < 24; ++i) {
        events.push_back(miditest::NoteOn(0, 67));
        events.push_back(miditest::NoteOff(384, 67));
    }
    const std::string tune = dir / "tune.mid";
    WriteFile(tune, BuildFile({events}));
    AddTune(1, "tune", tune);
    AddTune(2, "gone", Midi("gone.mid", {60, 62, 64}));
    AddTune(3, "changed", Midi("changed.mid", {60, 62, 64}));

    script.Then("IDD_SEARCH_MELODY", SearchCDE).Then("IDD_RESULTS_DATABASE", [&](QWidget* pDlg) {
        EXPECT_EQ(Positions(pDlg)[0], "bar 3 beat 1 \u00B7 0:04.0 \u00B7 track 1 ch 1");
        auto* pList = Child<QTreeWidget>(pDlg, "IDC_RESULT_LIST");
        Click(pDlg, "IDC_PLAY");
        ASSERT_EQ(script.boxes.size(), 1u);
        EXPECT_EQ(script.boxes[0].text, "Select a row first");

        // Changed since the search: still a MIDI file, the melody gone.
        Midi("changed.mid", {60, 60, 60});
        miditest::ClickRow(pList, RowOf(pDlg, "changed"));
        Click(pDlg, "IDC_PLAY");
        ASSERT_EQ(script.boxes.size(), 2u);
        EXPECT_EQ(script.boxes[1].text, dir / "changed.mid" +
                                            "\nhas changed since the search: the melody is no longer in it.\n"
                                            "Search again to find where it is now.");
        EXPECT_EQ(script.boxes[1].caption, "Play");
        EXPECT_FALSE(CTunePlayer::Instance().IsPlaying());

        // Gone: the player says so, once, over this dialog.
        std::filesystem::remove(dir / "gone.mid");
        miditest::ClickRow(pList, RowOf(pDlg, "gone"));
        Click(pDlg, "IDC_PLAY");
        ASSERT_TRUE(miditest::RunUntil([&] { return script.boxes.size() == 3 && !CTunePlayer::Instance().IsPlaying(); }));
        EXPECT_NE(script.boxes[2].text.find(dir / "gone.mid"), std::string::npos) << script.boxes[2].text;

        // Play, Stop, Play again; Cancel then stops it.
        miditest::ClickRow(pList, RowOf(pDlg, "tune"));
        Click(pDlg, "IDC_PLAY");
        EXPECT_TRUE(CTunePlayer::Instance().IsPlaying());
        EXPECT_EQ(CTunePlayer::Instance().Owner(), pDlg);
        Click(pDlg, "IDC_STOP");
        EXPECT_FALSE(CTunePlayer::Instance().IsPlaying());
        Click(pDlg, "IDC_PLAY");
        EXPECT_TRUE(CTunePlayer::Instance().IsPlaying());
        Click(pDlg, "IDCANCEL");
    });

    view.OnSearchMelodyDatabase();

    EXPECT_TRUE(script.Done());
    EXPECT_FALSE(CTunePlayer::Instance().IsPlaying());
    EXPECT_EQ(script.boxes.size(), 3u);
}

// Hits in files timed in SMPTE frames (25, and 29.97 a second) play from one
// second before the melody, started by a double-click or Enter on the row; the
// dialog says what plays, enables Stop only then, and marks the row. The
// dialog shows the hits of a real search, without a modal loop, so that it
// can listen for seconds.
TEST_F(PlayHitTest, SmpteTimedHitsPlayFromASecondBeforeTheMelodyByDoubleClickOrEnter)
{
    struct SmpteHit {
        const char* title;
        std::uint16_t nDivision;
        std::uint32_t nTicksPerSecond;
        bool bEnter; // Enter on the focused list, else a double-click
    };
    const SmpteHit hits[] = {{"smpte25", 0xE728, 1000, false}, {"smpte2997", 0xE364, 2997, true}};
    long nTuneID = 0;
    for (const SmpteHit& hit : hits) {
        // F for half a second, then C D E from 5 s, half a second each.
        const std::uint32_t n = hit.nTicksPerSecond;
        using namespace miditest;
        const std::vector<Event> track = {NoteOn(0, 65, 127),      NoteOff(n / 2, 65), NoteOn(n * 9 / 2, 60, 127),
                                          NoteOff(n / 2, 60),      NoteOn(0, 62, 127), NoteOff(n / 2, 62),
                                          NoteOn(0, 64, 127),      NoteOff(n / 2, 64), EndOfTrack()};
        const std::string path = dir / (std::string(hit.title) + ".mid");
        WriteFile(path, Concat({miditest::Header(0, 1, hit.nDivision), Chunk("MTrk", TrackData(track))}));
        AddTune(++nTuneID, hit.title, path);
    }
    script.Then("IDD_SEARCH_MELODY", SearchCDE).Then("IDD_RESULTS_DATABASE", [](QWidget* pDlg) {
        Click(pDlg, "IDCANCEL");
    });
    view.OnSearchMelodyDatabase();
    ASSERT_TRUE(script.Done());

    CMelodySearchResultDlg dlg(view.m_TuneIDs, view.m_strMelodyText);
    dlg.SetPositions({}, view.m_Query);
    dlg.show();
    auto* pList = Child<QTreeWidget>(&dlg, "IDC_RESULT_LIST");
    auto* pStop = Child<QPushButton>(&dlg, "IDC_STOP");
    auto* pLine = Child<QLabel>(&dlg, "IDC_NOW_PLAYING");
    EXPECT_FALSE(pStop->isEnabled());
    EXPECT_FALSE(pLine->text().startsWith("Playing")) << pLine->text().toStdString();
    const std::filesystem::path out = dir / "out.raw";
    for (const SmpteHit& hit : hits) {
        const int nRow = RowOf(&dlg, hit.title);
        EXPECT_EQ(Positions(&dlg)[static_cast<size_t>(nRow)], "0:05.0 \u00B7 track 1 ch 1");
        std::filesystem::remove(out);
        if (hit.bEnter) {
            miditest::ClickRow(pList, nRow);
            ASSERT_EQ(dlg.focusWidget(), pList);
            QTest::keyClick(dlg.focusWidget(), Qt::Key_Return);
        } else {
            miditest::DoubleClickRow(pList, nRow);
        }
        EXPECT_EQ(CTunePlayer::Instance().PlayingPath().toStdString(), dir / (std::string(hit.title) + ".mid"));
        EXPECT_TRUE(pStop->isEnabled());
        EXPECT_FALSE(pList->topLevelItem(nRow)->icon(0).isNull());
        // A second and a half of sound, then Stop with the mouse.
        std::error_code ec;
        ASSERT_TRUE(miditest::RunUntil(
            [&] { return std::filesystem::file_size(out, ec) >= 3u * miditest::kRawRate * 2 && !ec; }));
        EXPECT_TRUE(pLine->text().startsWith(QString("Playing: ") + hit.title + "  0:0")) << pLine->text().toStdString();
        EXPECT_TRUE(pLine->text().endsWith(" / 0:06")) << pLine->text().toStdString();
        QTest::mouseClick(pStop, Qt::LeftButton, Qt::NoModifier, pStop->rect().center());
        EXPECT_FALSE(pStop->isEnabled());
        EXPECT_TRUE(pList->topLevelItem(nRow)->icon(0).isNull());
        EXPECT_EQ(pLine->text(), QString("Stopped: ") + hit.title);
        EXPECT_NEAR(miditest::FirstSound(miditest::ReadRawSamples(out)), 1.0, 0.05) << hit.title;
    }
    dlg.close();
    EXPECT_TRUE(script.boxes.empty());
}

// The rows of a list in view now, top to bottom.
std::vector<int> RowsInView(QTreeWidget* pList)
{
    std::vector<int> rows;
    for (int i = 0; i < pList->topLevelItemCount(); ++i) {
        const QRect rect = pList->visualItemRect(pList->topLevelItem(i));
        if (rect.bottom() >= 0 && rect.top() < pList->viewport()->height())
            rows.push_back(i);
    }
    return rows;
}

// Waits until the rows of pList in view show their positions in column
// nColumn (none still being found), then checks each against expectedOf.
void ExpectRowsInViewFound(QTreeWidget* pList, int nColumn, const std::function<std::string(int)>& expectedOf,
                           const char* when)
{
    auto cell = [&](int nRow) { return pList->topLevelItem(nRow)->text(nColumn).toStdString(); };
    const std::vector<int> rows = RowsInView(pList);
    ASSERT_GT(rows.size(), 5u) << when;
    ASSERT_TRUE(miditest::RunUntil([&] {
        return std::none_of(rows.begin(), rows.end(), [&](int r) { return cell(r) == kPositionPending; });
    })) << when;
    for (const int r : rows)
        EXPECT_EQ(cell(r), expectedOf(r)) << when << " row " << r;
}

// A search with many hits: the results open at once, and a row's position is
// found as the row comes into view (the dialog opening, the End key, a taller
// window), the one its file holds; rows not seen yet are not read. A click
// on the Position header finds the rest under a strip whose Cancel leaves the
// order as it was, and else sorts by time and track, a file that has lost
// the melody since the search last. Enter plays the hit from its bar before
// its position is shown.
TEST_F(PlayHitTest, ManyHitsFindTheirPositionsAsTheyComeIntoView)
{
    // Hit i: i % 6 bars of F, then after i % 4 beats of rest C D E on channel
    // i % 3 + 1, in the first track, or for odd i in a second one.
    constexpr int kHits = 300;
    constexpr int kChanged = 150; // loses the melody after the search
    struct Hit {
        int nBars, nRest, nTrack, nChannel;
    };
    auto hit = [](int i) { return Hit{i % 6, i % 4, i % 2 + 1, i % 3 + 1}; };
    auto title = [](int i) { return "tune" + std::to_string(1000 + i).substr(1); };
    auto expected = [&](int i) {
        if (i == kChanged)
            return std::string();
        const Hit h = hit(i);
        const int nBeats = h.nBars * 4 + h.nRest; // half a second each
        return "bar " + std::to_string(h.nBars + 1) + " beat " + std::to_string(h.nRest + 1) + " \u00B7 0:" +
               (nBeats < 20 ? "0" : "") + std::to_string(nBeats / 2) + "." + std::to_string(nBeats % 2 * 5) +
               " \u00B7 track " + std::to_string(h.nTrack) + " ch " + std::to_string(h.nChannel);
    };
    std::string insert = "INSERT INTO Tune (TuneID, TuneTitle, FileName) VALUES ";
    for (int i = 0; i < kHits; ++i) {
        const Hit h = hit(i);
        std::vector<miditest::Event> bars;
        for (int n = 0; n < h.nBars * 4; ++n) {
            bars.push_back(miditest::NoteOn(0, 65));
            bars.push_back(miditest::NoteOff(96, 65));
        }
        std::vector<miditest::Event> melody;
        std::uint32_t nRest = static_cast<std::uint32_t>(h.nRest * 96 + (h.nTrack == 2 ? h.nBars * 4 * 96 : 0));
        for (const int key : {60, 62, 64}) {
            melody.push_back(miditest::NoteOn(std::exchange(nRest, 0), key, 127, h.nChannel - 1));
            melody.push_back(miditest::NoteOff(96, key, 0, h.nChannel - 1));
        }
        if (h.nTrack == 1)
            bars.insert(bars.end(), melody.begin(), melody.end());
        const std::string path = dir / (title(i) + ".mid");
        WriteFile(path, h.nTrack == 1 ? BuildFile({bars}) : BuildFile({bars, melody}));
        insert += (i ? ",(" : "(") + std::to_string(i + 1) + ",'" + title(i) + "','" + path + "')";
    }
    db.Exec(insert);

    script.Then("IDD_SEARCH_MELODY", SearchCDE).Then("IDD_RESULTS_DATABASE", [&](QWidget* pDlg) {
        auto* pList = Child<QTreeWidget>(pDlg, "IDC_RESULT_LIST");
        ASSERT_EQ(pList->topLevelItemCount(), kHits);
        const int nPositionColumn = 2;
        ASSERT_EQ(Header(pDlg, nPositionColumn), "Position");
        auto cell = [&](int nRow) { return pList->topLevelItem(nRow)->text(nPositionColumn).toStdString(); };
        auto titleOf = [&](int nRow) { return pList->topLevelItem(nRow)->text(0).toStdString(); };
        // The rows in view show their files' positions once found.
        auto expectRowsInViewFound = [&](const char* when) {
            ExpectRowsInViewFound(
                pList, nPositionColumn, [&](int r) { return expected(std::stoi(titleOf(r).substr(4))); }, when);
        };
        expectRowsInViewFound("opened");
        EXPECT_EQ(cell(kHits - 1), kPositionPending);

        miditest::ClickRow(pList, 0);
        QTest::keyClick(pDlg->focusWidget(), Qt::Key_End);
        ASSERT_EQ(pList->currentItem(), pList->topLevelItem(kHits - 1));
        // Played at once, from the start of bar 6: 1.5 s of rest first.
        const std::filesystem::path out = dir / "out.raw";
        std::filesystem::remove(out);
        QTest::keyClick(pDlg->focusWidget(), Qt::Key_Return);
        EXPECT_EQ(CTunePlayer::Instance().PlayingPath().toStdString(), dir / (title(kHits - 1) + ".mid"));
        expectRowsInViewFound("at the end");
        pDlg->resize(pDlg->width(), pDlg->height() + 200);
        expectRowsInViewFound("taller");
        std::error_code ec;
        ASSERT_TRUE(miditest::RunUntil(
            [&] { return std::filesystem::file_size(out, ec) >= 4u * miditest::kRawRate * 2 && !ec; }));
        Click(pDlg, "IDC_STOP");

        EXPECT_NEAR(miditest::FirstSound(miditest::ReadRawSamples(out)), 1.5, 0.05);
        EXPECT_EQ(cell(kChanged), kPositionPending);
        Midi(title(kChanged) + ".mid", {60, 60, 60});

        // Cancel on the strip: no sort.
        std::vector<std::string> before;
        for (int r = 0; r < kHits; ++r)
            before.push_back(titleOf(r));
        EXPECT_TRUE(ClickHeaderThenCancel(pDlg, pList, nPositionColumn));
        EXPECT_EQ(pDlg->findChild<QPushButton*>("IDC_STATUS_CANCEL"), nullptr);
        for (int r = 0; r < kHits; ++r)
            ASSERT_EQ(titleOf(r), before[static_cast<size_t>(r)]) << r;

        // Sorted: every position found, by time, then track.
        miditest::ClickHeader(pList, nPositionColumn);
        std::vector<int> order(kHits);
        std::iota(order.begin(), order.end(), 0);
        auto key = [&](int i) {
            const Hit h = hit(i);
            return i == kChanged ? std::make_tuple(1, 0, 0) : std::make_tuple(0, h.nBars * 4 + h.nRest, h.nTrack);
        };
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key(a) < key(b); });
        for (int r = 0; r < kHits; ++r) {
            const int i = order[static_cast<size_t>(r)];
            ASSERT_EQ(titleOf(r), title(i)) << r;
            ASSERT_EQ(cell(r), expected(i)) << r;
        }
        Click(pDlg, "IDCANCEL");
    });

    view.OnSearchMelodyDatabase();
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(script.boxes.empty());
}

// The folder results of a search with a few thousand hits, as the catalogue's
// above: the dialog opens with a row's position found as the row comes into
// view, and no other file read: no row beyond the page below the view shows
// one, and files changed meanwhile further down are read only when a click
// on the Position header finds the rest (Cancel on its strip leaving the
// order as it was). The click sorts by time, the files no longer holding the
// melody last; a click on the path's header sorts by path again.
TEST_F(DirectorySearchTest, ManyHitsFindTheirPositionsAsTheyComeIntoView)
{
    // Hit i: i % 6 bars of F, then after i % 4 beats of rest C D E; with the
    // two hits of the fixture (c.mid, deep/a.mid) first in path order.
    constexpr int kHits = 3000;
    constexpr int kFirst = 2;
    constexpr int kChanged = 1500, kChangedCount = 10; // lose the melody after the list opens
    auto name = [](int i) { return "tune" + std::to_string(10000 + i).substr(1); };
    auto beats = [](int i) { return i % 6 * 4 + i % 4; }; // half a second each
    auto text = [&](int i) {
        const int nBeats = beats(i);
        return "bar " + std::to_string(i % 6 + 1) + " beat " + std::to_string(i % 4 + 1) + " \u00B7 0:" +
               (nBeats < 20 ? "0" : "") + std::to_string(nBeats / 2) + "." + std::to_string(nBeats % 2 * 5) +
               " \u00B7 track 1 ch 1";
    };
    auto tune = [&](int i, std::initializer_list<int> melody) {
        std::vector<miditest::Event> events;
        for (int n = 0; n < i % 6 * 4; ++n) {
            events.push_back(miditest::NoteOn(0, 65));
            events.push_back(miditest::NoteOff(96, 65));
        }
        std::uint32_t nRest = static_cast<std::uint32_t>(i % 4 * 96);
        for (const int key : melody) {
            events.push_back(miditest::NoteOn(std::exchange(nRest, 0), key));
            events.push_back(miditest::NoteOff(96, key));
        }
        WriteFile(dir / ("vol/music/many/" + name(i) + ".mid"), BuildFile({events}));
    };
    std::filesystem::create_directories(dir / "vol/music/many");
    for (int i = 0; i < kHits; ++i)
        tune(i, {60, 62, 64});

    script.Then("IDD_SEARCH_MELODY", SearchCDE)
        .Then("IDD_SEARCH_DIRECTORY", TickMusicAndSearch)
        .Then("IDD_RESULTS_DIRECTORY", [&](QWidget* pDlg) {
            auto* pList = Child<QTreeWidget>(pDlg, "IDC_RESULT_LIST");
            ASSERT_EQ(pList->topLevelItemCount(), kFirst + kHits);
            const int nPositionColumn = 1;
            ASSERT_EQ(Header(pDlg, nPositionColumn), "Position");
            auto cell = [&](int nRow) { return pList->topLevelItem(nRow)->text(nPositionColumn).toStdString(); };
            // The hit a row lists: i for tune i, -1 and -2 for the fixture's.
            auto hitOf = [&](int nRow) {
                const std::string path = pList->topLevelItem(nRow)->text(0).toStdString();
                const std::size_t nName = path.rfind("/tune");
                return nName == std::string::npos ? (path.ends_with("c.mid") ? -1 : -2)
                                                  : std::stoi(path.substr(nName + 5, 4));
            };
            auto expected = [&](int i) {
                if (i >= kChanged && i < kChanged + kChangedCount)
                    return std::string();
                return i == -1 ? "bar 1 beat 1 \u00B7 0:00.0 \u00B7 track 1 ch 1"
                               : i == -2 ? "bar 1 beat 2 \u00B7 0:00.5 \u00B7 track 1 ch 1" : text(i);
            };
            for (int r = 0; r < kFirst + kHits; ++r)
                ASSERT_EQ(hitOf(r), r < kFirst ? -1 - r : r - kFirst) << r; // by path
            // The rows in view show their files' positions once found; no
            // row below the page under them shows one.
            auto expectRowsInViewFound = [&](const char* when) {
                ExpectRowsInViewFound(pList, nPositionColumn, [&](int r) { return expected(hitOf(r)); }, when);
            };
            expectRowsInViewFound("opened");
            const int nPageBelow = 2 * static_cast<int>(RowsInView(pList).size()) + 1;
            for (int r = nPageBelow; r < kFirst + kHits; ++r)
                ASSERT_EQ(cell(r), kPositionPending) << r;

            miditest::ClickRow(pList, 0);
            QTest::keyClick(pDlg->focusWidget(), Qt::Key_End);
            ASSERT_EQ(pList->currentItem(), pList->topLevelItem(kFirst + kHits - 1));
            expectRowsInViewFound("at the end");

            for (int i = kChanged; i < kChanged + kChangedCount; ++i) {
                ASSERT_EQ(cell(kFirst + i), kPositionPending) << i;
                tune(i, {60, 60, 60});
            }

            // Cancel on the strip: no sort.
            std::vector<int> before;
            for (int r = 0; r < kFirst + kHits; ++r)
                before.push_back(hitOf(r));
            EXPECT_TRUE(ClickHeaderThenCancel(pDlg, pList, nPositionColumn));
            EXPECT_EQ(pDlg->findChild<QPushButton*>("IDC_STATUS_CANCEL"), nullptr);
            for (int r = 0; r < kFirst + kHits; ++r)
                ASSERT_EQ(hitOf(r), before[static_cast<size_t>(r)]) << r;

            // Sorted by time, rows of the same time in path order; the
            // changed files last.
            miditest::ClickHeader(pList, nPositionColumn);
            auto key = [&](int i) {
                if (i >= kChanged && i < kChanged + kChangedCount)
                    return std::make_pair(1, 0);
                return std::make_pair(0, i < 0 ? -1 - i : beats(i));
            };
            std::stable_sort(before.begin(), before.end(), [&](int a, int b) { return key(a) < key(b); });
            for (int r = 0; r < kFirst + kHits; ++r) {
                ASSERT_EQ(hitOf(r), before[static_cast<size_t>(r)]) << r;
                ASSERT_EQ(cell(r), expected(hitOf(r))) << r;
            }
            EXPECT_EQ(hitOf(kFirst + kHits - 1), kChanged + kChangedCount - 1);

            miditest::ClickHeader(pList, 0);
            for (int r = 0; r < kFirst + kHits; ++r)
                ASSERT_EQ(hitOf(r), r < kFirst ? -1 - r : r - kFirst) << r;
            Click(pDlg, "IDCANCEL");
        });

    view.OnSearchMelodyDirectory();
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(script.boxes.empty());
}

// --- Results dialogs on their own -----------------------------------------

TEST_F(SearchWindowTest, ResultsDialogsWithEmptyListsSayNoResultsFound)
{
    CMelodySearchResultDlg database({}, "C ");
    CMelodySearchResultDirDlg directory({}, "C ");
    database.show();
    directory.show();
    ASSERT_EQ(script.boxes.size(), 2u);
    for (const auto& box : script.boxes) {
        EXPECT_EQ(box.text, "No Results Found");
        EXPECT_EQ(box.caption, "Melody Results");
        EXPECT_EQ(box.style, MB_OK | MB_ICONEXCLAMATION);
    }
    EXPECT_EQ(database.m_List->topLevelItemCount(), 0);
}

TEST_F(SearchWindowTest, HitWithoutFileNameHasNoPathInformation)
{
    AddTune(8, "No file", "");
    CMelodySearchResultDlg dlg({8}, "C ");
    dlg.show();
    EXPECT_EQ(Rows(&dlg), (std::vector<std::vector<std::string>>{{"No file", ""}}));
    miditest::ClickRow(dlg.m_List, 0);
    Click(&dlg, "IDC_FILE_PATH");
    ASSERT_EQ(script.boxes.size(), 1u);
    EXPECT_EQ(script.boxes[0].text, "No Path Information");
    EXPECT_EQ(script.boxes[0].caption, "Data");
    EXPECT_EQ(script.boxes[0].style, MB_OK | MB_ICONINFORMATION);
}

TEST(CompareResults, ComparesTitlesAndFileNamesWithoutRegardToCase)
{
    midi::test::TestCatalogue db;
    db.Exec("INSERT INTO Tune (TuneID, TuneTitle, FileName) VALUES (1, 'beta', '/x/A.mid')");
    db.Exec("INSERT INTO Tune (TuneID, TuneTitle, FileName) VALUES (2, 'Alpha', '/a/b.mid')");
    db.Exec("INSERT INTO Tune (TuneID, TuneTitle, FileName) VALUES (3, 'BETA', '/y/a.mid')");
    EXPECT_GT(CompareResults(1, 2, 0), 0);
    EXPECT_EQ(CompareResults(1, 3, 0), 0);
    EXPECT_LT(CompareResults(1, 2, 1), 0); // "A.mid" before "b.mid", not "/x/..." after "/a/..."
    EXPECT_EQ(CompareResults(1, 3, 1), 0);
    EXPECT_EQ(CompareResults(1, 2, 2), 0);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The dialogs keep their layouts in settings of the test's own.
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
