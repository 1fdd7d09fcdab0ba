// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "PositionColumn.h"

#include <chrono>
#include <utility>

#include <QCoreApplication>
#include <QEvent>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>

#include "HitPositionFinder.h"
#include "ResultList.h"
#include "StatusControl.h"

const char kPositionPending[] = QT_TRANSLATE_NOOP("PositionColumn", "\u2026");

namespace {

QString PositionText(const std::optional<CMelodyPosition>& position)
{
    return position ? QString::fromStdString(DescribePosition(*position)) : QString();
}

QString PendingText()
{
    return QCoreApplication::translate("PositionColumn", kPositionPending);
}

} // namespace

CPositionColumn::CPositionColumn(QTreeWidget* pList, std::vector<std::string> paths, CMelodyQuery query,
                                 std::vector<std::optional<CMelodyPosition>> known)
    : QObject(pList),
      m_pList(pList),
      m_positions(paths.size()),
      m_known(paths.size(), false),
      m_rows(paths.size(), nullptr)
{
    if (known.size() == paths.size()) {
        m_positions = std::move(known);
        m_known.assign(m_known.size(), true);
        m_nKnown = m_known.size();
        return;
    }
    // The finder's threads only say that something was found; the list's
    // thread takes it.
    m_pFinder = std::make_unique<CHitPositionFinder>(
        std::move(paths), [query = std::move(query)](const std::string& strPath) { return FindHitPosition(strPath, query); },
        [this] { QMetaObject::invokeMethod(this, [this] { ShowFound(); }, Qt::QueuedConnection); });
    pList->viewport()->installEventFilter(this);
    connect(pList->verticalScrollBar(), &QScrollBar::valueChanged, this, &CPositionColumn::ScheduleWanted);
    connect(pList->model(), &QAbstractItemModel::rowsInserted, this, &CPositionColumn::ScheduleWanted);
    connect(pList->model(), &QAbstractItemModel::layoutChanged, this, &CPositionColumn::ScheduleWanted);
}

// The finder goes first: its threads end before the object they report to.
CPositionColumn::~CPositionColumn() = default;

void CPositionColumn::AddRow(CResultRowItem* pItem)
{
    m_rows[RowIndex(pItem)] = pItem;
}

QString CPositionColumn::Text(std::size_t nRow) const
{
    return m_known[nRow] ? PositionText(m_positions[nRow]) : PendingText();
}

bool CPositionColumn::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == m_pList->viewport() && (pEvent->type() == QEvent::Resize || pEvent->type() == QEvent::Show))
        ScheduleWanted();
    return false;
}

void CPositionColumn::ScheduleWanted()
{
    // Scrolling moves the view many times in a row: the rows are asked for
    // once it has come to rest for this turn of the event loop.
    if (m_bScheduled || m_nKnown == m_positions.size())
        return;
    m_bScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_bScheduled = false;
        AskForRowsInView();
    });
}

void CPositionColumn::AskForRowsInView()
{
    if (!m_pList->isVisible())
        return;
    // The rows in view first, then those of the page below, where a person
    // most often goes next.
    const int nHeight = m_pList->viewport()->height();
    std::vector<std::size_t> wanted;
    for (QTreeWidgetItem* pItem = m_pList->itemAt(0, 0); pItem; pItem = m_pList->itemBelow(pItem)) {
        if (m_pList->visualItemRect(pItem).top() >= 2 * nHeight)
            break;
        const std::size_t nRow = RowIndex(pItem);
        if (nRow < m_known.size() && !m_known[nRow])
            wanted.push_back(nRow);
    }
    m_pFinder->Want(wanted);
}

std::size_t CPositionColumn::ShowFound()
{
    if (!m_pFinder)
        return 0;
    const std::vector<CHitPositionFinder::Found> found = m_pFinder->TakeFound();
    for (const auto& [nRow, position] : found) {
        m_positions[nRow] = position;
        m_known[nRow] = true;
        ++m_nKnown;
        if (m_rows[nRow])
            m_rows[nRow]->CellsChanged();
    }
    return found.size();
}

bool CPositionColumn::FindAll()
{
    if (m_bFindingAll)
        return false;
    if (m_nKnown == m_positions.size())
        return true;
    m_bFindingAll = true;
    QWidget* pWindow = m_pList->window();
    CStatusControlPtr pStrip = new CStatusControl;
    if (!pStrip->Create("STATUS", CStatusControl::WS_CHILD | CStatusControl::WS_VISIBLE, QRect(0, 0, 210, 22),
                        pWindow, 0))
        pStrip = nullptr;
    CProgressTracker progress;
    const std::size_t nKnownBefore = m_nKnown;
    progress.Begin(static_cast<int>(m_positions.size() - nKnownBefore), pStrip.get());
    m_pFinder->WantAll();
    bool bAll = true;
    std::size_t nStepped = 0;
    while (m_nKnown < m_positions.size()) {
        m_pFinder->WaitForFound(std::chrono::milliseconds(50));
        if (ShowFound() == 0)
            QCoreApplication::processEvents();
        // A step a position, each letting the window handle its events (which
        // may show positions found meanwhile).
        while (nStepped < m_nKnown - nKnownBefore && !progress.IsCancelled()) {
            progress.Step();
            ++nStepped;
        }
        if (progress.IsCancelled() || !pWindow->isVisible()) {
            bAll = false;
            break;
        }
    }
    m_pFinder->StopAll();
    m_bFindingAll = false;
    return bAll;
}
