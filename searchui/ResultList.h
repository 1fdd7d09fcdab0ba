// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The parts the two melody search results dialogs share: the result list, the
// melody label, the first step of filling them, and the column of wrong notes.
// The order of their texts (CompareNoCase, PathLess) is the engine's.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include <Qt>
#include <QTreeWidgetItem>

#include "HitOrder.h"
#include "MelodyPosition.h"

class QLabel;
class QRect;
class QString;
class QTreeWidget;
class QWidget;

// The report list "IDC_RESULT_LIST", for the dialog's layout, named
// strAccessibleName for screen readers: flat rows, whole rows selected,
// several at a time, no columns yet; its header's sections neither stretch
// nor move, share the list's width (ShareColumnWidths) and can be clicked,
// the list doing no sorting of its own: the dialog sorts on sectionClicked.
QTreeWidget* CreateResultList(QWidget* pParent, const QString& strAccessibleName);

// The label for the melody text, named strId, nHeight pixels high.
QLabel* CreateMelodyLabel(QWidget* pParent, const QString& strId, int nHeight);

// The first step of a results dialog's OnInitDialog: shows the melody text in
// its label and, when there is nothing to list, says "No Results Found".
// Returns bAnyResult.
bool ShowMelodyText(QWidget* pDlg, QLabel* pLabel, const std::string& strMelodyText, bool bAnyResult);

// Adds the column "Wrong Notes" after the list's columns and shows it first,
// so that the other columns keep their numbers. Returns its column number.
int AddWrongNotesColumn(QTreeWidget* pList);

// A row's cell of the wrong-notes column for nRole: the number as its text,
// and as its data (Qt::UserRole) too; an invalid value for other roles.
QVariant WrongNotesData(int nWrongNotes, int nRole);

// Adds the column "Position" after the list's columns, as wide as its widest
// text can be. Returns its column number.
int AddPositionColumn(QTreeWidget* pList);

// What the cells of a results list's rows show, asked for by the rows
// (CResultRowItem) when the view wants a cell: a list of many thousand hits
// then holds no texts until they are shown. An invalid value where the row
// has none. The dialog that implements it clears its list before its own
// tables go.
class CResultRows {
public:
    virtual QVariant RowData(std::size_t nRow, int nColumn, int nRole) const = 0;

protected:
    ~CResultRows() = default;
};

// A row of a results list, the one with index nRow in its dialog's tables
// (keys for sorting, the hit it shows): a value set on the row itself comes
// first, then what pRows gives.
class CResultRowItem : public QTreeWidgetItem {
public:
    CResultRowItem(const CResultRows* pRows, std::size_t nRow) : m_pRows(pRows), m_nRow(nRow) {}

    QVariant data(int nColumn, int nRole) const override;

    // Tells the view that what pRows gives for the row has changed.
    void CellsChanged() { emitDataChanged(); }

private:
    const CResultRows* m_pRows;
    std::size_t m_nRow;
};

// The row's index in its dialog's tables of rows.
size_t RowIndex(const QTreeWidgetItem* pItem);

// Sorts the list's rows ascending by bLess over their row indices; rows that
// compare equal keep their order. The selection and the current row stay on
// the rows they were on, and the list is painted once, after the sort.
void SortRows(QTreeWidget* pList, const std::function<bool(size_t, size_t)>& bLess);

// text with its letters in lower case as CompareNoCase folds them: keys that compare by their bytes as
// CompareNoCase compares the texts.
std::string FoldCase(std::string text);

// The order of the position column: by time, then track; hits without a
// position last.
bool PositionLess(const std::optional<CMelodyPosition>& a, const std::optional<CMelodyPosition>& b);

// Makes the list's columns share its width: as the list grows or shrinks,
// so do they, each keeping its part of the whole.
void ShareColumnWidths(QTreeWidget* pList);

// The size of a results dialog and the widths of its list's columns, as the
// person last left them (kept in the settings under the dialog's name and its
// list's columns): RestoreResultsLayout applies what was kept, if anything,
// once the columns are set up; SaveResultsLayout keeps them as they are now.
void RestoreResultsLayout(QWidget* pDlg, QTreeWidget* pList);
void SaveResultsLayout(const QWidget* pDlg, const QTreeWidget* pList);

// The first selected row in the list's order, null when none is.
QTreeWidgetItem* FirstSelectedRow(const QTreeWidget* pList);
