// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "AlbumSet.h"

#include "TableIDs.h"

CAlbumSet::CAlbumSet(CDatabase* pDatabase) : CRecordset(pDatabase)
{
    // The two long members have no initialiser of their own, unlike the strings, which start
    // empty.
    m_AlbumID = 0;
    m_TrackNumber = 0;
    // Must equal the number of RFX calls in DoFieldExchange, now eight, so a column added there
    // raises it too.
    m_nFields = 8;
    m_nDefaultType = dynaset;
    m_strRowName = "album";
}

long CAlbumSet::AssignNewID()
{
    return AssignNextTableID(*this, m_AlbumID);
}

std::string CAlbumSet::GetDefaultConnect()
{
    return "ODBC;DSN=midi";
}

std::string CAlbumSet::GetDefaultSQL()
{
    return "Album";
}

void CAlbumSet::DoFieldExchange(CFieldExchange* pFX)
{
    // Comes before the RFX calls, which act on the field type set here.
    pFX->SetFieldType(CFieldExchange::outputColumn);
    RFX_Long(pFX, "[AlbumID]", m_AlbumID);
    RFX_Text(pFX, "[AlbumTitle]", m_AlbumTitle);
    RFX_Text(pFX, "[Artist]", m_Artist);
    RFX_Text(pFX, "[Instrument]", m_Instrument);
    // GROUP is an SQL keyword; the brackets make it a column name.
    RFX_Text(pFX, "[Group]", m_Group);
    RFX_Text(pFX, "[Label]", m_Label);
    RFX_Long(pFX, "[TrackNumber]", m_TrackNumber);
    RFX_Text(pFX, "[Catalog]", m_Catalog);
}
