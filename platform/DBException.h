// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The exception of the record-set layer: a failed ODBC call, carrying the
// diagnostic text of the driver manager or the driver and its SQLSTATE.

#include <stdexcept>
#include <string>

#include "MessageBox.h"

class CDBException : public std::runtime_error {
public:
    CDBException(std::string strError, std::string strSqlState = {}, short nRetCode = 0);

    std::string m_strError;     // driver manager's / driver's diagnostic text
    std::string m_strSqlState;  // e.g. "IM002"
    short m_nRetCode;
    long m_nNativeError = 0;    // the driver's own error code, 0 when none

    const std::string& GetErrorMessage() const { return m_strError; }

    // The standard report: a box captioned "MIDI" with the error text and,
    // unless nType names another, an exclamation icon.
    int ReportError(unsigned nType = MB_OK) const;

    // True when the SQLSTATE says the connection is gone (class 08, or a
    // server shutdown such as 57P01).
    bool IsConnectionLost() const;

    // True when the statement lost a race with another program and nothing
    // of the transaction stands: SQLite's busy or locked database after its
    // wait ran out, a PostgreSQL deadlock or serialization failure. The
    // same work may be tried again.
    bool IsBusy() const;
};
