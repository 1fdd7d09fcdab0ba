// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Record set over the Style table: style names by identifier.

#include <string>

#include "Recordset.h"

class CStyleSet : public CRecordset {
public:
    explicit CStyleSet(CDatabase* pDatabase = nullptr);

    long m_StyleID;
    std::string m_Style;

    // Takes the next identifier of Style and stores it in m_StyleID.
    long AssignNewID();
    // On a set opened over the whole table: the identifier of the first row
    // whose name equals strName exactly (case- and blank-sensitive); when there
    // is none, adds a row with a new identifier and closes the set.
    long FindOrAdd(const std::string& strName);
    // The name of the style with this identifier, or "" when there is no such
    // row or the open fails (the failure is reported in a box).
    static std::string LookupName(long nStyleID);
    // As LookupName, but tells a failed open (false, reported) from a missing
    // row (true, strName ""); strName is left as it was after a failed open.
    static bool ReadName(long nStyleID, std::string& strName);

    std::string GetDefaultConnect() override;
    std::string GetDefaultSQL() override;
    void DoFieldExchange(CFieldExchange* pFX) override;
};
