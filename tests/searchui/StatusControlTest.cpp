// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The progress strip: step arithmetic, pumping only in steps that move the
// bar, Cancel noticed at the next check, layout, and deletion exactly once in
// either order of window and last reference.
#include "StatusControl.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <climits>
#include <memory>
#include <vector>

namespace {

// A strip without a window that records the positions it is given.
class RecordingStrip : public IStatusStrip {
public:
    explicit RecordingStrip(std::vector<int>& positions) : m_positions(positions) {}
    void SetProgressPos(int nPos) override { m_positions.push_back(nPos); }
    bool IsCancelled() const override { return false; }

private:
    std::vector<int>& m_positions;
};

// Makes strip's window in parent, as the searches make it: Create's answer.
bool CreateStrip(CStatusControl& strip, QWidget& parent)
{
    return strip.Create("STATUS", CStatusControl::WS_CHILD | CStatusControl::WS_VISIBLE, QRect(0, 0, 210, 22), &parent,
                        0);
}

struct StepCase {
    int nSteps;      // announced
    int nTaken;      // steps taken
    std::vector<int> positions; // the bar positions set, in order
};

class StepArithmetic : public ::testing::TestWithParam<StepCase> {};

TEST_P(StepArithmetic, PositionsFollowTheRunningSum)
{
    const StepCase& c = GetParam();
    std::vector<int> positions;
    CProgressTracker progress;
    CRefPtr<IStatusStrip> strip = new RecordingStrip(positions);
    progress.Begin(c.nSteps, strip.get());
    for (int i = 0; i < c.nTaken; ++i)
        progress.Step();
    EXPECT_EQ(positions, c.positions);
    for (int pos : positions)
        EXPECT_LE(pos, INT_MAX);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StepArithmetic,
    ::testing::Values(
        // No steps announced: the step is infinite, nothing ever moves.
        StepCase{0, 3, {}},
        // One step: its sum reaches the full range at once, the bar stays.
        StepCase{1, 1, {}},
        StepCase{1, 5, {}},
        // Two steps: half way, then the last step does not move the bar.
        StepCase{2, 2, {1073741823}},
        // Three steps: the running sum reaches the range exactly at the third.
        StepCase{3, 3, {715827882, 1431655764}},
        // Steps beyond the announced number change nothing.
        StepCase{3, 10, {715827882, 1431655764}},
        // Ten steps: k * range / 10 truncated, the tenth does not move.
        StepCase{10, 10,
                 {214748364, 429496729, 644245094, 858993458, 1073741823, 1288490188, 1503238552, 1717986917,
                  1932735282}}));

TEST(ProgressTracker, WithoutStripIgnoresStepsAndIsNotCancelled)
{
    CProgressTracker progress;
    progress.Step();
    EXPECT_FALSE(progress.IsCancelled());
    EXPECT_EQ(progress.m_dTotal, 0.0);
}

// Counts deletions of the strip object.
int g_nDeleted = 0;
class CountedStrip : public CStatusControl {
public:
    ~CountedStrip() override { ++g_nDeleted; }
};

TEST(StatusControl, LayoutIsButtonGapAndBar)
{
    QWidget parent;
    parent.resize(400, 300);
    CStatusControlPtr pStatusCtrl = new CStatusControl;
    ASSERT_TRUE(CreateStrip(*pStatusCtrl, parent));
    QWidget* pWnd = pStatusCtrl->GetWindow();
    ASSERT_NE(pWnd, nullptr);
    EXPECT_EQ(pWnd->parentWidget(), &parent);
    EXPECT_EQ(pWnd->geometry(), QRect(0, 0, 210, 22));
    EXPECT_EQ(pStatusCtrl->m_btnCancel->geometry(), QRect(0, 0, 50, 22));
    EXPECT_EQ(pStatusCtrl->m_btnCancel->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(pStatusCtrl->m_progress->geometry(), QRect(51, 0, 159, 22));
    EXPECT_EQ(pStatusCtrl->m_progress->minimum(), 0);
    EXPECT_EQ(pStatusCtrl->m_progress->maximum(), 2147483647);
    EXPECT_EQ(pStatusCtrl->m_progress->value(), 0);
    EXPECT_FALSE(pStatusCtrl->IsCancelled());
}

TEST(StatusControl, CreateWithoutParentFails)
{
    CStatusControlPtr pStatusCtrl = new CStatusControl;
    EXPECT_FALSE(pStatusCtrl->Create("STATUS", CStatusControl::WS_CHILD, QRect(0, 0, 210, 22), nullptr, 0));
}

// A strip made in a window of its own, as the searches make it.
class StatusStrip : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(CreateStrip(*pStatusCtrl, parent)); }

    QWidget parent;
    CStatusControlPtr pStatusCtrl = new CStatusControl;
};

