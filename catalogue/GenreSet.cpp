#include "GenreSet.h"

#include "TableIDs.h"

CGenreSet::CGenreSet(CDatabase* pDatabase) : CRecordset(pDatabase)
{
    m_GenreID = 0;
    m_nFields = 2;
    m_nDefaultType = dynaset;
}

long CGenreSet::AssignNewID()
{
    CTableIDs ids;
    m_GenreID = ids.GetNextID(GetDefaultSQL());
    return m_GenreID;
}

long CGenreSet::FindOrAdd(const std::string& strName)
{
    // A set whose open failed has no rows to walk and nothing to add to: it
    // gives no identifier (0, the "none" value) rather than acting on a
    // closed set.
    if (!IsOpen())
        return 0;

    MoveFirst();
    while (!IsEOF() && m_Genre != strName)
        MoveNext();
    if (!IsEOF())
        return m_GenreID;

    AddNew();
    const long nResult = AssignNewID();
    m_Genre = strName;
    Update();
    Close();
    return nResult;
}

std::string CGenreSet::LookupName(long nGenreID)
{
    CGenreSet set;
    set.m_strFilter = "GenreID=" + std::to_string(nGenreID);
    try {
        set.Open();
    } catch (const CDBException& e) {
        if (set.IsOpen())
            set.Close();
        e.ReportError();
        return {};
    }
    std::string strResult = set.m_Genre;
    set.Close();
    return strResult;
}

std::string CGenreSet::GetDefaultConnect()
{
    return "ODBC;DSN=midi";
}

std::string CGenreSet::GetDefaultSQL()
{
    return "Genre";
}

void CGenreSet::DoFieldExchange(CFieldExchange* pFX)
{
    pFX->SetFieldType(CFieldExchange::outputColumn);
    RFX_Long(pFX, "[GenreID]", m_GenreID);
    RFX_Text(pFX, "[Genre]", m_Genre);
}
