// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers for the window tests: a recorder that answers message boxes, a
// private settings folder, and a way to run the Add/Edit dialog by script.

#include <QString>

#include <functional>
#include <string>
#include <vector>

#include "BoxRecorder.h"

class CAdd;
class QTreeView;

namespace midi::test {

// The shared recorder of message boxes (answers queued with Answer).
using miditest::BoxRecorder;

// Runs every Add/Edit dialog of the scope through a script instead of its modal
// loop; the script fills fields and presses buttons. Counts the runs.
class AddDialogScript {
public:
    explicit AddDialogScript(std::function<void(CAdd&)> script);
    ~AddDialogScript();
    int runs = 0;
};

// Sets a field of a dialog by its control id name (edit or multi-line edit).
void SetField(CAdd& dlg, const char* szIdName, const std::string& strText);
std::string GetField(CAdd& dlg, const char* szIdName);
void Click(CAdd& dlg, const char* szIdName);

// The list's rows as text: one string per row, cells joined with "|".
std::vector<std::string> Rows(const QTreeView* pList);
// The TuneIDs (item data) of the rows, top to bottom.
std::vector<long> RowIDs(const QTreeView* pList);
// Indexes of the selected rows.
std::vector<int> SelectedRows(const QTreeView* pList);
// Selects a row as a person does: shows the list's window when it is hidden
// and clicks the row.
void SelectRow(QTreeView* pList, int nRow);
// The number of rows shown, and of columns.
int RowCount(const QTreeView* pList);
int ColumnCount(const QTreeView* pList);
// A column's caption.
std::string HeaderText(const QTreeView* pList, int nColumn);

} // namespace midi::test
