// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Record set over the Tune table: one row per catalogued tune.

#include <string>

#include "Recordset.h"

class CTuneSet : public CRecordset {
public:
    explicit CTuneSet(CDatabase* pDatabase = nullptr);

    long m_TuneID;
    std::string m_TuneTitle;
    std::string m_Composer;
    std::string m_FileName;
    std::string m_Comments;
    long m_AlbumID;
    long m_GenreID;
    long m_StyleID;

    // Takes the next identifier of Tune and stores it in m_TuneID.
    long AssignNewID();

    std::string GetDefaultConnect() override;
    std::string GetDefaultSQL() override;
    void DoFieldExchange(CFieldExchange* pFX) override;
};
