// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Clicks.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QThread>
#include <QTreeView>

#include <chrono>

namespace miditest {

// Drives widgets with synthetic mouse and key events aimed at positions the widgets themselves
// report, and pumps the event loop while a test waits. Row functions turn a row number into a
// rectangle in the viewport, and a row that does not exist is silently ignored. The menu function
// works in two stages, since the popup must be on screen before its item can be clicked.
void ClickRow(QTreeView* pList, int nRow, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex index = pList->model()->index(nRow, 0);
    if (!index.isValid())
        return;
    // Scrolling comes first, because visualRect depends on the scroll position and would otherwise
    // give a place outside the viewport.
    pList->scrollTo(index);
    const QRect rect = pList->visualRect(index);
    QTest::mouseClick(pList->viewport(), Qt::LeftButton, modifiers, rect.center());
}

void DoubleClickRow(QTreeView* pList, int nRow)
{
    const QModelIndex index = pList->model()->index(nRow, 0);
    if (!index.isValid())
        return;
    pList->scrollTo(index);
    const QPoint center = pList->visualRect(index).center();
    // The first click of the two, then the second press, which the window
    // system reports as a double-click, and its release.
    QTest::mouseClick(pList->viewport(), Qt::LeftButton, Qt::NoModifier, center);
    QTest::mouseDClick(pList->viewport(), Qt::LeftButton, Qt::NoModifier, center);
    QTest::mouseRelease(pList->viewport(), Qt::LeftButton, Qt::NoModifier, center);
}

bool ClickMenuItem(QMainWindow* pWindow, const QString& strMenu, const QString& strItem)
{
    const auto findByText = [](const QList<QAction*>& actions, const QString& strText) -> QAction* {
        for (QAction* pAction : actions) {
            if (pAction->text() == strText)
                return pAction;
        }
        return nullptr;
    };
    QMenuBar* pBar = pWindow->menuBar();
    // Matching is on the exact text, so a label's "&" counts. An entry of the bar without a
    // submenu is refused as well.
    QAction* pMenu = findByText(pBar->actions(), strMenu);
    if (!pMenu || !pMenu->menu())
        return false;
    QTest::mouseClick(pBar, Qt::LeftButton, Qt::NoModifier, pBar->actionGeometry(pMenu).center());
    QMenu* pPopup = pMenu->menu();
    if (!QTest::qWaitForWindowExposed(pPopup))
        return false;
    // Looked up after the popup has opened, so items added as it is about to show are found too.
    QAction* pItem = findByText(pPopup->actions(), strItem);
    if (!pItem)
        return false;
    QTest::mouseClick(pPopup, Qt::LeftButton, Qt::NoModifier, pPopup->actionGeometry(pItem).center());
    // True means that the click was sent, not that the item's action was enabled.
    return true;
}

void ClickHeader(QTreeView* pList, int nColumn)
{
    QHeaderView* pHeader = pList->header();
    // The section position already allows for horizontal scrolling. A section starting at 100 and
    // 80 wide is clicked at 140.
    const int nX = pHeader->sectionViewportPosition(nColumn) + pHeader->sectionSize(nColumn) / 2;
    QTest::mouseClick(pHeader->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(nX, pHeader->height() / 2));
}

void TypeText(QWidget* pWidget, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(pWidget, c.toLatin1());
        } else {
            // The character travels as the event's text, as it has no key code here.
            QTest::sendKeyEvent(QTest::Press, pWidget, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, pWidget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

bool RunUntil(const std::function<bool()>& bDone)
{
    // A steady clock keeps the limit at a minute even if the system time is changed.
    const auto guard = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!bDone() && std::chrono::steady_clock::now() < guard) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // A short sleep keeps the loop from using a whole core while another thread works.
        QThread::msleep(2);
    }
    // Asked once more, so a condition met just at the limit still counts; bDone must bear repeated
    // calls.
    return bDone();
}

} // namespace miditest
