// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgressTracker.h"

void CProgressTracker::Begin(int nSteps, IStatusStrip* pStrip)
{
    m_dPos = 0.0;
    m_dTotal = 0.0;
    m_dRange = 2147483647.0;
    m_nSteps = nSteps;
    m_dStep = m_dRange / nSteps; // infinite for 0 steps: no step then moves the bar
    m_pStatusCtrl = pStrip;
}

void CProgressTracker::Step()
{
    if (!m_pStatusCtrl)
        return;
    m_dTotal += m_dStep;
    if (!(m_dTotal < m_dRange))
        return;
    m_dPos += m_dStep;
    m_pStatusCtrl->SetProgressPos(static_cast<int>(m_dPos));
}

bool CProgressTracker::IsCancelled() const
{
    return m_pStatusCtrl ? m_pStatusCtrl->IsCancelled() : false;
}
