// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small pieces shared by the catalogue view and the Add/Edit dialog: text at
// the widget boundary, opening a record set with the standard error box, and
// the selection of the tune list.

#include <QString>

#include <string>

#include "Recordset.h"

class QTreeView;

// A UTF-8/local 8-bit text as a widget text.
QString ToQString(const std::string& str);

// A text as one line of a list cell: line breaks (and tabs) shown as spaces,
// so that a multi-line comment does not make every row of the list taller.
QString ToCellText(const std::string& str);

// The most characters a text column of the catalogue holds; the dialog's
// edit boxes accept no more.
inline constexpr int kMaxTextLength = 255;

// Opens a record set; a failure is reported in the standard box and leaves the
// set closed. Returns whether the set is open.
bool OpenOrReport(CRecordset& set);
// While one with bQuiet lives, OpenOrReport shows no box: the catalogue's
// trouble has been told once already.
class CQuietCatalogueReports {
public:
    explicit CQuietCatalogueReports(bool bQuiet);
    ~CQuietCatalogueReports();
    CQuietCatalogueReports(const CQuietCatalogueReports&) = delete;
    CQuietCatalogueReports& operator=(const CQuietCatalogueReports&) = delete;

private:
    bool m_bQuiet;
};

// The index of the first selected row of the list, or -1 when none is.
int FirstSelected(const QTreeView* pList);

// Clears the selected state of a row; -1 clears it on every row. A row index
// past the end changes nothing.
void Deselect(QTreeView* pList, int nItem);

// Before row nItem is removed: when it is the list's current row, the list is
// left without a current row. It would otherwise move its current row, and
// with it the selection, onto another tune that the user never picked.
void ForgetCurrentRow(QTreeView* pList, int nItem);
