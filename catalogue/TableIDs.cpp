#include "TableIDs.h"

CTableIDs::CTableIDs(CDatabase* pDatabase) : CRecordset(pDatabase)
{
    m_LastID = 0;
    m_nFields = 2;
    m_nDefaultType = dynaset;
}

long CTableIDs::GetNextID(const std::string& strTable)
{
    if (IsOpen())
        Close();
    // The table name is one of the program's fixed table names.
    m_strFilter = "Tablename='" + strTable + "' ";
    Open();
    if (IsEOF()) {
        AddNew();
        m_Tablename = strTable;
        m_LastID = 1;
    } else {
        Edit();
        m_LastID = m_LastID + 1;
    }
    const long nResult = m_LastID;
    Update();
    Close();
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
