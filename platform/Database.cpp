#include "Database.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <vector>

#include "DBException.h"
#include "OdbcConnection.h"

namespace {

// Idle physical connections by connect string. The pool keeps a few per data
// source: a single command may hold several record sets open at once.
constexpr size_t kMaxIdlePerConnect = 8;

struct Pool {
    std::mutex mutex;
    std::map<std::string, std::vector<std::unique_ptr<COdbcConnection>>> idle;
    long nPhysicalConnects = 0;
};

Pool& ThePool()
{
    static Pool pool;
    return pool;
}

std::string StripOdbcPrefix(const std::string& strConnect)
{
    if (strConnect.size() >= 5) {
        std::string head = strConnect.substr(0, 5);
        std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::toupper(c); });
        if (head == "ODBC;")
            return strConnect.substr(5);
    }
    return strConnect;
}

}  // namespace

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
    SQLSMALLINT outLen = 0;
    OdbcCheck(SQLDriverConnect(h, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(strConnect.c_str())),
                               SQL_NTS, nullptr, 0, &outLen, SQL_DRIVER_NOPROMPT),
              SQL_HANDLE_DBC, h, "SQLDriverConnect");
    m_bConnected = true;

    char quote[8] = {};
    SQLSMALLINT len = 0;
    if (SQL_SUCCEEDED(SQLGetInfo(h, SQL_IDENTIFIER_QUOTE_CHAR, quote, sizeof quote, &len)))
        m_strQuote = quote;
    if (m_strQuote == " ")
        m_strQuote.clear();
    SQLUSMALLINT icase = SQL_IC_MIXED;
    if (SQL_SUCCEEDED(SQLGetInfo(h, SQL_IDENTIFIER_CASE, &icase, sizeof icase, nullptr)))
        m_nIdentifierCase = icase;
}

COdbcConnection::~COdbcConnection()
{
    if (m_bConnected)
        SQLDisconnect(m_hdbc.get());
}

bool COdbcConnection::IsDead() const
{
    SQLUINTEGER dead = SQL_CD_FALSE;
    if (SQL_SUCCEEDED(SQLGetConnectAttr(m_hdbc.get(), SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)))
        return dead == SQL_CD_TRUE;
    return false;
}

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
            if (end == std::string::npos) {
                out.append(strSQL, i, std::string::npos);
                break;
            }
            std::string name = strSQL.substr(i + 1, end - i - 1);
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

CDatabase::CDatabase() = default;

CDatabase::~CDatabase()
{
    Close();
}

void CDatabase::OpenEx(const std::string& strConnect)
{
    Close();
    const std::string strKey = StripOdbcPrefix(strConnect);
    Pool& pool = ThePool();
    {
        std::lock_guard lock(pool.mutex);
        auto it = pool.idle.find(strKey);
        while (it != pool.idle.end() && !it->second.empty()) {
            std::unique_ptr<COdbcConnection> p = std::move(it->second.back());
            it->second.pop_back();
            if (!p->IsDead()) {
                m_pConnection = std::move(p);
                m_strConnect = strKey;
                m_bReused = true;
                return;
            }
        }
    }
    auto p = std::make_unique<COdbcConnection>(strKey);
    {
        std::lock_guard lock(pool.mutex);
        ++pool.nPhysicalConnects;
    }
    m_pConnection = std::move(p);
    m_strConnect = strKey;
    m_bReused = false;
}

bool CDatabase::IsOpen() const
{
    return m_pConnection != nullptr;
}

void CDatabase::Close()
{
    if (!m_pConnection)
        return;
    std::unique_ptr<COdbcConnection> p = std::move(m_pConnection);
    if (p->IsBroken() || p->IsDead())
        return;  // dropped: the next open makes a fresh connection
    // Leave no transaction open on a connection that goes back to the pool.
    SQLEndTran(SQL_HANDLE_DBC, p->hdbc(), SQL_ROLLBACK);
    Pool& pool = ThePool();
    std::lock_guard lock(pool.mutex);
    auto& idle = pool.idle[m_strConnect];
    if (idle.size() < kMaxIdlePerConnect)
        idle.push_back(std::move(p));
}

void CDatabase::SetBroken()
{
    if (m_pConnection)
        m_pConnection->SetBroken();
}

void CDatabase::ResetConnectionPool()
{
    std::map<std::string, std::vector<std::unique_ptr<COdbcConnection>>> doomed;
    {
        Pool& pool = ThePool();
        std::lock_guard lock(pool.mutex);
        doomed.swap(pool.idle);
    }
}

long CDatabase::GetPhysicalConnectCount()
{
    Pool& pool = ThePool();
    std::lock_guard lock(pool.mutex);
    return pool.nPhysicalConnects;
}
