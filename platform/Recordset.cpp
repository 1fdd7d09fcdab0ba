#include "Recordset.h"

#include <cstdint>

#include "Database.h"
#include "OdbcConnection.h"

namespace {

// The first nMax characters of a UTF-8 text (a character is never split).
std::string Utf8Prefix(const std::string& s, int nMax)
{
    if (nMax < 0 || s.size() <= static_cast<size_t>(nMax))
        return s;
    size_t chars = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (chars == static_cast<size_t>(nMax))
                return s.substr(0, i);
            ++chars;
        }
    }
    return s;
}

std::string StripBrackets(const std::string& name)
{
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']')
        return name.substr(1, name.size() - 2);
    return name;
}

}  // namespace

// ---------------------------------------------------------------------------
// Field exchange

void RFX_Long(CFieldExchange* pFX, const char* szName, long& value)
{
    pFX->m_prs->ExchangeField(pFX, szName, &value, nullptr, 0);
}

void RFX_Text(CFieldExchange* pFX, const char* szName, std::string& value, int nMaxLength, int, short)
{
    pFX->m_prs->ExchangeField(pFX, szName, nullptr, &value, nMaxLength);
}

void CRecordset::ExchangeField(CFieldExchange* pFX, const char* szName, long* pLong, std::string* pText,
                               int nMaxLength)
{
    if (pFX->m_nFieldType != CFieldExchange::outputColumn)
        return;
    const unsigned i = pFX->m_nField++;
    switch (pFX->m_nOperation) {
    case CFieldExchange::Name:
        m_columns.push_back(Column{szName, pLong != nullptr, nMaxLength});
        break;
    case CFieldExchange::Load: {
        const Value& v = (*m_pExchangeSource)[i];
        if (pLong)
            *pLong = v.isNull ? AFX_RFX_LONG_PSEUDO_NULL : v.n;
        else
            *pText = v.isNull ? std::string() : v.s;
        break;
    }
    case CFieldExchange::SetNull:
        if (pLong)
            *pLong = AFX_RFX_LONG_PSEUDO_NULL;
        else
            pText->clear();
        break;
    case CFieldExchange::Store: {
        Value v;
        v.isLong = pLong != nullptr;
        if (pLong) {
            v.isNull = *pLong == AFX_RFX_LONG_PSEUDO_NULL;
            v.n = v.isNull ? 0 : *pLong;
        } else {
            v.isNull = pText->empty();
            v.s = *pText;
        }
        m_pExchangeTarget->push_back(std::move(v));
        break;
    }
    }
}

void CRecordset::Exchange(CFieldExchange::Operation op, const Row* pSource)
{
    CFieldExchange fx(op, this);
    m_pExchangeSource = pSource;
    DoFieldExchange(&fx);
    m_pExchangeSource = nullptr;
}

CRecordset::Row CRecordset::StoreMembers()
{
    Row row;
    row.reserve(m_columns.size());
    m_pExchangeTarget = &row;
    Exchange(CFieldExchange::Store);
    m_pExchangeTarget = nullptr;
    return row;
}

// ---------------------------------------------------------------------------
// Life cycle

CRecordset::CRecordset(CDatabase* pDatabase) : m_pDatabase(pDatabase) {}

CRecordset::~CRecordset()
{
    Close();
}

std::string CRecordset::GetDefaultConnect()
{
    return "ODBC;DSN=midi";
}

void CRecordset::EnsureConnected()
{
    if (!m_pDatabase) {
        m_pOwnDatabase = std::make_unique<CDatabase>();
        m_pDatabase = m_pOwnDatabase.get();
    }
    m_bFreshConnection = false;
    COdbcConnection* pConnection = m_pDatabase->GetConnection();
    if (pConnection && (pConnection->IsBroken() || pConnection->IsDead())) {
        // A connection that failed stays out of use; the next open connects afresh.
        pConnection->SetBroken();
        m_pDatabase->Close();
    }
    if (!m_pDatabase->IsOpen()) {
        std::string strConnect = m_pDatabase->GetConnect();
        if (strConnect.empty())
            strConnect = GetDefaultConnect();
        m_pDatabase->OpenEx(strConnect);
        m_bFreshConnection = !m_pDatabase->IsReused();
    }
}