// A posted call shows whether a step pumped the event queue.
TEST_F(StatusStrip, PumpsOnlyInStepsThatMoveTheBar)
{
    CProgressTracker progress;
    bool bRan = false;

    pStatusCtrl->BeginProgress(1, progress);
    QTimer::singleShot(0, &parent, [&] { bRan = true; });
    progress.Step(); // one announced step: no movement, no pump
    EXPECT_FALSE(bRan);
    EXPECT_EQ(pStatusCtrl->m_progress->value(), 0);

    pStatusCtrl->BeginProgress(2, progress);
    progress.Step(); // moves to half way and pumps
    EXPECT_TRUE(bRan);
    EXPECT_EQ(pStatusCtrl->m_progress->value(), 1073741823);

    bRan = false;
    QTimer::singleShot(0, &parent, [&] { bRan = true; });
    progress.Step(); // the last step does not move the bar: no pump
    EXPECT_FALSE(bRan);
    QCoreApplication::processEvents();
}

TEST_F(StatusStrip, CancelIsNoticedAtTheNextCheckAfterAPump)
{
    CProgressTracker progress;
    pStatusCtrl->BeginProgress(4, progress);
    // The click waits in the queue while the operation works.
    QTimer::singleShot(0, &parent, [&] { pStatusCtrl->m_btnCancel->click(); });
    EXPECT_FALSE(progress.IsCancelled());
    progress.Step();
    EXPECT_TRUE(progress.IsCancelled());
    // Pressing again or stepping on changes nothing; Reset clears it.
    pStatusCtrl->OnCancel();
    progress.Step();
    EXPECT_TRUE(progress.IsCancelled());
    pStatusCtrl->Reset();
    EXPECT_FALSE(progress.IsCancelled());
}

// Steps that come quicker than an eye follows let the waiting events run at
// the first step, and again once kEventsEveryMs have passed: a click on
// Cancel queued meanwhile is noticed then.
TEST_F(StatusStrip, QuickStepsLetWaitingEventsRunFirstAndOnceTheTimeHasCome)
{
    CProgressTracker progress;
    pStatusCtrl->BeginProgress(100000, progress);
    bool bRan = false;
    QTimer::singleShot(0, &parent, [&] { bRan = true; });
    progress.Step();
    EXPECT_TRUE(bRan);
    QTimer::singleShot(0, &parent, [&] { pStatusCtrl->m_btnCancel->click(); });
    QElapsedTimer working; // the operation at work, no events handled
    working.start();
    while (working.elapsed() <= CStatusControl::kEventsEveryMs) {
    }
    progress.Step();
    EXPECT_TRUE(progress.IsCancelled());
    // A new run starts afresh: its first step lets the events run again.
    pStatusCtrl->Reset();
    pStatusCtrl->BeginProgress(100000, progress);
    bRan = false;
    QTimer::singleShot(0, &parent, [&] { bRan = true; });
    progress.Step();
    EXPECT_TRUE(bRan);
}

TEST(StatusControl, LastReferenceFirstDeletesObjectAndWindowOnce)
{
    g_nDeleted = 0;
    QWidget parent;
    QPointer<QWidget> pWnd;
    {
        CProgressTracker progress;
        CStatusControlPtr pStatusCtrl = new CountedStrip;
        pStatusCtrl->Create("STATUS", CStatusControl::WS_CHILD | CStatusControl::WS_VISIBLE, QRect(0, 0, 210, 22),
                            &parent, 0);
        pStatusCtrl->BeginProgress(3, progress);
        EXPECT_EQ(pStatusCtrl->GetRefCount(), 2);
        pWnd = pStatusCtrl->GetWindow();
        ASSERT_FALSE(pWnd.isNull());
    }
    EXPECT_EQ(g_nDeleted, 1);
    EXPECT_TRUE(pWnd.isNull()); // the window went with the object
    EXPECT_TRUE(parent.findChildren<QWidget*>().isEmpty());
}

TEST(StatusControl, WindowFirstLeavesObjectToItsLastReference)
{
    g_nDeleted = 0;
    CProgressTracker progress;
    {
        auto pParent = std::make_unique<QWidget>();
        CStatusControlPtr pStatusCtrl = new CountedStrip;
        pStatusCtrl->Create("STATUS", CStatusControl::WS_CHILD | CStatusControl::WS_VISIBLE, QRect(0, 0, 210, 22),
                            pParent.get(), 0);
        pStatusCtrl->BeginProgress(3, progress);
        pParent.reset(); // the parent closes while the operation holds references
        EXPECT_EQ(g_nDeleted, 0);
        EXPECT_EQ(pStatusCtrl->GetWindow(), nullptr);
        // The operation may go on stepping a strip without window.
        progress.Step();
        EXPECT_FALSE(progress.IsCancelled());
    }
    EXPECT_EQ(g_nDeleted, 0); // the record still holds it
    progress.Detach();
    EXPECT_EQ(g_nDeleted, 1);
}

TEST(StatusControl, WindowDestroyedWithNoReferenceDeletesObject)
{
    g_nDeleted = 0;
    auto pParent = std::make_unique<QWidget>();
    auto* pStrip = new CountedStrip; // no reference: the window's end deletes it
    pStrip->Create("STATUS", CStatusControl::WS_CHILD | CStatusControl::WS_VISIBLE, QRect(0, 0, 210, 22),
                   pParent.get(), 0);
    pParent.reset();
    EXPECT_EQ(g_nDeleted, 1);
}

} // namespace
