// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Dialog units: layouts are given in units of the dialog font's average
// character width / 4 and height / 8, so windows keep their proportions with
// whatever font the desktop uses.

#include <QFont>
#include <QRect>
#include <QSize>

class QWidget;

class CDialogUnits {
public:
    explicit CDialogUnits(const QFont& font);
    explicit CDialogUnits(const QWidget* widget); // the widget's font

    int X(int dlu) const { return dlu * m_nBaseX / 4; }
    int Y(int dlu) const { return dlu * m_nBaseY / 8; }
    QRect Rect(int x, int y, int cx, int cy) const { return QRect(X(x), Y(y), X(cx), Y(cy)); }
    QSize Size(int cx, int cy) const { return QSize(X(cx), Y(cy)); }

    int BaseX() const { return m_nBaseX; }
    int BaseY() const { return m_nBaseY; }

private:
    int m_nBaseX;
    int m_nBaseY;
};