void CRecordset::Fail(const CDBException& e)
{
    if (e.IsConnectionLost() && m_pDatabase)
        m_pDatabase->SetBroken();
    throw e;
}

std::string CRecordset::TableName() const
{
    return m_pDatabase->GetConnection()->TranslateBrackets(m_strTable);
}

std::string CRecordset::ColumnName(size_t i) const
{
    const std::string& name = m_columns[i].name;
    std::string bracketed = name.front() == '[' ? name : "[" + name + "]";
    return m_pDatabase->GetConnection()->TranslateBrackets(bracketed);
}

bool CRecordset::Open(unsigned nOpenType, const char* lpszSQL, unsigned)
{
    if (m_bOpen)
        Close();
    m_nOpenType = nOpenType == AFX_DB_USE_DEFAULT_TYPE ? m_nDefaultType : nOpenType;
    m_strTable = lpszSQL && *lpszSQL ? lpszSQL : GetDefaultSQL();
    m_columns.clear();
    Exchange(CFieldExchange::Name);

    EnsureConnected();
    RunQueryWithRetry();
    m_bOpen = true;
    return true;
}

void CRecordset::RunQueryWithRetry()
{
    // A pooled or kept connection may have died while idle (a server restart):
    // such a failure is retried once on a fresh connection.
    const bool bFresh = m_bFreshConnection;
    try {
        RunQuery();
    } catch (const CDBException& e) {
        if (!e.IsConnectionLost() || bFresh)
            Fail(e);
        m_pDatabase->SetBroken();
        m_pDatabase->Close();
        EnsureConnected();
        try {
            RunQuery();
        } catch (const CDBException& e2) {
            Fail(e2);
        }
    }
}

