// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "DialogUnits.h"

#include <QFontMetrics>
#include <QWidget>

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
}

CDialogUnits::CDialogUnits(const QFont& font)
{
    const QFontMetrics fm(font);
    // Average width of the letters, rounded, as the platform's dialog manager
    // computes it; the height is the font's line height.
    m_nBaseX = (fm.horizontalAdvance(QString::fromLatin1(kAlphabet)) / 26 + 1) / 2;
    m_nBaseY = fm.height();
    if (m_nBaseX < 1)
        m_nBaseX = 1;
    if (m_nBaseY < 1)
        m_nBaseY = 1;
}

CDialogUnits::CDialogUnits(const QWidget* widget) : CDialogUnits(widget->font()) {}
