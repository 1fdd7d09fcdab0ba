// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The progress strip: a "Cancel" push button and a progress bar in the top-left
// corner of the window that runs a long operation. The operation drives it
// through a CProgressTracker (IStatusStrip); the strip is shared by counted
// references and deleted exactly once, whether its window (destroyed with its
// parent) or its last reference goes first.

#include "ProgressTracker.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QProgressBar>
#include <QRect>
#include <QWidget>

#include <string>

class QPushButton;

// The strip's progress bar, drawn in the platform's standard way.
class CStatusProgressCtrl : public QProgressBar {
    Q_OBJECT
public:
    explicit CStatusProgressCtrl(QWidget* pParent = nullptr);
};

class CStatusControl : public IStatusStrip {
public:
    // Window styles every user passes to Create.
    static constexpr unsigned WS_CHILD = 0x40000000u;
    static constexpr unsigned WS_VISIBLE = 0x10000000u;

    CStatusControl();
    ~CStatusControl() override;

    // Creates the strip's window as a child of pParentWnd with the bounds rect
    // (pixels in the parent's coordinates), named strWindowName, then its two
    // children. False when there is no parent to put it on.
    bool Create(const std::string& strWindowName, unsigned dwStyle, const QRect& rect, QWidget* pParentWnd,
                unsigned nID);

    // Places the button (0, 0, 50, H) and the bar (51, 0, W, H), then Reset.
    bool CreateChildren();

    // Bar range 0 to 2147483647, position 0, not cancelled.
    void Reset();

    // Starts progress for nSteps steps and attaches this strip to it.
    void BeginProgress(int nSteps, CProgressTracker& progress);

    // Moves the bar, then lets the user interface handle its waiting events:
    // at the first step, at the end of the range, and otherwise when
    // kEventsEveryMs have passed since it last did, so that a run of many
    // quick steps (cached files answered in microseconds) is not spent
    // painting a bar no eye can follow, while Cancel still answers at once.
    void SetProgressPos(int nPos) override;
    static constexpr int kEventsEveryMs = 10;

    // The "Cancel" button: noted, and noticed by the operation at its next check.
    virtual void OnCancel();

    bool IsCancelled() const override { return m_bCancelled != 0; }

    // Runs when the strip's window is gone: deletes the object when no
    // reference is left, otherwise leaves it to its last reference.
    void PostNcDestroy();

    // The strip's window (null before Create and after its parent destroyed it).
    QWidget* GetWindow() const;

    QPointer<CStatusProgressCtrl> m_progress;
    QPointer<QPushButton> m_btnCancel;
    int m_bCancelled = 0;

private:
    class CStatusWindow;
    QPointer<CStatusWindow> m_pWnd;
    QElapsedTimer m_sinceEvents; // invalid until the first step
};

using CStatusControlPtr = CRefPtr<CStatusControl>;
