// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatusControl.h"

#include "resource.h"

#include <QCoreApplication>
#include <QPushButton>

#include <climits>
#include <utility>

// The strip's window. Its parent may destroy it at any time; its destructor
// then tells the strip object, which lives on while references remain.
class CStatusControl::CStatusWindow : public QWidget {
public:
    CStatusWindow(CStatusControl* pOwner, QWidget* pParent) : QWidget(pParent), m_pOwner(pOwner) {}
    ~CStatusWindow() override
    {
        if (CStatusControl* pOwner = std::exchange(m_pOwner, nullptr))
            pOwner->PostNcDestroy();
    }

    CStatusControl* m_pOwner;
};

CStatusProgressCtrl::CStatusProgressCtrl(QWidget* pParent) : QProgressBar(pParent)
{
    // A plain bar like the platform's progress control: no percentage text.
    setTextVisible(false);
}

CStatusControl::CStatusControl() = default;

CStatusControl::~CStatusControl()
{
    // Deleting a strip whose window still exists destroys the window and its
    // children; the window must not report back to this dying object.
    if (m_pWnd) {
        m_pWnd->m_pOwner = nullptr;
        delete m_pWnd.data();
    }
}

QWidget* CStatusControl::GetWindow() const
{
    return m_pWnd.data();
}

bool CStatusControl::Create(const std::string& strWindowName, unsigned dwStyle, const QRect& rect,
                            QWidget* pParentWnd, unsigned nID)
{
    if (!pParentWnd || m_pWnd)
        return false;
    m_pWnd = new CStatusWindow(this, pParentWnd); // owned by its parent window
    m_pWnd->setObjectName(QString::fromLocal8Bit(strWindowName));
    m_pWnd->setWindowTitle(QString::fromLocal8Bit(strWindowName));
    m_pWnd->setProperty("controlId", nID);
    m_pWnd->setGeometry(rect);
    if (dwStyle & WS_VISIBLE)
        m_pWnd->show();
    return CreateChildren();
}

bool CStatusControl::CreateChildren()
{
    if (!m_pWnd)
        return false;
    const int W = m_pWnd->width();
    const int H = m_pWnd->height();

    m_btnCancel = new QPushButton(QCoreApplication::translate("CStatusControl", "Cancel"), m_pWnd); // owned by the strip window
    m_btnCancel->setObjectName(QStringLiteral("IDC_STATUS_CANCEL"));
    m_btnCancel->setProperty("controlId", IDC_STATUS_CANCEL);
    m_btnCancel->setAutoDefault(false);
    m_btnCancel->setGeometry(0, 0, 50, H);
    QObject::connect(m_btnCancel, &QPushButton::clicked, m_pWnd, [this] { OnCancel(); });
    m_btnCancel->show();

    m_progress = new CStatusProgressCtrl(m_pWnd); // owned by the strip window
    m_progress->setObjectName(QStringLiteral("IDC_STATUS_PROGRESS"));
    m_progress->setProperty("controlId", IDC_STATUS_PROGRESS);
    m_progress->setGeometry(51, 0, W - 51, H);
    m_progress->show();

    Reset();
    m_pWnd->show();
    m_pWnd->raise();
    return true;
}

void CStatusControl::Reset()
{
    if (m_progress) {
        m_progress->setRange(0, INT_MAX);
        m_progress->setValue(0);
    }
    m_bCancelled = 0;
    m_sinceEvents.invalidate();
}

void CStatusControl::BeginProgress(int nSteps, CProgressTracker& progress)
{
    progress.Begin(nSteps, this);
}

void CStatusControl::SetProgressPos(int nPos)
{
    if (m_progress)
        m_progress->setValue(nPos);
    if (m_sinceEvents.isValid() && m_sinceEvents.elapsed() < kEventsEveryMs &&
        !(m_progress && nPos >= m_progress->maximum()))
        return;
    QCoreApplication::processEvents();
    m_sinceEvents.start();
}

void CStatusControl::OnCancel()
{
    m_bCancelled = 1;
}

void CStatusControl::PostNcDestroy()
{
    m_pWnd.clear();
    m_progress.clear();
    m_btnCancel.clear();
    if (GetRefCount() == 0)
        delete this;
}
