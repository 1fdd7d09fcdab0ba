// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An on-screen piano keyboard of two octaves from middle C: a click on a key
// reports its note; Backspace while it has the focus asks to take the last
// note back. Without a mouse: Tab reaches it, the arrow keys move the focus
// from key to key (Left and Right a semitone, Up and Down an octave, Home and
// End to the ends), and Space or Enter plays the focused key as a click does.

#include <QRect>
#include <QWidget>

class CNoteKeyboard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLowestKey = 60; // C4
    static constexpr int kKeys = 24;

    explicit CNoteKeyboard(QWidget* pParent = nullptr);

    // The key's rectangle in the widget (black keys lie over the white ones).
    QRect KeyRect(int nMidi) const;
    // The key under a point, -1 for none.
    int KeyAt(const QPoint& point) const;
    // The key Space and Enter play: middle C at first, then the one moved to
    // or clicked last.
    int FocusKey() const { return m_nFocusKey; }

signals:
    void NotePlayed(int nMidi);
    void BackspacePressed();

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void keyReleaseEvent(QKeyEvent* pEvent) override;
    void focusInEvent(QFocusEvent* pEvent) override;
    void focusOutEvent(QFocusEvent* pEvent) override;

private:
    // Moves the focus to nMidi (kept on the keyboard) and says so to a
    // screen reader.
    void SetFocusKey(int nMidi);

    int m_nPressed = -1;
    int m_nFocusKey = kLowestKey;
};
