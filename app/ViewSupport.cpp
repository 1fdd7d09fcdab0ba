#include "ViewSupport.h"

#include <QTreeWidget>

QString ToQString(const std::string& str)
{
    return QString::fromLocal8Bit(str.data(), static_cast<qsizetype>(str.size()));
}

bool OpenOrReport(CRecordset& set)
{
    try {
        set.Open();
        return true;
    } catch (const CDBException& e) {
        if (set.IsOpen())
            set.Close();
        e.ReportError();
        return false;
    }
}

int FirstSelected(const QTreeWidget* pList)
{
    int nFirst = -1;
    for (QTreeWidgetItem* pItem : pList->selectedItems()) {
        const int nIndex = pList->indexOfTopLevelItem(pItem);
        if (nIndex >= 0 && (nFirst < 0 || nIndex < nFirst))
            nFirst = nIndex;
    }
    return nFirst;
}

void Deselect(QTreeWidget* pList, int nItem)
{
    if (nItem == -1) {
        pList->clearSelection();
    } else if (QTreeWidgetItem* pItem = pList->topLevelItem(nItem)) {
        pItem->setSelected(false);
    }
}
