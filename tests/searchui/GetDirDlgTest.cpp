// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The Search Directory dialog: what the caller reads after each way of
// closing it, its layout, and Search, Cancel and the close box during a walk.
#include "GetDirDlg.h"
#include "DialogUnits.h"
#include "SearchFlags.h"
#include "SearchUiTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>

using namespace searchui_test;

namespace {

// Gives each test a temporary folder tree served as the only volume, and a dialog prepared by
// OnInitDialog but not yet shown. A test ticks folders, then either runs the dialog modally with a
// queued action or presses Search directly, and afterwards reads the result, m_pFileList and the
// tree's own list. g_bSearchAborted and g_pDirTree are globals that outlive a test, so a test that
// checks one sets it first. The volume source has to be installed before the dialog is initialised
// and is removed only after the dialog is gone.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_vol = m_temp.Dir("vol");
        m_temp.File("vol/A/a.mid");
        m_temp.File("vol/A/sub/a2.mid");
        m_temp.File("vol/B/b.mid");
        // A folder that can be ticked but holds no files, for the walk that finds nothing.
        m_temp.Dir("vol/Empty");
        m_volumes = std::make_unique<VolumeScope>(std::vector<std::string>{m_vol});
        m_dlg = std::make_unique<CGetDirDlg>(&m_files);
        m_dlg->OnInitDialog();
    }
    void TearDown() override
    {
        m_dlg.reset();
        m_volumes.reset();
    }
    CDirTreeCtrl& Tree() { return m_dlg->m_tree; }
    // Names are relative to the volume, so an empty list ticks the volume itself. A failed
    // ASSERT_NE leaves only this helper; the calling test goes on.
    void Tick(const std::vector<std::string>& names)
    {
        std::vector<std::string> full{m_vol};
        full.insert(full.end(), names.begin(), names.end());
        QTreeWidgetItem* pItem = FindItem(Tree(), full);
        ASSERT_NE(pItem, nullptr);
        Tree().ToggleCheck(pItem);
    }
    // Runs the dialog modally; action runs inside its event loop.
    int RunModal(std::function<void()> action)
    {
        // The timer is queued before DoModal blocks, so the action has to close the dialog, or
        // DoModal does not return.
        QTimer::singleShot(0, m_dlg.get(), std::move(action));
        return m_dlg->DoModal();
    }

    TempTree m_temp;
    std::string m_vol;
    BoxRecorder m_boxes;
    // The one entry is a marker: if it changes, the dialog has written into the caller's list.
    std::vector<std::string> m_files{"caller's own"};
    std::unique_ptr<VolumeScope> m_volumes;
    std::unique_ptr<CGetDirDlg> m_dlg;
};

struct CloseCase {
    const char* name;
    // Each entry is a path below the volume: {{"A"}} ticks vol/A, {{}} ticks the volume, and {}
    // ticks nothing.
    std::vector<std::vector<std::string>> ticks;
    std::vector<int> answers;
    // The opposite of flagAfter in the Search and Cancel rows, so a dialog that left the flag
    // alone would fail. The two Enter rows use equal values to show that the flag is kept.
    unsigned char flagBefore;
    std::function<void(CGetDirDlg&)> action;
    int result;
    unsigned char flagAfter;
    bool bListIsTreeFiles;
};

// Test names show the case name rather than the bytes of the case.
void PrintTo(const CloseCase& c, std::ostream* os)
{
    *os << c.name;
}

class ClosingTable : public DialogTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(ClosingTable, CallerReadsResultFlagAndList)
{
    const CloseCase& c = GetParam();
    for (const auto& tick : c.ticks)
        Tick(tick);
    m_boxes.answers.assign(c.answers.begin(), c.answers.end());
    g_bSearchAborted = c.flagBefore;
    const int result = RunModal([this, &c] { c.action(*m_dlg); });
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(g_bSearchAborted, c.flagAfter) << c.name;
    if (c.bListIsTreeFiles) {
        // Compares addresses, not contents: the caller's pointer now leads into the tree, so the
        // list lives only as long as the dialog.
        EXPECT_EQ(m_dlg->m_pFileList, &Tree().m_midiFiles) << c.name;
    } else {
        EXPECT_EQ(m_dlg->m_pFileList, &m_files) << c.name;
        EXPECT_EQ(m_files, std::vector<std::string>{"caller's own"}) << c.name;
    }
    EXPECT_FALSE(m_dlg->isVisible());
}

