// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "OdbcConnection.h"

#include <algorithm>
#include <cctype>

#include "DBException.h"
#include "OdbcStatement.h"
#include "SQLiteAccess.h"

// Opens one physical ODBC connection under a shared environment and records what its driver says
// about identifiers and the database system. The constructor first lets the SQLite access check
// refuse the connection or replace the database name, then connects, then queries the driver.
// TranslateBrackets relies on the quote character and letter case found there. IsDead and Ping are
// two ways to test the connection later.
SQLHENV OdbcEnvironment()
{
    // Lives as long as the process: pooled connections are released during
    // static destruction and still need it then.
    static SQLHENV env = [] {
        COdbcHandle h(SQL_HANDLE_ENV, SQL_NULL_HANDLE);
        OdbcCheck(SQLSetEnvAttr(h.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
                  SQL_HANDLE_ENV, h.get(), "SQLSetEnvAttr");
        return static_cast<SQLHENV>(h.release());
    }();
    return env;
}

COdbcConnection::COdbcConnection(const std::string& strConnect)
    : m_strConnect(strConnect), m_hdbc(SQL_HANDLE_DBC, OdbcEnvironment())
{
    SQLHDBC h = m_hdbc.get();
    const CSQLiteAccess access = SQLiteAccessFor(strConnect);
    if (!access.strCannotRead.empty())
        throw CDBException(access.strCannotRead);
    std::string strActual = strConnect;
    if (!access.strOpenName.empty()) {
        // The connect string's own Database comes first: the read-only name replaces it.
        strActual = "Database=" + access.strOpenName + ";" + strConnect;
        m_strReadOnly = access.strReadOnly;
        m_bSnapshot = access.bSnapshot;
    }
    SQLSMALLINT outLen = 0;
    // SQL_DRIVER_NOPROMPT makes an incomplete connect string fail instead of opening a dialog.
    OdbcCheck(SQLDriverConnect(h, nullptr, reinterpret_cast<SQLCHAR*>(strActual.data()),
                               SQL_NTS, nullptr, 0, &outLen, SQL_DRIVER_NOPROMPT),
              SQL_HANDLE_DBC, h, "SQLDriverConnect");
    m_bConnected = true;

    char quote[8] = {};
    SQLSMALLINT len = 0;
    if (SQL_SUCCEEDED(SQLGetInfo(h, SQL_IDENTIFIER_QUOTE_CHAR, quote, sizeof quote, &len)))
        m_strQuote = quote;
    // ODBC reports a single blank when quoting is not supported; bracketed names are then written
    // bare.
    if (m_strQuote == " ")
        m_strQuote.clear();
    // If the driver gives no answer, the mixed setting stays and names keep their spelling.
    SQLUSMALLINT icase = SQL_IC_MIXED;
    if (SQL_SUCCEEDED(SQLGetInfo(h, SQL_IDENTIFIER_CASE, &icase, sizeof icase, nullptr)))
        m_nIdentifierCase = icase;
    std::string strDbms(64, '\0');
    // The length reported is that of the full name even if it was cut, so it is limited to the 63
    // characters that fit before the terminator.
    if (SQL_SUCCEEDED(SQLGetInfo(h, SQL_DBMS_NAME, strDbms.data(), static_cast<SQLSMALLINT>(strDbms.size()), &len)))
        strDbms.resize(std::min<size_t>(static_cast<size_t>(len), strDbms.size() - 1));
    else
        strDbms.clear();
    m_dialect = CSqlDialect::ForDbms(strDbms);
    MarkIdle();
}

// ODBC requires the disconnect before the handle is freed, and this body runs before m_hdbc is
// destroyed.
COdbcConnection::~COdbcConnection()
{
    if (m_bConnected)
        SQLDisconnect(m_hdbc.get());
}

// Reads the driver's own view of the connection. A driver that cannot answer counts as not dead.
bool COdbcConnection::IsDead() const
{
    SQLUINTEGER dead = SQL_CD_FALSE;
    if (SQL_SUCCEEDED(SQLGetConnectAttr(m_hdbc.get(), SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)))
        return dead == SQL_CD_TRUE;
    return false;
}

// Runs a real statement, so the server has to respond.
bool COdbcConnection::Ping()
{
    try {
        COdbcStatement stmt(hdbc());
        stmt.Execute("SELECT 1");
        return true;
    } catch (const CDBException&) {
        return false;
    }
}

// With quote character " and lower case, SELECT [Name] FROM [T] WHERE x = '[a]' becomes SELECT
// "name" FROM "t" WHERE x = '[a]'.
std::string COdbcConnection::TranslateBrackets(const std::string& strSQL) const
{
    std::string out;
    out.reserve(strSQL.size() + 8);
    bool inLiteral = false;
    for (size_t i = 0; i < strSQL.size(); ++i) {
        char c = strSQL[i];
        if (c == '\'') {
            inLiteral = !inLiteral;  // a doubled quote toggles twice
            out += c;
        } else if (c == '[' && !inLiteral) {
            size_t end = strSQL.find(']', i + 1);
            // A bracket that is never closed is no name: the rest is copied unchanged.
            if (end == std::string::npos) {
                out.append(strSQL, i, std::string::npos);
                break;
            }
            std::string name = strSQL.substr(i + 1, end - i - 1);
            // Quoting can make the case of a name count, so it is folded to the case in which the
            // database stores its identifiers.
            if (m_nIdentifierCase == SQL_IC_LOWER)
                std::transform(name.begin(), name.end(), name.begin(),
                               [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
            else if (m_nIdentifierCase == SQL_IC_UPPER)
                std::transform(name.begin(), name.end(), name.begin(),
                               [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
            out += m_strQuote + name + m_strQuote;
            i = end;
        } else {
            out += c;
        }
    }
    return out;
}
