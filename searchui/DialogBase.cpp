// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "DialogBase.h"

#include <QKeyEvent>
#include <QLayout>
#include <QScreen>
#include <QPushButton>

#include "MessageBox.h"

// Before a dialog's first show, setVisible lets the derived class build its controls through
// OnInitDialog and AddButton, and then has FitToScreen bring the result down to the screen. Since
// no button made here is an auto-default, a dialog can pair IsPlainEnter with ClickFocusedButton
// to let Enter press the focused button.
bool IsPlainEnter(const QKeyEvent* pEvent)
{
    const bool bEnter = pEvent->key() == Qt::Key_Return || pEvent->key() == Qt::Key_Enter;
    const bool bPlain = pEvent->modifiers() == Qt::NoModifier
                        || (pEvent->modifiers() == Qt::KeypadModifier && pEvent->key() == Qt::Key_Enter);
    return bEnter && bPlain;
}

bool ClickFocusedButton(QWidget* pDialog)
{
    auto* pButton = qobject_cast<QPushButton*>(pDialog->focusWidget());
    if (!pButton || !pButton->isEnabled())
        return false;
    pButton->click();
    return true;
}

void FitToScreen(QWidget* pDialog)
{
    const QScreen* pScreen = pDialog->screen();
    if (!pScreen)
        return;
    // Room for a title bar and a frame, which the window manager adds.
    const QFontMetrics metrics(pDialog->font());
    const QSize frame(2 * metrics.height(), 3 * metrics.height());
    const QSize room = pScreen->availableGeometry().size() - frame;
    QSize size = pDialog->size();
    if (pDialog->layout())
        size = size.expandedTo(pDialog->layout()->minimumSize());
    // The lower bound is applied last and so wins over the screen. With a font height of 16 and
    // 1024 x 768 available, the room is 992 x 720: a dialog of 1100 x 700 becomes 992 x 700,
    // unless its minimum size hint is wider.
    pDialog->resize(size.boundedTo(room).expandedTo(pDialog->minimumSizeHint()));
}

CDialogBase::CDialogBase(QWidget* pParent) : QDialog(pParent)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
}

void CDialogBase::setVisible(bool bVisible)
{
    if (bVisible && !m_bInitialised) {
        // Set before OnInitDialog runs, so that a show from inside it does not start it a second
        // time.
        m_bInitialised = true;
        OnInitDialog();
        FitToScreen(this);
    }
    QDialog::setVisible(bVisible);
}

void CDialogBase::reject()
{
    done(IDCANCEL);
}

QPushButton* CDialogBase::AddButton(const QString& text, const QString& strId, const QRect& rect)
{
    auto* pButton = new QPushButton(text, this); // owned by the dialog
    pButton->setObjectName(strId);
    pButton->setGeometry(rect);
    pButton->setMinimumSize(rect.size()); // in a layout too
    pButton->setAutoDefault(false);
    return pButton;
}
