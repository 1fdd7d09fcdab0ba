// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The progress record through which a long operation steps a progress strip and
// asks whether the user pressed Cancel. The strip itself is a window; the engine
// sees it only through IStatusStrip.

#include "RefCounted.h"

class IStatusStrip : public CRefCounted {
public:
    // Moves the bar to nPos and lets the user interface handle waiting events.
    virtual void SetProgressPos(int nPos) = 0;
    virtual bool IsCancelled() const = 0;
};

class CProgressTracker {
public:
    CProgressTracker() = default;
    CProgressTracker(const CProgressTracker&) = delete;
    CProgressTracker& operator=(const CProgressTracker&) = delete;

    // Starts the record for nSteps steps over the bar's full range and attaches
    // pStrip (a reference is taken; a strip attached before is released).
    void Begin(int nSteps, IStatusStrip* pStrip);

    // Advances by one step; moves the bar only while the running sum stays
    // below the full range.
    void Step();

    // False while no strip is attached.
    bool IsCancelled() const;

    // Drops the reference to the strip.
    void Detach() { m_pStatusCtrl = nullptr; }

    IStatusStrip* GetStrip() const { return m_pStatusCtrl.get(); }

    double m_dStep = 0.0;
    double m_dRange = 0.0;
    double m_dTotal = 0.0;
    double m_dPos = 0.0;
    int m_nSteps = 0;
    CRefPtr<IStatusStrip> m_pStatusCtrl;
};
