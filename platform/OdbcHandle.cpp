// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "OdbcHandle.h"

#include <utility>

#include "DBException.h"

// Turns failed ODBC calls into CDBException and ties an ODBC handle to the life of a C++ object. A
// return code goes through OdbcCheck, which lets the usable codes pass and otherwise gathers the
// records with OdbcGetDiagnostics; that has to happen before another call on the same handle
// replaces them. COdbcHandle checks its own allocation the same way and frees the handle in reset,
// which both the destructor and the move assignment use.
OdbcDiagnostics OdbcGetDiagnostics(SQLSMALLINT nHandleType, SQLHANDLE hHandle)
{
    OdbcDiagnostics diag;
    if (hHandle == SQL_NULL_HANDLE)
        return diag;
    for (SQLSMALLINT i = 1;; ++i) {
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT len = 0;
        // Without a buffer this call only gives the length of the message; the second call then
        // fetches the text.
        SQLRETURN rc = SQLGetDiagRec(nHandleType, hHandle, i, state, &native, nullptr, 0, &len);
        if (rc == SQL_NO_DATA || rc == SQL_ERROR || rc == SQL_INVALID_HANDLE)
            break;
        std::string text(static_cast<size_t>(len) + 1, '\0');
        rc = SQLGetDiagRec(nHandleType, hHandle, i, state, &native, reinterpret_cast<SQLCHAR*>(text.data()),
                           static_cast<SQLSMALLINT>(text.size()), &len);
        if (!SQL_SUCCEEDED(rc))
            break;
        // len leaves out the terminating zero: for a message of 20 characters text has 21 and is
        // cut to 20. A larger len from the second call is capped at what the buffer holds.
        text.resize(static_cast<size_t>(len) < text.size() ? static_cast<size_t>(len) : text.size() - 1);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '\0'))
            text.pop_back();
        // SQLSTATE and native code stay those of the first record; later ones only add a line of
        // text.
        if (diag.strSqlState.empty()) {
            diag.strSqlState = reinterpret_cast<const char*>(state);
            diag.nNativeError = native;
        }
        if (!diag.strText.empty())
            diag.strText += '\n';
        diag.strText += text;
    }
    return diag;
}

SQLRETURN OdbcCheck(SQLRETURN rc, SQLSMALLINT nHandleType, SQLHANDLE hHandle, const char* szWhat,
                    SQLHDBC hConnection)
{
    if (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA || rc == SQL_NEED_DATA)
        return rc;
    OdbcDiagnostics diag;
    // An invalid handle has no records to read, so the message is built from szWhat and the return
    // code.
    if (rc != SQL_INVALID_HANDLE)
        diag = OdbcGetDiagnostics(nHandleType, hHandle);
    if (diag.strText.empty())
        diag.strText = std::string(szWhat) + " failed (ODBC return code " + std::to_string(rc) + ").";
    CDBException e(diag.strText, diag.strSqlState, static_cast<short>(rc));
    e.m_nNativeError = diag.nNativeError;
    SQLUINTEGER dead = SQL_CD_FALSE;
    // Some drivers fail a statement on a connection the server has closed
    // without a diagnostic record; the connection then says it is dead.
    if (hConnection != SQL_NULL_HDBC && !e.IsConnectionLost() &&
        SQL_SUCCEEDED(SQLGetConnectAttr(hConnection, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) &&
        dead == SQL_CD_TRUE)
        e = CDBException(diag.strText + "\nThe connection to the database has been lost.", "08S01",
                         static_cast<short>(rc));
    throw e;
}

COdbcHandle::COdbcHandle(SQLSMALLINT nType, SQLHANDLE hParent) : m_nType(nType)
{
    SQLHANDLE h = SQL_NULL_HANDLE;
    SQLRETURN rc = SQLAllocHandle(nType, hParent, &h);
    if (!SQL_SUCCEEDED(rc)) {
        // The diagnostics of a failed allocation sit on the parent.
        SQLSMALLINT parentType = nType == SQL_HANDLE_STMT ? SQL_HANDLE_DBC : SQL_HANDLE_ENV;
        OdbcCheck(rc, parentType, hParent, "SQLAllocHandle");
        // Reached for a code that OdbcCheck passes back, so the constructor cannot end without a
        // handle.
        throw CDBException("SQLAllocHandle failed.", {}, static_cast<short>(rc));
    }
    m_h = h;
}

COdbcHandle::~COdbcHandle()
{
    reset();
}

// release() empties other, so its destructor frees nothing.
COdbcHandle::COdbcHandle(COdbcHandle&& other) noexcept
    : m_nType(other.m_nType), m_h(other.release())
{
}

COdbcHandle& COdbcHandle::operator=(COdbcHandle&& other) noexcept
{
    if (this != &other) {
        reset();
        m_nType = other.m_nType;
        m_h = other.release();
    }
    return *this;
}

void COdbcHandle::reset()
{
    if (m_h != SQL_NULL_HANDLE) {
        SQLFreeHandle(m_nType, m_h);
        m_h = SQL_NULL_HANDLE;
    }
}
