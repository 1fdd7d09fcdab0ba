// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "OdbcStatement.h"

#include <algorithm>

// Runs one SQL text with bound values and reads its outcome. Execute comes first: it binds the
// values, runs the text and notes in m_bNoData whether the driver answered SQL_NO_DATA, which
// GetRowCount, GetColumnCount and Fetch consult before they ask the driver. For a result, each
// successful Fetch makes a row current, and GetLong and GetText read its columns. The statement
// handle is owned, the connection is not and has to outlive it.
COdbcStatement::COdbcStatement(SQLHDBC hdbc) : m_stmt(SQL_HANDLE_STMT, hdbc), m_hdbc(hdbc) {}

void COdbcStatement::Execute(const std::string& strSQL, const std::vector<CDBValue>& params)
{
    SQLHSTMT h = m_stmt.get();
    // The driver gets addresses, not values, so it is this copy that is bound. All three vectors
    // have their full size before the first bind; growing one later would move its elements and
    // leave the driver with stale pointers.
    m_params = params;
    m_indicators.assign(m_params.size(), 0);
    m_numbers.assign(m_params.size(), 0);
    for (size_t i = 0; i < m_params.size(); ++i) {
        CDBValue& v = m_params[i];
        const auto nMarker = static_cast<SQLUSMALLINT>(i + 1);
        SQLRETURN rc;
        if (v.isLong) {
            // SQL_C_SBIGINT makes the driver read 64 bits, but a long may have 32, so the number
            // is widened into its own slot.
            m_numbers[i] = v.n;
            m_indicators[i] = v.isNull ? SQL_NULL_DATA : 0;
            rc = SQLBindParameter(h, nMarker, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &m_numbers[i], 0,
                                  &m_indicators[i]);
        } else {
            // A column size of 0 is refused by some drivers, also for "" and NULL.
            m_indicators[i] = v.isNull ? SQL_NULL_DATA : static_cast<SQLLEN>(v.s.size());
            rc = SQLBindParameter(h, nMarker, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, std::max<size_t>(v.s.size(), 1),
                                  0, v.s.data(), static_cast<SQLLEN>(v.s.size()), &m_indicators[i]);
        }
        OdbcCheck(rc, SQL_HANDLE_STMT, h, "SQLBindParameter", m_hdbc);
    }
    // A searched UPDATE or DELETE that touches no row gives SQL_NO_DATA, and
    // then has neither a row count nor a result to fetch.
    m_bNoData = OdbcCheck(SQLExecDirect(h, reinterpret_cast<SQLCHAR*>(const_cast<char*>(strSQL.data())),
                                        static_cast<SQLINTEGER>(strSQL.size())),
                          SQL_HANDLE_STMT, h, "SQLExecDirect", m_hdbc) == SQL_NO_DATA;
}

long COdbcStatement::GetRowCount()
{
    if (m_bNoData)
        return 0;
    SQLLEN count = 0;
    OdbcCheck(SQLRowCount(m_stmt.get(), &count), SQL_HANDLE_STMT, m_stmt.get(), "SQLRowCount", m_hdbc);
    return static_cast<long>(count);
}

short COdbcStatement::GetColumnCount()
{
    if (m_bNoData)
        return 0;
    SQLSMALLINT n = 0;
    OdbcCheck(SQLNumResultCols(m_stmt.get(), &n), SQL_HANDLE_STMT, m_stmt.get(), "SQLNumResultCols", m_hdbc);
    return n;
}

COdbcStatement::ColumnInfo COdbcStatement::DescribeColumn(SQLUSMALLINT nColumn)
{
    ColumnInfo info;
    SQLSMALLINT nameLen = 0;
    // The name is not asked for: only type, size, scale and nullability are filled in.
    OdbcCheck(SQLDescribeCol(m_stmt.get(), nColumn, nullptr, 0, &nameLen, &info.nType, &info.nSize, &info.nScale,
                             &info.nNullable),
              SQL_HANDLE_STMT, m_stmt.get(), "SQLDescribeCol", m_hdbc);
    return info;
}

bool COdbcStatement::Fetch()
{
    if (m_bNoData)
        return false;
    return OdbcCheck(SQLFetch(m_stmt.get()), SQL_HANDLE_STMT, m_stmt.get(), "SQLFetch", m_hdbc) != SQL_NO_DATA;
}

CDBValue COdbcStatement::GetLong(SQLUSMALLINT nColumn)
{
    std::int64_t n = 0;
    SQLLEN ind = 0;
    OdbcCheck(SQLGetData(m_stmt.get(), nColumn, SQL_C_SBIGINT, &n, sizeof n, &ind), SQL_HANDLE_STMT, m_stmt.get(),
              "SQLGetData", m_hdbc);
    CDBValue v;
    v.isLong = true;
    v.isNull = ind == SQL_NULL_DATA;
    v.n = v.isNull ? 0 : static_cast<long>(n);
    return v;
}

// Each SQLGetData call on the same column goes on where the last one stopped. With the buffer of
// 1024, a text of 3000 bytes comes as 1023, 1023 and 954, while ind reports 3000, 1977 and 954
// bytes still to come.
CDBValue COdbcStatement::GetText(SQLUSMALLINT nColumn)
{
    SQLHSTMT h = m_stmt.get();
    if (m_buffer.empty())
        m_buffer.assign(1024, '\0');
    CDBValue v;
    // Read in pieces until the driver has no more.
    for (;;) {
        SQLLEN ind = 0;
        const SQLRETURN rc = OdbcCheck(
            SQLGetData(h, nColumn, SQL_C_CHAR, m_buffer.data(), static_cast<SQLLEN>(m_buffer.size()), &ind),
            SQL_HANDLE_STMT, h, "SQLGetData", m_hdbc);
        if (rc == SQL_NO_DATA)
            break;
        if (ind == SQL_NULL_DATA) {
            v.isNull = true;
            break;
        }
        v.isNull = false;
        // One byte of each piece is the terminating zero and must not get into the text.
        const size_t avail = m_buffer.size() - 1;
        // SQL_NO_TOTAL means that the driver knows there is more but not how much; the piece is
        // then full as well.
        const bool more = rc == SQL_SUCCESS_WITH_INFO && (ind == SQL_NO_TOTAL || ind > static_cast<SQLLEN>(avail));
        v.s.append(m_buffer.data(), more ? avail : static_cast<size_t>(ind));
        if (!more)
            break;
    }
    if (v.isNull)
        v.s.clear();
    return v;
}