void CRecordset::RunQuery()
{
    m_rows.clear();
    m_deleted.clear();
    m_fieldInfo.clear();
    m_nCurrent = 0;
    m_nSeen = 0;
    m_editMode = EditMode::none;

    COdbcConnection* pConnection = m_pDatabase->GetConnection();
    std::string strSQL = "SELECT ";
    for (size_t i = 0; i < m_columns.size(); ++i) {
        if (i)
            strSQL += ", ";
        strSQL += ColumnName(i);
    }
    strSQL += " FROM " + TableName();
    if (!m_strFilter.empty())
        strSQL += " WHERE " + pConnection->TranslateBrackets(m_strFilter);
    if (!m_strSort.empty())
        strSQL += " ORDER BY " + pConnection->TranslateBrackets(m_strSort);
    m_strSQL = strSQL;

    COdbcHandle stmt(SQL_HANDLE_STMT, pConnection->hdbc());
    SQLHSTMT h = stmt.get();
    OdbcCheck(SQLExecDirect(h, reinterpret_cast<SQLCHAR*>(strSQL.data()), static_cast<SQLINTEGER>(strSQL.size())),
              SQL_HANDLE_STMT, h, "SQLExecDirect");

    SQLSMALLINT nResultColumns = 0;
    OdbcCheck(SQLNumResultCols(h, &nResultColumns), SQL_HANDLE_STMT, h, "SQLNumResultCols");
    if (static_cast<size_t>(nResultColumns) < m_columns.size())
        throw CDBException("The query returned fewer columns than the record set binds.");
    for (size_t i = 0; i < m_columns.size(); ++i) {
        CODBCFieldInfo info;
        info.m_strName = StripBrackets(m_columns[i].name);
        // The name is the one of the field exchange (the driver may fold it).
        SQLSMALLINT nameLen = 0, type = 0, scale = 0, nullable = 0;
        SQLULEN size = 0;
        OdbcCheck(SQLDescribeCol(h, static_cast<SQLUSMALLINT>(i + 1), nullptr, 0, &nameLen, &type, &size, &scale,
                                 &nullable),
                  SQL_HANDLE_STMT, h, "SQLDescribeCol");
        info.m_nSQLType = type;
        info.m_nPrecision = static_cast<unsigned long>(size);
        info.m_nScale = scale;
        info.m_nNullability = nullable;
        m_fieldInfo.push_back(std::move(info));
    }

    std::string buffer(1024, '\0');
    for (;;) {
        SQLRETURN rc = OdbcCheck(SQLFetch(h), SQL_HANDLE_STMT, h, "SQLFetch");
        if (rc == SQL_NO_DATA)
            break;
        Row row(m_columns.size());
        for (size_t i = 0; i < m_columns.size(); ++i) {
            const auto col = static_cast<SQLUSMALLINT>(i + 1);
            Value& v = row[i];
            v.isLong = m_columns[i].isLong;
            SQLLEN ind = 0;
            if (m_columns[i].isLong) {
                std::int64_t n = 0;
                OdbcCheck(SQLGetData(h, col, SQL_C_SBIGINT, &n, sizeof n, &ind), SQL_HANDLE_STMT, h, "SQLGetData");
                v.isNull = ind == SQL_NULL_DATA;
                v.n = v.isNull ? 0 : static_cast<long>(n);
                continue;
            }
            // Text: read in pieces until the driver has no more.
            std::string text;
            for (;;) {
                rc = OdbcCheck(SQLGetData(h, col, SQL_C_CHAR, buffer.data(), static_cast<SQLLEN>(buffer.size()), &ind),
                               SQL_HANDLE_STMT, h, "SQLGetData");
                if (rc == SQL_NO_DATA)
                    break;
                if (ind == SQL_NULL_DATA) {
                    v.isNull = true;
                    break;
                }
                v.isNull = false;
                const size_t avail = buffer.size() - 1;
                const bool more = rc == SQL_SUCCESS_WITH_INFO && (ind == SQL_NO_TOTAL || ind > static_cast<SQLLEN>(avail));
                text.append(buffer.data(), more ? avail : static_cast<size_t>(ind));
                if (!more)
                    break;
            }
            v.s = v.isNull ? std::string() : Utf8Prefix(text, m_columns[i].maxLength);
            if (v.s.empty())
                v.isNull = true;  // an empty stored text reads like NULL
        }
        m_rows.push_back(std::move(row));
    }
    m_deleted.assign(m_rows.size(), false);
    LoadCurrent();
}

void CRecordset::Close()
{
    if (!m_bOpen)
        return;
    m_bOpen = false;
    m_editMode = EditMode::none;
    m_rows.clear();
    m_deleted.clear();
    m_nCurrent = 0;
}

bool CRecordset::Requery()
{
    RequireOpen("Requery");
    m_bOpen = false;
    EnsureConnected();
    RunQueryWithRetry();
    m_bOpen = true;
    return true;
}

// ---------------------------------------------------------------------------
// Navigation

bool CRecordset::IsOpen() const
{
    return m_bOpen;
}

bool CRecordset::IsEOF() const
{
    return !m_bOpen || m_nCurrent >= m_rows.size();
}

bool CRecordset::IsBOF() const
{
    return !m_bOpen || m_rows.empty();
}

bool CRecordset::IsDeleted() const
{
    return m_bOpen && m_nCurrent < m_rows.size() && m_deleted[m_nCurrent];
}

void CRecordset::LoadCurrent()
{
    while (m_nCurrent < m_rows.size() && m_deleted[m_nCurrent])
        ++m_nCurrent;
    if (m_nCurrent < m_rows.size()) {
        m_nSeen = std::max(m_nSeen, static_cast<long>(m_nCurrent + 1));
        Exchange(CFieldExchange::Load, &m_rows[m_nCurrent]);
    } else {
        m_nSeen = static_cast<long>(m_rows.size());
        Exchange(CFieldExchange::SetNull);
    }
}

