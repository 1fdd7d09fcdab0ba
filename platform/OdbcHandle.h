// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one place that checks ODBC return codes, and an owning handle.

#include <sql.h>
#include <sqlext.h>

#include <string>

// Throws CDBException with the diagnostic records of the handle when rc is
// neither SQL_SUCCESS, SQL_SUCCESS_WITH_INFO nor one of the extra accepted
// codes (SQL_NO_DATA / SQL_NEED_DATA are passed back for the caller). When the
// call was made on hConnection, or on one of its statements, and the driver
// now reports that connection dead, the exception says the connection was
// lost (SQLSTATE 08S01), whatever diagnostics the driver left.
SQLRETURN OdbcCheck(SQLRETURN rc, SQLSMALLINT nHandleType, SQLHANDLE hHandle, const char* szWhat,
                    SQLHDBC hConnection = SQL_NULL_HDBC);

// The text and SQLSTATE of a handle's diagnostic records.
struct OdbcDiagnostics {
    std::string strText;
    std::string strSqlState;
    long nNativeError = 0;  // the driver's own code of the first record
};
OdbcDiagnostics OdbcGetDiagnostics(SQLSMALLINT nHandleType, SQLHANDLE hHandle);

// Owns one ODBC handle and frees it on destruction.
class COdbcHandle {
public:
    COdbcHandle() = default;
    COdbcHandle(SQLSMALLINT nType, SQLHANDLE hParent);
    ~COdbcHandle();
    COdbcHandle(COdbcHandle&& other) noexcept;
    COdbcHandle& operator=(COdbcHandle&& other) noexcept;
    COdbcHandle(const COdbcHandle&) = delete;
    COdbcHandle& operator=(const COdbcHandle&) = delete;

    SQLHANDLE get() const { return m_h; }
    SQLSMALLINT type() const { return m_nType; }
    explicit operator bool() const { return m_h != SQL_NULL_HANDLE; }
    void reset();
    // Gives up ownership and returns the handle.
    SQLHANDLE release() { SQLHANDLE h = m_h; m_h = SQL_NULL_HANDLE; return h; }

private:
    SQLSMALLINT m_nType = 0;
    SQLHANDLE m_h = SQL_NULL_HANDLE;
};
