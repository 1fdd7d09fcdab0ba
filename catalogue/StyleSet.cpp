#include "StyleSet.h"

#include "TableIDs.h"

CStyleSet::CStyleSet(CDatabase* pDatabase) : CRecordset(pDatabase)
{
    m_StyleID = 0;
    m_nFields = 2;
    m_nDefaultType = dynaset;
}

long CStyleSet::AssignNewID()
{
    CTableIDs ids;
    m_StyleID = ids.GetNextID(GetDefaultSQL());
    return m_StyleID;
}

long CStyleSet::FindOrAdd(const std::string& strName)
{
    // A set whose open failed has no rows to walk and nothing to add to: it
    // gives no identifier (0, the "none" value) rather than acting on a
    // closed set.
    if (!IsOpen())
        return 0;

    MoveFirst();
    while (!IsEOF() && m_Style != strName)
        MoveNext();
    if (!IsEOF())
        return m_StyleID;

    AddNew();
    const long nResult = AssignNewID();
    m_Style = strName;
    Update();
    Close();
    return nResult;
}

std::string CStyleSet::LookupName(long nStyleID)
{
    CStyleSet set;
    set.m_strFilter = "StyleID=" + std::to_string(nStyleID);
    try {
        set.Open();
    } catch (const CDBException& e) {
        if (set.IsOpen())
            set.Close();
        e.ReportError();
        return {};
    }
    std::string strResult = set.m_Style;
    set.Close();
    return strResult;
}

std::string CStyleSet::GetDefaultConnect()
{
    return "ODBC;DSN=midi";
}

std::string CStyleSet::GetDefaultSQL()
{
    return "Style";
}

void CStyleSet::DoFieldExchange(CFieldExchange* pFX)
{
    pFX->SetFieldType(CFieldExchange::outputColumn);
    RFX_Long(pFX, "[StyleID]", m_StyleID);
    RFX_Text(pFX, "[Style]", m_Style);
}