void CRecordset::MoveNext()
{
    RequireOpen("MoveNext");
    if (m_editMode != EditMode::none)
        CancelUpdate();
    if (IsEOF())
        throw CDBException("Attempt to scroll past end or before beginning of data.");
    ++m_nCurrent;
    LoadCurrent();
}

void CRecordset::MoveFirst()
{
    RequireOpen("MoveFirst");
    if (m_editMode != EditMode::none)
        CancelUpdate();
    m_nCurrent = 0;
    LoadCurrent();
}

bool CRecordset::CanScroll() const
{
    return m_nOpenType != forwardOnly;
}

bool CRecordset::CanUpdate() const
{
    return m_bOpen && m_nOpenType != snapshot;
}

long CRecordset::GetRecordCount() const
{
    return m_nSeen;
}

void CRecordset::GetODBCFieldInfo(short nIndex, CODBCFieldInfo& fieldinfo)
{
    RequireOpen("GetODBCFieldInfo");
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_fieldInfo.size())
        throw CDBException("Invalid field index " + std::to_string(nIndex) + ".");
    fieldinfo = m_fieldInfo[static_cast<size_t>(nIndex)];
}

void CRecordset::RequireOpen(const char* szOperation) const
{
    if (!m_bOpen)
        throw CDBException(std::string(szOperation) + ": the record set is not open.");
}

void CRecordset::RequireCurrentRow(const char* szOperation) const
{
    RequireOpen(szOperation);
    if (IsEOF())
        throw CDBException(std::string(szOperation) + ": there is no current record.");
    if (IsDeleted())
        throw CDBException(std::string(szOperation) + ": the current record has been deleted.");
}

// ---------------------------------------------------------------------------
// Changes

void CRecordset::AddNew()
{
    RequireOpen("AddNew");
    if (m_editMode != EditMode::none)
        CancelUpdate();
    m_saved = StoreMembers();
    Exchange(CFieldExchange::SetNull);
    m_editMode = EditMode::addNew;
}

void CRecordset::Edit()
{
    RequireCurrentRow("Edit");
    if (m_editMode != EditMode::none)
        CancelUpdate();
    m_saved = m_rows[m_nCurrent];
    m_editMode = EditMode::edit;
}

void CRecordset::CancelUpdate()
{
    if (m_editMode == EditMode::none)
        return;
    m_editMode = EditMode::none;
    Exchange(CFieldExchange::Load, &m_saved);
}

void CRecordset::Execute(const std::string& strSQL, const std::vector<Value>& params, long* pRowCount)
{
    try {
        COdbcHandle stmt(SQL_HANDLE_STMT, m_pDatabase->GetConnection()->hdbc());
        SQLHSTMT h = stmt.get();
        std::vector<SQLLEN> ind(params.size());
        std::vector<std::int64_t> numbers(params.size());
        for (size_t i = 0; i < params.size(); ++i) {
            const Value& v = params[i];
            const auto n = static_cast<SQLUSMALLINT>(i + 1);
            SQLRETURN rc;
            if (v.isNull) {
                ind[i] = SQL_NULL_DATA;
                rc = SQLBindParameter(h, n, SQL_PARAM_INPUT, v.isLong ? SQL_C_SBIGINT : SQL_C_CHAR,
                                      v.isLong ? SQL_BIGINT : SQL_VARCHAR, v.isLong ? 0 : 1, 0, nullptr, 0, &ind[i]);
            } else if (v.isLong) {
                numbers[i] = v.n;
                ind[i] = 0;
                rc = SQLBindParameter(h, n, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &numbers[i], 0, &ind[i]);
            } else {
                ind[i] = static_cast<SQLLEN>(v.s.size());
                rc = SQLBindParameter(h, n, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, v.s.size(), 0,
                                      const_cast<char*>(v.s.data()), ind[i], &ind[i]);
            }
            OdbcCheck(rc, SQL_HANDLE_STMT, h, "SQLBindParameter");
        }
        OdbcCheck(SQLExecDirect(h, reinterpret_cast<SQLCHAR*>(const_cast<char*>(strSQL.data())),
                                static_cast<SQLINTEGER>(strSQL.size())),
                  SQL_HANDLE_STMT, h, "SQLExecDirect");
        if (pRowCount) {
            SQLLEN count = 0;
            OdbcCheck(SQLRowCount(h, &count), SQL_HANDLE_STMT, h, "SQLRowCount");
            *pRowCount = static_cast<long>(count);
        }
    } catch (const CDBException& e) {
        Fail(e);
    }
}

