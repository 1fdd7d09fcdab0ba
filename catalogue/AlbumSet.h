// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Record set over the Album table (defined for completeness; not used).

#include <string>

#include "Recordset.h"

class CAlbumSet : public CRecordset {
public:
    explicit CAlbumSet(CDatabase* pDatabase = nullptr);

    long m_AlbumID;
    std::string m_AlbumTitle;
    std::string m_Artist;
    std::string m_Instrument;
    std::string m_Group;
    std::string m_Label;
    long m_TrackNumber;
    std::string m_Catalog;

    // Takes the next identifier of Album and stores it in m_AlbumID.
    long AssignNewID();

    std::string GetDefaultConnect() override;
    std::string GetDefaultSQL() override;
    void DoFieldExchange(CFieldExchange* pFX) override;
};
