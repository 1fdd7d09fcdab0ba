// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "GenreSet.h"

#include "NameTable.h"
#include "TableIDs.h"

CGenreSet::CGenreSet(CDatabase* pDatabase) : CRecordset(pDatabase)
{
    m_GenreID = 0;
    // Has to equal the number of RFX calls in DoFieldExchange; a new column needs both changed.
    m_nFields = 2;
    m_nDefaultType = dynaset;
    m_strRowName = "genre";
}

long CGenreSet::AssignNewID()
{
    return AssignNextTableID(*this, m_GenreID);
}

long CGenreSet::FindOrAdd(const std::string& strName)
{
    return FindOrAddName(*this, m_GenreID, m_Genre, strName);
}

bool CGenreSet::ReadName(long nGenreID, std::string& strName)
{
    // A record set of its own, so the look-up does not move the position or overwrite the fields
    // of one the caller has open.
    CGenreSet set;
    return ReadNameByID(set, "GenreID", nGenreID, set.m_Genre, strName);
}

std::string CGenreSet::LookupName(long nGenreID)
{
    // Starts empty and ReadName's answer is ignored, so a failed look-up shows only in the text.
    std::string strName;
    ReadName(nGenreID, strName);
    return strName;
}

std::string CGenreSet::GetDefaultConnect()
{
    return "ODBC;DSN=midi";
}

std::string CGenreSet::GetDefaultSQL()
{
    return "Genre";
}

void CGenreSet::DoFieldExchange(CFieldExchange* pFX)
{
    pFX->SetFieldType(CFieldExchange::outputColumn);
    RFX_Long(pFX, "[GenreID]", m_GenreID);
    RFX_Text(pFX, "[Genre]", m_Genre);
}
