#include "DialogBase.h"

#include <QPushButton>

#include "MessageBox.h"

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
