// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Record set over TableIDs: one identifier counter per table.

#include <string>

#include "Recordset.h"

class CTableIDs : public CRecordset {
public:
    explicit CTableIDs(CDatabase* pDatabase = nullptr);

    std::string m_Tablename;
    long m_LastID;

    // Issues the next identifier for strTable and records it (committed):
    // each identifier once, whatever number of programs use the catalogue.
    long GetNextID(const std::string& strTable);
    // Issues nCount (at least 1) consecutive identifiers for strTable in one
    // step, with the same guarantee, and gives the first of them; m_LastID
    // holds the last.
    long GetNextIDs(const std::string& strTable, long nCount);

    // The steps of GetNextIDs, for work that must run in one transaction
    // with the issue and see the catalogue as no other issuer changes it.
    // The transaction, which the caller runs on db, starts either with
    // HoldCounter, which keeps every other issuer of strTable's identifiers
    // waiting until it ends and is false (nothing held: roll back) unless the
    // counter is one row, or with LockCounters, which keeps every issuer off
    // TableIDs. IssueIDs then takes nCount identifiers (creating the counter,
    // or making several rows one) and gives the first. Throw CDBException.
    static bool HoldCounter(CDatabase& db, const std::string& strTable);
    static void LockCounters(CDatabase& db);
    static long IssueIDs(CDatabase& db, const std::string& strTable, long nCount);
    // The largest identifier stored in strTable (Tune, Genre, Style, Album),
    // 0 when it holds none or is another table.
    static long LargestStoredID(CDatabase& db, const std::string& strTable);

    std::string GetDefaultConnect() override;
    std::string GetDefaultSQL() override;
    void DoFieldExchange(CFieldExchange* pFX) override;
};

// Takes the next identifier of the set's table (its GetDefaultSQL) and stores
// it in nID, the set's identifier member; gives that identifier. The record
// sets' AssignNewID members all come here.
long AssignNextTableID(CRecordset& set, long& nID);
