// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The work shared by the record sets over tables of (identifier, name) rows,
// Genre and Style. Each set passes its own bound members, so these functions
// act on whichever table the set is over.

#include <string>

#include "Recordset.h"

// On a set opened over the whole table: the identifier (nID) of the first row
// whose name (strNameField) equals strName exactly; when there is none, adds a
// row with a new identifier and closes the set. A set that is not open gives 0.
long FindOrAddName(CRecordset& set, long& nID, std::string& strNameField, const std::string& strName);

// Opens the unopened set on the row whose strIDColumn equals nID and stores
// that row's name (strNameField) in strName, "" when there is no such row.
// False when the open fails: the failure is reported in a box and strName is
// left as it was.
bool ReadNameByID(CRecordset& set, const std::string& strIDColumn, long nID, const std::string& strNameField,
                  std::string& strName);