void PressSearch(CGetDirDlg& dlg)
{
    QTest::mouseClick(dlg.m_btnSearch, Qt::LeftButton);
}

// A completed Search returns IDCANCEL just as Cancel does. What tells them apart is flag 0 and the
// pointer to the tree's list, which is handed over even when the walk found nothing. Enter alone
// returns IDOK, with the flag and the caller's list untouched.
INSTANTIATE_TEST_SUITE_P(
    Table, ClosingTable,
    ::testing::Values(
        CloseCase{"Search, walk completed", {{"A"}}, {}, 1, PressSearch, IDCANCEL, 0, true},
        CloseCase{"Search, walk found nothing", {{"Empty"}}, {}, 1, PressSearch, IDCANCEL, 0, true},
        CloseCase{"Search, nothing ticked", {}, {}, 0, PressSearch, IDCANCEL, 1, false},
        CloseCase{"Search, whole volume declined", {{}}, {IDNO}, 0, PressSearch, IDCANCEL, 1, false},
        CloseCase{"Cancel button", {{"A"}}, {}, 0, [](CGetDirDlg& dlg) { dlg.m_btnCancel->click(); }, IDCANCEL, 1,
                  false},
        CloseCase{"Escape", {{"A"}}, {}, 0, [](CGetDirDlg& dlg) { QTest::keyClick(&dlg, Qt::Key_Escape); },
                  IDCANCEL, 1, false},
        CloseCase{"close box", {{"A"}}, {}, 0, [](CGetDirDlg& dlg) { dlg.close(); }, IDCANCEL, 1, false},
        CloseCase{"Enter in the tree, flag 0 before", {{"A"}}, {}, 0,
                  [](CGetDirDlg& dlg) {
                      dlg.m_tree.setFocus();
                      QTest::keyClick(&dlg.m_tree, Qt::Key_Return);
                  },
                  IDOK, 0, false},
        CloseCase{"Enter in the tree, flag 1 before", {}, {}, 1,
                  [](CGetDirDlg& dlg) {
                      dlg.m_tree.setFocus();
                      // Key_Enter is the keypad key and carries the keypad modifier; the row above
                      // covers the main Return key.
                      QTest::keyClick(&dlg.m_tree, Qt::Key_Enter, Qt::KeypadModifier);
                  },
                  IDOK, 1, false}));

TEST_F(DialogTest, SearchHandsOverTheFoundFilesAndRecordsTheTree)
{
    Tick({"A"});
    Tick({"B"});
    // Cleared so that the check after the run proves this search set it.
    g_pDirTree = nullptr;
    RunModal([this] { PressSearch(*m_dlg); });
    EXPECT_EQ(g_pDirTree, &Tree());
    ASSERT_EQ(m_dlg->m_pFileList, &Tree().m_midiFiles);
    // A copy, so that sorting leaves the tree's list alone. Sorting is needed because folders are
    // listed in whatever order the file system gives.
    std::vector<std::string> found = *m_dlg->m_pFileList;
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{m_vol + "/A/a.mid", m_vol + "/A/sub/a2.mid", m_vol + "/B/b.mid"}));
    m_dlg.reset();
    EXPECT_EQ(g_pDirTree, nullptr); // never left pointing at a destroyed tree
}

