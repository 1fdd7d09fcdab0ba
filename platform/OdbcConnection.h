// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One physical ODBC connection with what the record sets need to know about
// its driver: the identifier quote, how unquoted names are folded and the
// engine's dialect.

#include <chrono>
#include <string>

#include "OdbcHandle.h"
#include "SqlDialect.h"

class COdbcConnection {
public:
    // Connects without a prompt; to an SQLite file that cannot be written, read-only
    // (see SQLiteAccess.h). Throws CDBException.
    explicit COdbcConnection(const std::string& strConnect);
    ~COdbcConnection();  // disconnects
    COdbcConnection(const COdbcConnection&) = delete;
    COdbcConnection& operator=(const COdbcConnection&) = delete;

    SQLHDBC hdbc() const { return m_hdbc.get(); }
    const std::string& GetConnect() const { return m_strConnect; }
    const CSqlDialect& Dialect() const { return m_dialect; }

    // Translates [name] to the driver's quoted identifier, folding the name's
    // case as the driver folds unquoted names; text in single quotes is left alone.
    std::string TranslateBrackets(const std::string& strSQL) const;

    // Why the SQLite database file it reaches cannot be written ("" when it
    // can, or the engine is another): it is then connected to read-only.
    const std::string& ReadOnlyReason() const { return m_strReadOnly; }
    // Connected to an unchanging snapshot of the database: not to be pooled.
    bool IsSnapshot() const { return m_bSnapshot; }

    bool IsBroken() const { return m_bBroken; }
    void SetBroken() { m_bBroken = true; }
    // Asks the driver whether the connection is known to be dead (no round trip).
    bool IsDead() const;
    // One round trip to the server: false when it fails.
    bool Ping();

    // When the connection was last given back to the pool.
    std::chrono::steady_clock::time_point IdleSince() const { return m_tIdleSince; }
    void MarkIdle() { m_tIdleSince = std::chrono::steady_clock::now(); }

private:
    std::string m_strConnect;
    COdbcHandle m_hdbc;
    std::string m_strQuote;  // "" when the driver does not quote identifiers
    SQLUSMALLINT m_nIdentifierCase = SQL_IC_MIXED;
    CSqlDialect m_dialect;
    std::string m_strReadOnly;
    bool m_bSnapshot = false;
    bool m_bBroken = false;
    bool m_bConnected = false;
    std::chrono::steady_clock::time_point m_tIdleSince;
};

// The process-wide ODBC environment handle.
SQLHENV OdbcEnvironment();
