#pragma once
// Small pieces shared by the catalogue view and the Add/Edit dialog: text at
// the widget boundary, opening a record set with the standard error box, and
// the selection of the tune list.

#include <QString>

#include <string>

#include "Recordset.h"

class QTreeWidget;

// A UTF-8/local 8-bit text as a widget text.
QString ToQString(const std::string& str);

// Opens a record set; a failure is reported in the standard box and leaves the
// set closed. Returns whether the set is open.
bool OpenOrReport(CRecordset& set);

// The index of the first selected row of the list, or -1 when none is.
int FirstSelected(const QTreeWidget* pList);

// Clears the selected state of a row; -1 clears it on every row. A row index
// past the end changes nothing.
void Deselect(QTreeWidget* pList, int nItem);
