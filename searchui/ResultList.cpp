#include "ResultList.h"

#include <algorithm>
#include <cctype>

#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>

#include "MessageBox.h"

int CompareNoCase(const std::string& a, const std::string& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

QTreeWidget* CreateResultList(QWidget* pParent, const QRect& rect)
{
    auto* pList = new QTreeWidget(pParent); // owned by the dialog
    pList->setObjectName(QStringLiteral("IDC_RESULT_LIST"));
    pList->setGeometry(rect);
    pList->setRootIsDecorated(false);
    pList->setUniformRowHeights(true);
    pList->setItemsExpandable(false);
    pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    pList->setColumnCount(0);
    pList->header()->setStretchLastSection(false);
    pList->header()->setSectionsMovable(false);
    return pList;
}

QLabel* CreateMelodyLabel(QWidget* pParent, const QString& strId, const QRect& rect)
{
    auto* pLabel = new QLabel(QStringLiteral("Static"), pParent); // owned by the dialog
    pLabel->setObjectName(strId);
    pLabel->setGeometry(rect);
    return pLabel;
}

bool ShowMelodyText(QWidget* pDlg, QLabel* pLabel, const std::string& strMelodyText, bool bAnyResult)
{
    pLabel->setText(QString::fromLocal8Bit(strMelodyText));
    if (!bAnyResult)
        MessageBox(pDlg, "No Results Found", "Melody Results", MB_OK | MB_ICONEXCLAMATION);
    return bAnyResult;
}
