// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "DBException.h"

#include <utility>

// Keeps a failed call's text and SQLSTATE, and sorts failures so that callers can reconnect or
// retry.
CDBException::CDBException(std::string strError, std::string strSqlState, short nRetCode)
    : std::runtime_error(strError),
      m_strError(std::move(strError)),
      m_strSqlState(std::move(strSqlState)),
      m_nRetCode(nRetCode)
{
}

int CDBException::ReportError(unsigned nType) const
{
    // Icon codes share one bit field: adding a second would garble the caller's.
    if ((nType & MB_ICONMASK) == 0)
        nType |= MB_ICONEXCLAMATION;
    return AfxMessageBox(m_strError, nType);
}

bool CDBException::IsConnectionLost() const
{
    // Class 57 is not matched whole: 57014, a cancelled query, leaves the connection usable.
    return m_strSqlState.starts_with("08") || m_strSqlState == "57P01" || m_strSqlState == "57P02" ||
           m_strSqlState == "57P03";
}

bool CDBException::IsBusy() const
{
    constexpr long kSQLiteBusy = 5;
    constexpr long kSQLiteLocked = 6;
    const bool bGeneral = m_strSqlState == "HY000" || m_strSqlState == "S1000";
    // Native codes count only beside a general SQLSTATE; the constructor leaves m_nNativeError 0,
    // so it must be set afterwards.
    return (bGeneral && (m_nNativeError == kSQLiteBusy || m_nNativeError == kSQLiteLocked)) ||
           m_strSqlState == "40001" || m_strSqlState == "40P01";
}
