// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "NoteKeyboard.h"

#include <algorithm>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "Transcriber.h"

namespace {

// The place of each pitch class among the white keys (black keys: the white
// key they stand after).
constexpr int kWhiteIndex[12] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
// Indexed by semitones above kLowestKey modulo 12, which is the pitch class only because the
// lowest key is a C.
constexpr bool kBlack[12] = {false, true, false, true, false, false, true, false, true, false, true, false};

} // namespace

CNoteKeyboard::CNoteKeyboard(QWidget* pParent) : QWidget(pParent)
{
    setObjectName(QStringLiteral("IDC_KEYBOARD"));
    // Tab reaches it where it stands in its window's tab order.
    setFocusPolicy(Qt::StrongFocus);
    setToolTip(tr("Click the notes of the melody; Backspace takes the last one back"));
    SetFocusKey(kLowestKey);
}

// Callers pass the wanted key unchecked and rely on the clamp to 60 to 83: Up from 75 asks for 87
// and lands on 83.
void CNoteKeyboard::SetFocusKey(int nMidi)
{
    m_nFocusKey = std::clamp(nMidi, kLowestKey, kLowestKey + kKeys - 1);
    // A screen reader says the key: the keyboard's name stays, its
    // description is the note ("E4").
    setAccessibleDescription(QString::fromStdString(NoteName(m_nFocusKey)));
    update();
}

// Takes a note on the keyboard only, since the offset indexes the tables. At width 281 and height
// 100 a white key is 20 wide. Note 63 has offset 3 and white index 1, so dLeft is 20; its black
// key is 12 wide, starts at 20 + 20 - 6 = 34 and is 60 high, astride the border at 40.
QRect CNoteKeyboard::KeyRect(int nMidi) const
{
    const int nOffset = nMidi - kLowestKey;
    const int nClass = nOffset % 12;
    const int nWhites = kKeys / 12 * 7;
    // One pixel is kept back for the outline at the right edge.
    const double dWhite = static_cast<double>(width() - 1) / nWhites;
    const double dLeft = (nOffset / 12 * 7 + kWhiteIndex[nClass]) * dWhite;
    if (!kBlack[nClass])
        return QRect(static_cast<int>(dLeft), 0, static_cast<int>(dWhite), height() - 1);
    const double dBlack = dWhite * 0.6;
    return QRect(static_cast<int>(dLeft + dWhite - dBlack / 2), 0, static_cast<int>(dBlack), height() * 6 / 10);
}

// Black keys are tried first because they overlap the white ones. At width 281 and height 100, the
// point (36, 30) lies in both 62 and 63 and gives 63; (36, 80) is below the black key and gives
// 62.
int CNoteKeyboard::KeyAt(const QPoint& point) const
{
    for (int nBlackFirst = 1; nBlackFirst >= 0; --nBlackFirst) {
        for (int nMidi = kLowestKey; nMidi < kLowestKey + kKeys; ++nMidi) {
            if (kBlack[(nMidi - kLowestKey) % 12] == (nBlackFirst == 1) && KeyRect(nMidi).contains(point))
                return nMidi;
        }
    }
    return -1;
}

void CNoteKeyboard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // White keys in the first pass, black ones over them in the second; a single pass would let a
    // white key cover part of the black key before it.
    for (int nBlack = 0; nBlack < 2; ++nBlack) {
        for (int nMidi = kLowestKey; nMidi < kLowestKey + kKeys; ++nMidi) {
            const bool bBlack = kBlack[(nMidi - kLowestKey) % 12];
            if (bBlack != (nBlack == 1))
                continue;
            const QRect key = KeyRect(nMidi);
            QColor colour = bBlack ? QColor(30, 30, 30) : QColor(250, 250, 250);
            if (nMidi == m_nPressed)
                colour = palette().highlight().color();
            painter.fillRect(key, colour);
            painter.setPen(QColor(90, 90, 90));
            painter.drawRect(key);
            if (!bBlack && (nMidi - kLowestKey) % 12 == 0) {
                // 60 / 12 - 1 gives "C4" and 72 gives "C5".
                painter.drawText(key.adjusted(0, 0, 0, -2), Qt::AlignHCenter | Qt::AlignBottom,
                                 QStringLiteral("C%1").arg(nMidi / 12 - 1));
            }
        }
    }
    // Drawn after the keys, which would otherwise paint over the marks.
    if (hasFocus()) {
        painter.setPen(QPen(palette().highlight().color(), 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        // The focused key: a frame in the highlight colour inside it, two
        // pixels wide, seen on white and black keys alike.
        painter.setPen(QPen(palette().highlight().color(), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(KeyRect(m_nFocusKey).adjusted(2, 2, -1, -1));
    }
}

void CNoteKeyboard::mousePressEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() != Qt::LeftButton)
        return;
    // A press that hits no key stores -1, so nothing is highlighted and no note is reported.
    m_nPressed = KeyAt(pEvent->position().toPoint());
    update();
    if (m_nPressed >= 0) {
        // The focus moves before the signal, so a slot that asks FocusKey() gets the key just
        // clicked.
        SetFocusKey(m_nPressed);
        emit NotePlayed(m_nPressed);
    }
}

void CNoteKeyboard::mouseReleaseEvent(QMouseEvent*)
{
    m_nPressed = -1;
    update();
}

void CNoteKeyboard::keyPressEvent(QKeyEvent* pEvent)
{
    // Keys of the numeric pad carry KeypadModifier, so that one is let through. With Ctrl, Shift
    // or Alt the event goes to the base class, which leaves it for the parent.
    if (pEvent->modifiers() & ~Qt::KeypadModifier) {
        QWidget::keyPressEvent(pEvent);
        return;
    }
    switch (pEvent->key()) {
    case Qt::Key_Backspace:
        emit BackspacePressed();
        return;
    case Qt::Key_Left:
        SetFocusKey(m_nFocusKey - 1);
        return;
    case Qt::Key_Right:
        SetFocusKey(m_nFocusKey + 1);
        return;
    case Qt::Key_Down:
        SetFocusKey(m_nFocusKey - 12);
        return;
    case Qt::Key_Up:
        SetFocusKey(m_nFocusKey + 12);
        return;
    case Qt::Key_Home:
        SetFocusKey(kLowestKey);
        return;
    case Qt::Key_End:
        SetFocusKey(kLowestKey + kKeys - 1);
        return;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // As a click: the key shows pressed until let go, and a key held
        // down plays once.
        if (!pEvent->isAutoRepeat()) {
            m_nPressed = m_nFocusKey;
            update();
            emit NotePlayed(m_nFocusKey);
        }
        return;
    default:
        QWidget::keyPressEvent(pEvent);
    }
}

void CNoteKeyboard::keyReleaseEvent(QKeyEvent* pEvent)
{
    const int nKey = pEvent->key();
    // Auto-repeat sends releases too while the key is held; counting them would clear the
    // highlight too early.
    if ((nKey == Qt::Key_Space || nKey == Qt::Key_Return || nKey == Qt::Key_Enter) && !pEvent->isAutoRepeat()) {
        m_nPressed = -1;
        update();
        return;
    }
    QWidget::keyReleaseEvent(pEvent);
}

void CNoteKeyboard::focusInEvent(QFocusEvent* pEvent)
{
    update(); // the focus marks
    QWidget::focusInEvent(pEvent);
}

void CNoteKeyboard::focusOutEvent(QFocusEvent* pEvent)
{
    // With the focus gone, the release of a held key goes to another widget, so the pressed key is
    // cleared here.
    m_nPressed = -1;
    update();
    QWidget::focusOutEvent(pEvent);
}
