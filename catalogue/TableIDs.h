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

    std::string GetDefaultConnect() override;
    std::string GetDefaultSQL() override;
    void DoFieldExchange(CFieldExchange* pFX) override;
};

// Takes the next identifier of the set's table (its GetDefaultSQL) and stores
// it in nID, the set's identifier member; gives that identifier. The record
// sets' AssignNewID members all come here.
long AssignNextTableID(CRecordset& set, long& nID);
