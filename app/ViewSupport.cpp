#include "ViewSupport.h"

#include <QItemSelectionModel>
#include <QTreeWidget>

QString ToQString(const std::string& str)
{
    return QString::fromLocal8Bit(str.data(), static_cast<qsizetype>(str.size()));
}

QString ToCellText(const std::string& str)
{
    QString text = ToQString(str);
    for (QChar& c : text) {
        if (c == u'\n' || c == u'\r' || c == u'\t' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return text;
}

namespace {
int s_nQuietCatalogueReports = 0;
} // namespace

CQuietCatalogueReports::CQuietCatalogueReports(bool bQuiet) : m_bQuiet(bQuiet)
{
    s_nQuietCatalogueReports += m_bQuiet ? 1 : 0;
}

CQuietCatalogueReports::~CQuietCatalogueReports()
{
    s_nQuietCatalogueReports -= m_bQuiet ? 1 : 0;
}

bool OpenOrReport(CRecordset& set)
{
    try {
        set.Open();
        return true;
    } catch (const CDBException& e) {
        if (set.IsOpen())
            set.Close();
        if (s_nQuietCatalogueReports == 0)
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

void RemoveRow(QTreeWidget* pList, int nItem, QTreeWidgetItem* pNewCurrent)
{
    QTreeWidgetItem* pRow = pList->topLevelItem(nItem);
    if (!pRow)
        return;
    if (pList->currentItem() == pRow) {
        if (pNewCurrent)
            pList->setCurrentItem(pNewCurrent, 0, QItemSelectionModel::NoUpdate);
        else
            pList->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    delete pList->takeTopLevelItem(nItem);
}
