// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the Search Melody dialog and the two results dialogs have in common:
// OnInitDialog runs once, just before the dialog first shows; Escape and the
// close box end the dialog with IDCANCEL; and their push buttons are plain
// buttons, none of them a default button that Enter presses from elsewhere.

#include <QDialog>

class QKeyEvent;
class QPushButton;
class QRect;
class QString;

// Enter or Return without modifiers (Enter of the keypad included).
bool IsPlainEnter(const QKeyEvent* pEvent);

// Clicks the push button of pDialog that has the focus, as Enter does on a
// focused button. Returns whether there was one to click.
bool ClickFocusedButton(QWidget* pDialog);

// Shrinks a dialog that is larger than the available part of its screen
// (title bar and frame allowed for) to fit it; its layout decides how the
// controls share the smaller room.
void FitToScreen(QWidget* pDialog);

class CDialogBase : public QDialog {
    Q_OBJECT
public:
    // A dialog with a title bar, a system menu and a close box.
    explicit CDialogBase(QWidget* pParent = nullptr);

    // Runs before the dialog first shows; the dialog is then fitted to its
    // screen.
    virtual bool OnInitDialog() = 0;

    void setVisible(bool bVisible) override;
    // Escape and the close box end the dialog with IDCANCEL.
    void reject() override;

protected:
    // A push button of the dialog, named strId, at rect (pixels), that is no
    // default button.
    QPushButton* AddButton(const QString& text, const QString& strId, const QRect& rect);

private:
    bool m_bInitialised = false;
};
