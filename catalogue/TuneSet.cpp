// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TuneSet.h"

#include "TableIDs.h"

// Ties the current row of Tune to eight members, with the album, genre and style as identifiers
// only.
CTuneSet::CTuneSet(CDatabase* pDatabase) : CRecordset(pDatabase)
{
    m_TuneID = 0;
    m_AlbumID = 0;
    m_GenreID = 0;
    m_StyleID = 0;
    // One for each RFX call in DoFieldExchange.
    m_nFields = 8;
    m_nDefaultType = dynaset;
    m_strRowName = "tune";
}

long CTuneSet::AssignNewID()
{
    return AssignNextTableID(*this, m_TuneID);
}

std::string CTuneSet::GetDefaultConnect()
{
    return "ODBC;DSN=midi";
}

std::string CTuneSet::GetDefaultSQL()
{
    // Also the key of the identifier counter: spelled "[Tune]", it would get a new counter, and
    // LargestStoredID, finding no match, would start it at 1.
    return "Tune";
}

void CTuneSet::DoFieldExchange(CFieldExchange* pFX)
{
    pFX->SetFieldType(CFieldExchange::outputColumn);
    RFX_Long(pFX, "[TuneID]", m_TuneID);
    RFX_Text(pFX, "[TuneTitle]", m_TuneTitle);
    RFX_Text(pFX, "[Composer]", m_Composer);
    RFX_Text(pFX, "[FileName]", m_FileName);
    RFX_Text(pFX, "[Comments]", m_Comments);
    RFX_Long(pFX, "[AlbumID]", m_AlbumID);
    RFX_Long(pFX, "[GenreID]", m_GenreID);
    RFX_Long(pFX, "[StyleID]", m_StyleID);
}
