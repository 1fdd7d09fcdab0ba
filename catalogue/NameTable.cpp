// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "NameTable.h"

#include "TableIDs.h"

long FindOrAddName(CRecordset& set, long& nID, std::string& strNameField, const std::string& strName)
{
    // A set whose open failed has no rows to walk and nothing to add to: it
    // gives no identifier (0, the "none" value) rather than acting on a
    // closed set.
    if (!set.IsOpen())
        return 0;

    set.MoveFirst();
    while (!set.IsEOF() && strNameField != strName)
        set.MoveNext();
    if (!set.IsEOF())
        return nID;

    set.AddNew();
    const long nResult = AssignNextTableID(set, nID);
    strNameField = strName;
    set.Update();
    set.Close();
    return nResult;
}

bool ReadNameByID(CRecordset& set, const std::string& strIDColumn, long nID, const std::string& strNameField,
                  std::string& strName)
{
    set.m_strFilter = strIDColumn + "=" + std::to_string(nID);
    try {
        set.Open();
    } catch (const CDBException& e) {
        if (set.IsOpen())
            set.Close();
        e.ReportError();
        return false;
    }
    strName = set.IsEOF() ? std::string() : strNameField;
    set.Close();
    return true;
}
