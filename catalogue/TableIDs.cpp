#include "TableIDs.h"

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

const char* const kIncrement = "UPDATE [TableIDs] SET [LastID] = COALESCE([LastID], 0) + 1 WHERE [Tablename] = ?";
const char* const kLast = "SELECT MAX([LastID]) FROM [TableIDs] WHERE [Tablename] = ?";
const char* const kRemove = "DELETE FROM [TableIDs] WHERE [Tablename] = ?";
const char* const kInsert = "INSERT INTO [TableIDs] ([Tablename], [LastID]) VALUES (?, ?)";

}  // namespace

long CTableIDs::GetNextID(const std::string& strTable)
{
    if (IsOpen())
        Close();
    CDatabase& db = GetConnectedDatabase();
    const std::vector<CDBValue> name = {CDBValue::Text(strTable)};
    long nResult = 0;

    // The usual case, one counter row: the UPDATE holds that row (on SQLite
    // the whole database) until the commit, so that the increment and the
    // read back are one step for every other program, and a later writer
    // always adds to what an earlier one wrote.
    const bool bDone = db.RunTransaction([&] {
        if (db.ExecuteSQL(kIncrement, name) != 1)
            return false;
        nResult = db.QueryLong(kLast, name).n;
        return true;
    });
    if (!bDone) {
        // No counter row yet, or several (a catalogue used by older versions):
        // with other writers kept off the table, the row is created once, or
        // the rows become one that holds the largest of their values.
        db.RunTransaction([&] {
            db.LockTable("[TableIDs]");
            const long nRows = db.ExecuteSQL(kIncrement, name);
            if (nRows == 0) {
                nResult = 1;
                db.ExecuteSQL(kInsert, {name[0], CDBValue::Long(nResult)});
                return true;
            }
            nResult = db.QueryLong(kLast, name).n;
            if (nRows > 1) {
                db.ExecuteSQL(kRemove, name);
                db.ExecuteSQL(kInsert, {name[0], CDBValue::Long(nResult)});
            }
            return true;
        });
    }
    m_Tablename = strTable;
    m_LastID = nResult;
    return nResult;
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