namespace {

// "WHERE <key> = ?" or, for a NULL key, "WHERE <key> IS NULL".
std::string KeyCondition(const std::string& strColumn, bool bNull)
{
    return " WHERE " + strColumn + (bNull ? " IS NULL" : " = ?");
}

}  // namespace

bool CRecordset::Update()
{
    RequireOpen("Update");
    if (m_editMode == EditMode::none)
        throw CDBException("Update: there is no pending AddNew or Edit.");
    EnsureConnected();
    Row values = StoreMembers();

    if (m_editMode == EditMode::addNew) {
        // Only the columns assigned since AddNew: the others keep the table's default.
        std::string strColumns, strMarks;
        std::vector<Value> params;
        for (size_t i = 0; i < values.size(); ++i) {
            if (values[i].isNull)
                continue;
            if (!params.empty()) {
                strColumns += ", ";
                strMarks += ", ";
            }
            strColumns += ColumnName(i);
            strMarks += "?";
            params.push_back(values[i]);
        }
        std::string strSQL = "INSERT INTO " + TableName();
        strSQL += params.empty() ? " DEFAULT VALUES" : " (" + strColumns + ") VALUES (" + strMarks + ")";
        Execute(strSQL, params, nullptr);
        // The set stays where it stood before AddNew; the new row shows after Requery.
        m_editMode = EditMode::none;
        Exchange(CFieldExchange::Load, &m_saved);
        return true;
    }

    // Edit: only the changed columns, on the row found by column 0.
    RequireCurrentRow("Update");
    std::string strSet;
    std::vector<Value> params;
    for (size_t i = 0; i < values.size(); ++i) {
        if (values[i] == m_saved[i])
            continue;
        if (!params.empty())
            strSet += ", ";
        strSet += ColumnName(i) + " = ?";
        params.push_back(values[i]);
    }
    if (params.empty()) {
        m_editMode = EditMode::none;
        return false;
    }
    const Value& key = m_saved[0];
    if (!key.isNull)
        params.push_back(key);
    long nRows = 0;
    Execute("UPDATE " + TableName() + " SET " + strSet + KeyCondition(ColumnName(0), key.isNull), params, &nRows);
    if (nRows == 0)
        throw CDBException("No rows were affected by the update or delete operation.");
    // Keyset semantics: the set sees its own change.
    m_rows[m_nCurrent] = values;
    m_editMode = EditMode::none;
    return true;
}

void CRecordset::Delete()
{
    RequireCurrentRow("Delete");
    if (m_editMode != EditMode::none)
        CancelUpdate();
    EnsureConnected();
    const Value key = m_rows[m_nCurrent][0];
    std::vector<Value> params;
    if (!key.isNull)
        params.push_back(key);
    long nRows = 0;
    Execute("DELETE FROM " + TableName() + KeyCondition(ColumnName(0), key.isNull), params, &nRows);
    if (nRows == 0)
        throw CDBException("No rows were affected by the update or delete operation.");
    m_deleted[m_nCurrent] = true;
}
