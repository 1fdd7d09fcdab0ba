#pragma once
// One physical ODBC connection with what the record sets need to know about
// its driver: the identifier quote and how unquoted names are folded.

#include <string>

#include "OdbcHandle.h"

class COdbcConnection {
public:
    // Connects without a prompt. Throws CDBException.
    explicit COdbcConnection(const std::string& strConnect);
    ~COdbcConnection();  // disconnects
    COdbcConnection(const COdbcConnection&) = delete;
    COdbcConnection& operator=(const COdbcConnection&) = delete;

    SQLHDBC hdbc() const { return m_hdbc.get(); }
    const std::string& GetConnect() const { return m_strConnect; }

    // Translates [name] to the driver's quoted identifier, folding the name's
    // case as the driver folds unquoted names; text in single quotes is left alone.
    std::string TranslateBrackets(const std::string& strSQL) const;

    bool IsBroken() const { return m_bBroken; }
    void SetBroken() { m_bBroken = true; }
    // Asks the driver whether the connection is known to be dead (no round trip).
    bool IsDead() const;

private:
    std::string m_strConnect;
    COdbcHandle m_hdbc;
    std::string m_strQuote;  // "" when the driver does not quote identifiers
    SQLUSMALLINT m_nIdentifierCase = SQL_IC_MIXED;
    bool m_bBroken = false;
    bool m_bConnected = false;
};

// The process-wide ODBC environment handle.
SQLHENV OdbcEnvironment();
