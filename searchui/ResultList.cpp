#include "ResultList.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>

#include "MessageBox.h"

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

int AddWrongNotesColumn(QTreeWidget* pList)
{
    const int nColumn = pList->columnCount();
    pList->setColumnCount(nColumn + 1);
    pList->headerItem()->setText(nColumn, QStringLiteral("Wrong Notes"));
    QHeaderView* pHeader = pList->header();
    pList->setColumnWidth(nColumn, pHeader->sectionSizeHint(nColumn));
    pHeader->moveSection(pHeader->visualIndex(nColumn), 0);
    return nColumn;
}

void SetWrongNotes(QTreeWidgetItem* pItem, int nColumn, int nWrongNotes)
{
    pItem->setText(nColumn, QString::number(nWrongNotes));
    pItem->setData(nColumn, Qt::UserRole, nWrongNotes);
}

int AddPositionColumn(QTreeWidget* pList)
{
    const int nColumn = pList->columnCount();
    pList->setColumnCount(nColumn + 1);
    pList->headerItem()->setText(nColumn, QStringLiteral("Position"));
    // Room for a long position and the cell's margins.
    CMelodyPosition widest;
    widest.bHasBar = true;
    widest.nBar = 888;
    widest.nBeat = 88;
    widest.dSeconds = 3599.9;
    widest.nTrack = 88;
    widest.nChannel = 16;
    const QString text = QString::fromStdString(DescribePosition(widest));
    pList->setColumnWidth(nColumn, QFontMetrics(pList->font()).horizontalAdvance(text) + 16);
    return nColumn;
}

void SetPosition(QTreeWidgetItem* pItem, int nColumn, const std::optional<CMelodyPosition>& position, size_t nHit)
{
    if (position)
        pItem->setText(nColumn, QString::fromStdString(DescribePosition(*position)));
    pItem->setData(nColumn, Qt::UserRole, QVariant::fromValue<qulonglong>(nHit));
}

size_t HitOfRow(const QTreeWidgetItem* pItem, int nColumn)
{
    return static_cast<size_t>(pItem->data(nColumn, Qt::UserRole).toULongLong());
}

QTreeWidgetItem* FirstSelectedRow(const QTreeWidget* pList)
{
    for (int i = 0; i < pList->topLevelItemCount(); ++i)
        if (pList->topLevelItem(i)->isSelected())
            return pList->topLevelItem(i);
    return nullptr;
}
