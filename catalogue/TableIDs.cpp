// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TableIDs.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "Database.h"

CTableIDs::CTableIDs(CDatabase* pDatabase) : CRecordset(pDatabase)
{
    m_LastID = 0;
    m_nFields = 2;
    m_nDefaultType = dynaset;
    m_strRowName = "identifier counter";
}

namespace {

const char* const kIncrement = "UPDATE [TableIDs] SET [LastID] = COALESCE([LastID], 0) + ? WHERE [Tablename] = ?";
const char* const kHold = "UPDATE [TableIDs] SET [LastID] = [LastID] WHERE [Tablename] = ?";
const char* const kLast = "SELECT MAX([LastID]) FROM [TableIDs] WHERE [Tablename] = ?";
const char* const kRemove = "DELETE FROM [TableIDs] WHERE [Tablename] = ?";
const char* const kInsert = "INSERT INTO [TableIDs] ([Tablename], [LastID]) VALUES (?, ?)";

}  // namespace

long CTableIDs::GetNextID(const std::string& strTable)
{
    return GetNextIDs(strTable, 1);
}

long CTableIDs::GetNextIDs(const std::string& strTable, long nCount)
{
    if (IsOpen())
        Close();
    CDatabase& db = GetConnectedDatabase();
    long nFirst = 0;
    // The usual case, one counter row: the first UPDATE holds that row (on
    // SQLite the whole database) until the commit, so that the increment and
    // the read back are one step for every other program, and a later writer
    // always adds to what an earlier one wrote.
    const bool bDone = db.RunTransaction([&] {
        if (!HoldCounter(db, strTable))
            return false;
        nFirst = IssueIDs(db, strTable, nCount);
        return true;
    });
    if (!bDone) {
        // No counter row yet, or several: once more, with the table locked
        // from the start (locking it after the UPDATE could deadlock with
        // another program doing the same).
        db.RunTransaction([&] {
            LockCounters(db);
            nFirst = IssueIDs(db, strTable, nCount);
            return true;
        });
    }
    m_Tablename = strTable;
    m_LastID = nFirst + nCount - 1;
    return nFirst;
}

bool CTableIDs::HoldCounter(CDatabase& db, const std::string& strTable)
{
    // Writing the row unchanged locks it (on SQLite the whole database).
    return db.ExecuteSQL(kHold, {CDBValue::Text(strTable)}) == 1;
}

void CTableIDs::LockCounters(CDatabase& db)
{
    db.LockTable("[TableIDs]");
}

long CTableIDs::LargestStoredID(CDatabase& db, const std::string& strTable)
{
    // Only the catalogue's own tables, each with its identifier column
    // named after it: a query on a table that is not there would end the
    // transaction on some servers.
    for (const char* szTable : {"Tune", "Genre", "Style", "Album"}) {
        if (strTable == szTable) {
            const CDBValue largest =
                db.QueryLong("SELECT MAX([" + strTable + "ID]) FROM [" + strTable + "]");
            return largest.isNull ? 0 : std::max(largest.n, 0L);
        }
    }
    return 0;
}

long CTableIDs::IssueIDs(CDatabase& db, const std::string& strTable, long nCount)
{
    if (nCount < 1)
        throw std::invalid_argument("CTableIDs::IssueIDs: a block holds at least one identifier");
    const std::vector<CDBValue> name = {CDBValue::Text(strTable)};
    const long nRows = db.ExecuteSQL(kIncrement, {CDBValue::Long(nCount), name[0]});
    if (nRows == 0) {
        // A table's first counter starts above the identifiers its table
        // already holds (rows another tool stored without the counter), so
        // that none is issued twice; for an empty table that is 1.
        const long nBase = LargestStoredID(db, strTable);
        db.ExecuteSQL(kInsert, {name[0], CDBValue::Long(nBase + nCount)});
        return nBase + 1;
    }
    const long nLast = db.QueryLong(kLast, name).n;
    if (nRows > 1) {
        // A catalogue used by older versions: the rows become one that holds
        // the largest of their values.
        db.ExecuteSQL(kRemove, name);
        db.ExecuteSQL(kInsert, {name[0], CDBValue::Long(nLast)});
    }
    return nLast - nCount + 1;
}

long AssignNextTableID(CRecordset& set, long& nID)
{
    CTableIDs ids;
    nID = ids.GetNextID(set.GetDefaultSQL());
    return nID;
}

std::string CTableIDs::GetDefaultConnect()
{
    return "ODBC;DSN=midi";
}

std::string CTableIDs::GetDefaultSQL()
{
    return "[TableIDs]";
}

void CTableIDs::DoFieldExchange(CFieldExchange* pFX)
{
    pFX->SetFieldType(CFieldExchange::outputColumn);
    RFX_Text(pFX, "[Tablename]", m_Tablename);
    RFX_Long(pFX, "[LastID]", m_LastID);
}
