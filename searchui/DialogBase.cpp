#include "DialogBase.h"

#include <QKeyEvent>
#include <QPushButton>

#include "MessageBox.h"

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

CDialogBase::CDialogBase(QWidget* pParent) : QDialog(pParent)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
}

void CDialogBase::setVisible(bool bVisible)
{
    if (bVisible && !m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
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
    pButton->setAutoDefault(false);
    return pButton;
}
