// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ViewSupport.h"

#include <QItemSelectionModel>
#include <QTreeView>

// Turns catalogue text into widget text, opens record sets with an error box on failure, and reads
// or changes the row selection of a tree view. Cell text passes through ToQString first and then
// loses its line breaks. OpenOrReport and the quiet objects meet in one counter, which decides
// whether a caught error is shown.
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
// A count rather than a flag, so quiet objects may overlap: with two alive, the end of one leaves
// 1 and boxes stay off.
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
        // The exception can arrive with the set already open, and false must mean closed.
        if (set.IsOpen())
            set.Close();
        if (s_nQuietCatalogueReports == 0)
            e.ReportError();
        return false;
    }
}

int FirstSelected(const QTreeView* pList)
{
    int nFirst = -1;
    if (const QItemSelectionModel* pSelection = pList->selectionModel()) {
        for (const QModelIndex& index : pSelection->selectedRows()) {
            // selectedRows() promises no order, so the smallest row is sought: 7, 3, 5 gives 3.
            if (nFirst < 0 || index.row() < nFirst)
                nFirst = index.row();
        }
    }
    return nFirst;
}

void Deselect(QTreeView* pList, int nItem)
{
    QItemSelectionModel* pSelection = pList->selectionModel();
    if (!pSelection)
        return;
    if (nItem == -1) {
        pSelection->clearSelection();
    } else if (nItem >= 0 && nItem < pList->model()->rowCount()) {
        pSelection->select(pList->model()->index(nItem, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    }
}

void ForgetCurrentRow(QTreeView* pList, int nItem)
{
    // NoUpdate moves the current index without touching the selection.
    if (pList->currentIndex().isValid() && pList->currentIndex().row() == nItem)
        pList->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}