TEST_F(DialogTest, LayoutInDialogUnits)
{
    // Expected sizes are converted through the dialog itself, so no pixel values are fixed here.
    const CDialogUnits du(m_dlg.get());
    EXPECT_EQ(m_dlg->windowTitle(), QStringLiteral("Search Directory"));
    EXPECT_EQ(m_dlg->size(), du.Size(216, 361));
    EXPECT_EQ(m_dlg->m_btnCancel->geometry(), du.Rect(95, 334, 50, 16));
    EXPECT_EQ(m_dlg->m_btnCancel->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(Tree().geometry(), du.Rect(7, 7, 202, 313));
    EXPECT_EQ(m_dlg->m_btnSearch->geometry(), du.Rect(20, 334, 50, 14));
    EXPECT_EQ(m_dlg->m_btnSearch->text(), QStringLiteral("Search"));
    // A QPushButton in a QDialog is autoDefault unless told otherwise, and Enter in the tree would
    // then press it instead of closing with IDOK.
    EXPECT_FALSE(m_dlg->m_btnCancel->isDefault() || m_dlg->m_btnCancel->autoDefault());
    EXPECT_FALSE(m_dlg->m_btnSearch->isDefault() || m_dlg->m_btnSearch->autoDefault());
    // Tab order of the layout: the tree, then Search and Cancel under it.
    std::vector<QWidget*> tabStops;
    // The focus chain is a ring that also holds widgets Tab does not stop at, hence the filter.
    // With too few stops the loop comes round to the tree again and the comparison fails.
    for (QWidget* w = &Tree(); tabStops.size() < 3; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(m_dlg.get()))
            tabStops.push_back(w);
    EXPECT_EQ(tabStops, (std::vector<QWidget*>{&Tree(), m_dlg->m_btnSearch, m_dlg->m_btnCancel}));
    // Opened: volumes with their first level, nothing ticked.
    ASSERT_EQ(Tree().topLevelItemCount(), 1);
    // A, B and Empty; sub lies one level deeper, under A.
    EXPECT_EQ(Tree().topLevelItem(0)->childCount(), 3);
    EXPECT_EQ(CDirTreeCtrl::IsChecked(Tree().topLevelItem(0)), 0);
}

// While the walk pumps, the dialog's Cancel only sets the flag: the ticked
// folder that comes next is still walked, then the walk stops and the dialog
// closes as abandoned; a second Search does nothing.
TEST_F(DialogTest, CancelAndSearchDuringTheWalk)
{
    Tick({"A"});
    Tick({"B"});
    g_bSearchAborted = 0;
    m_dlg->show();
    // Both values start as the opposite of what is expected, so the test fails if the queued call
    // never runs.
    bool bVisibleDuringWalk = false;
    bool bSearchEnabledDuringWalk = true;
    // Runs in the walk's first step, before any ticked folder is walked.
    QTimer::singleShot(0, m_dlg.get(), [&] {
        PressSearch(*m_dlg);
        // Calls the handler directly, past the disabled button, to show that a nested search is
        // refused there too.
        m_dlg->OnSearch();
        QTest::keyClick(&Tree(), Qt::Key_Return);
        m_dlg->m_btnCancel->click();
        m_dlg->close();
        // Read after close(), which during the walk must not hide the dialog.
        bVisibleDuringWalk = m_dlg->isVisible();
        bSearchEnabledDuringWalk = m_dlg->m_btnSearch->isEnabled();
    });
    // The dialog is shown without DoModal, so this click runs the whole walk and returns when it
    // has ended. The queued call above fires when the walk pumps events.
    PressSearch(*m_dlg);
    EXPECT_TRUE(bVisibleDuringWalk);
    EXPECT_FALSE(bSearchEnabledDuringWalk);
    EXPECT_FALSE(m_dlg->isVisible());
    EXPECT_EQ(m_dlg->result(), IDCANCEL);
    EXPECT_EQ(g_bSearchAborted, 1);
    // The partial result stays in the tree; an abandoned search does not hand it over.
    EXPECT_EQ(m_dlg->m_pFileList, &m_files);
    // Exactly one ticked folder was walked: the one collected last.
    const std::string first = Tree().GetFolderAt(0);
    // Either folder may be the one walked. If entry 0 is vol/A/, both a.mid and sub/a2.mid are
    // expected, since a ticked folder includes its subfolders; otherwise b.mid alone. Entries end
    // in "/", so file names are appended directly.
    const std::vector<std::string> expected =
        first == m_vol + "/A/" ? std::vector<std::string>{first + "a.mid", first + "sub/a2.mid"}
                               : std::vector<std::string>{first + "b.mid"};
    std::vector<std::string> found = Tree().m_midiFiles;
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, expected);
}

} // namespace
