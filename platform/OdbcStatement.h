// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One ODBC statement on a connection: values bound to its "?" markers, the
// execution, the number of rows a change touched and the rows of a result.
// Every ODBC call goes through OdbcCheck, so a failure is a CDBException.

#include <cstdint>
#include <string>
#include <vector>

#include "DBValue.h"
#include "OdbcHandle.h"

class COdbcStatement {
public:
    explicit COdbcStatement(SQLHDBC hdbc);

    // Executes strSQL with params bound to its markers in order (texts as
    // SQL_VARCHAR, longs as SQL_BIGINT, NULL as NULL of the value's kind).
    void Execute(const std::string& strSQL, const std::vector<CDBValue>& params = {});
    // Rows the executed INSERT, UPDATE or DELETE touched.
    long GetRowCount();
    short GetColumnCount();
    struct ColumnInfo {
        SQLSMALLINT nType = 0;
        SQLULEN nSize = 0;
        SQLSMALLINT nScale = 0;
        SQLSMALLINT nNullable = 0;
    };
    ColumnInfo DescribeColumn(SQLUSMALLINT nColumn);
    // Moves to the next row of the result; false past the last one.
    bool Fetch();
    // A column (from 1) of the current row, whole; NULL as a NULL value.
    CDBValue GetLong(SQLUSMALLINT nColumn);
    CDBValue GetText(SQLUSMALLINT nColumn);

private:
    COdbcHandle m_stmt;
    SQLHDBC m_hdbc;  // the connection, asked whether it died when a call fails
    // The bound values: the driver reads them while the statement executes.
    std::vector<CDBValue> m_params;
    std::vector<SQLLEN> m_indicators;
    std::vector<std::int64_t> m_numbers;
    std::string m_buffer;  // pieces of a text column
    bool m_bNoData = false;  // the execution touched and gave no row
};
