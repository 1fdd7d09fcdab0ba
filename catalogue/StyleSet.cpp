// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "StyleSet.h"

#include "NameTable.h"
#include "TableIDs.h"

// Ties the current row of Style to two members and hands them to the shared name and identifier
// functions, which read and write the row through them.
CStyleSet::CStyleSet(CDatabase* pDatabase) : CRecordset(pDatabase)
{
    m_StyleID = 0;
    // Must equal the number of RFX calls in DoFieldExchange.
    m_nFields = 2;
    m_nDefaultType = dynaset;
    m_strRowName = "style";
}

long CStyleSet::AssignNewID()
{
    return AssignNextTableID(*this, m_StyleID);
}

long CStyleSet::FindOrAdd(const std::string& strName)
{
    return FindOrAddName(*this, m_StyleID, m_Style, strName);
}

bool CStyleSet::ReadName(long nStyleID, std::string& strName)
{
    CStyleSet set;
    return ReadNameByID(set, "StyleID", nStyleID, set.m_Style, strName);
}

std::string CStyleSet::LookupName(long nStyleID)
{
    // Still empty after a failed open, since ReadName then leaves it alone.
    std::string strName;
    ReadName(nStyleID, strName);
    return strName;
}

std::string CStyleSet::GetDefaultConnect()
{
    return "ODBC;DSN=midi";
}

std::string CStyleSet::GetDefaultSQL()
{
    return "Style";
}

void CStyleSet::DoFieldExchange(CFieldExchange* pFX)
{
    pFX->SetFieldType(CFieldExchange::outputColumn);
    RFX_Long(pFX, "[StyleID]", m_StyleID);
    RFX_Text(pFX, "[Style]", m_Style);
}
