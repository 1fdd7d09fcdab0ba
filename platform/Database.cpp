// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Database.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "DBException.h"
#include "OdbcConnection.h"
#include "OdbcStatement.h"

namespace {

// Idle physical connections by connect string. The pool keeps a few per data
// source: a single command may hold several record sets open at once.
constexpr size_t kMaxIdlePerConnect = 8;

using ConnectionList = std::vector<std::unique_ptr<COdbcConnection>>;

struct Pool {
    std::mutex mutex;
    std::map<std::string, ConnectionList> idle;
    long nPhysicalConnects = 0;
    // A connection idle for longer is checked before it is handed out: a
    // server restart or a network timeout leaves it dead without the driver
    // knowing until it is used.
    std::chrono::milliseconds idleCheckAfter{2000};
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

// An idle connection of the pool that answers, or null.
std::unique_ptr<COdbcConnection> TakeIdle(const std::string& strKey)
{
    Pool& pool = ThePool();
    for (;;) {
        std::unique_ptr<COdbcConnection> p;
        std::chrono::milliseconds checkAfter;
        {
            std::lock_guard lock(pool.mutex);
            auto it = pool.idle.find(strKey);
            if (it == pool.idle.end() || it->second.empty())
                return nullptr;
            p = std::move(it->second.back());
            it->second.pop_back();
            checkAfter = pool.idleCheckAfter;
        }
        if (p->IsDead())
            continue;
        if (std::chrono::steady_clock::now() - p->IdleSince() >= checkAfter && !p->Ping())
            continue;  // dropped: disconnects outside the pool's lock
        return p;
    }
}

// Drops the idle connections to a data source whose connection was lost:
// they went to the same server and are most likely dead too.
void DropIdle(const std::string& strKey)
{
    ConnectionList doomed;
    {
        Pool& pool = ThePool();
        std::lock_guard lock(pool.mutex);
        if (auto it = pool.idle.find(strKey); it != pool.idle.end())
            doomed.swap(it->second);
    }
}

}  // namespace

CDatabase::CDatabase() = default;

CDatabase::~CDatabase()
{
    Close();
}

void CDatabase::OpenEx(const std::string& strConnect)
{
    Close();
    const std::string strKey = StripOdbcPrefix(strConnect);
    if (auto p = TakeIdle(strKey)) {
        m_pConnection = std::move(p);
        m_strConnect = strKey;
        m_bReused = true;
        return;
    }
    auto p = std::make_unique<COdbcConnection>(strKey);
    {
        Pool& pool = ThePool();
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
    if (m_bInTransaction)
        RollbackQuietly();
    std::unique_ptr<COdbcConnection> p = std::move(m_pConnection);
    if (p->IsBroken() || p->IsDead() || p->IsSnapshot())
        return;  // dropped: the next open makes a fresh connection (a snapshot, a fresh one)
    // Leave no transaction open on a connection that goes back to the pool.
    SQLEndTran(SQL_HANDLE_DBC, p->hdbc(), SQL_ROLLBACK);
    p->MarkIdle();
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
    DropIdle(m_strConnect);
}

void CDatabase::Reconnect()
{
    const std::string strConnect = m_strConnect;
    SetBroken();
    m_bInTransaction = false;  // gone with the connection
    Close();
    OpenEx(strConnect);
}

// ---------------------------------------------------------------------------
// Transactions

void CDatabase::BeginTrans()
{
    SQLHDBC h = m_pConnection->hdbc();
    OdbcCheck(SQLSetConnectAttr(h, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF),
                                SQL_IS_UINTEGER),
              SQL_HANDLE_DBC, h, "SQLSetConnectAttr", h);
    m_bInTransaction = true;
}

void CDatabase::EndTransaction(short nCompletion)
{
    SQLHDBC h = m_pConnection->hdbc();
    OdbcCheck(SQLEndTran(SQL_HANDLE_DBC, h, nCompletion), SQL_HANDLE_DBC, h, "SQLEndTran", h);
    m_bInTransaction = false;
    // The transaction has ended either way: a connection that stays out of
    // autocommit is not used again (on SQLite its reads would keep the
    // database locked), but the outcome of the transaction stands.
    try {
        OdbcCheck(SQLSetConnectAttr(h, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON),
                                    SQL_IS_UINTEGER),
                  SQL_HANDLE_DBC, h, "SQLSetConnectAttr", h);
    } catch (const CDBException&) {
        m_pConnection->SetBroken();
    }
}

void CDatabase::CommitTrans()
{
    EndTransaction(SQL_COMMIT);
}

void CDatabase::Rollback()
{
    EndTransaction(SQL_ROLLBACK);
}

void CDatabase::RollbackQuietly()
{
    try {
        Rollback();
    } catch (const CDBException&) {
        // The connection is gone, and the transaction with it.
        m_bInTransaction = false;
        SetBroken();
    }
}

void CDatabase::RunReconnecting(const std::function<void()>& work)
{
    try {
        work();
    } catch (const CDBException& e) {
        if (!e.IsConnectionLost() || m_bInTransaction)
            throw;
        Reconnect();
        work();
    }
}

bool CDatabase::RunTransaction(const std::function<bool()>& work)
{
    bool bCommit = false;
    for (int nAttempt = 1;; ++nAttempt) {
        try {
            RunReconnecting([&] {
                BeginTrans();
                try {
                    bCommit = work();
                } catch (...) {
                    RollbackQuietly();
                    throw;
                }
            });
            break;
        } catch (const CDBException& e) {
            if (!e.IsBusy() || nAttempt >= kBusyAttempts)
                throw;
        }
        // Whoever held the database may take it again at once; a pause of
        // a length of our own lets the programs waiting take turns.
        thread_local std::minstd_rand random(std::random_device{}());
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + random() % 200));
    }
    if (!bCommit) {
        RollbackQuietly();
        return false;
    }
    try {
        CommitTrans();
    } catch (const CDBException& e) {
        RollbackQuietly();  // a commit that failed leaves the transaction open on some engines
        if (!e.IsConnectionLost())
            throw;
        SetBroken();
        throw CDBException("The connection to the database was lost while a change was being saved, so the change "
                           "may or may not have been saved.\n" + e.m_strError,
                           e.m_strSqlState, e.m_nRetCode);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Statements

long CDatabase::ExecuteSQL(const std::string& strSQL, const std::vector<CDBValue>& params)
{
    try {
        COdbcStatement stmt(m_pConnection->hdbc());
        stmt.Execute(m_pConnection->TranslateBrackets(strSQL), params);
        return stmt.GetRowCount();
    } catch (const CDBException& e) {
        if (e.IsConnectionLost())
            SetBroken();
        throw;
    }
}

CDBValue CDatabase::QueryLong(const std::string& strSQL, const std::vector<CDBValue>& params)
{
    try {
        COdbcStatement stmt(m_pConnection->hdbc());
        stmt.Execute(m_pConnection->TranslateBrackets(strSQL), params);
        if (!stmt.Fetch())
            return CDBValue{true, true, 0, {}};
        return stmt.GetLong(1);
    } catch (const CDBException& e) {
        if (e.IsConnectionLost())
            SetBroken();
        throw;
    }
}

void CDatabase::LockTable(const std::string& strTable)
{
    const std::string strSQL = m_pConnection->Dialect().LockTableSQL(m_pConnection->TranslateBrackets(strTable));
    if (!strSQL.empty())
        ExecuteSQL(strSQL);
}

// ---------------------------------------------------------------------------
// The pool

void CDatabase::ResetConnectionPool()
{
    std::map<std::string, ConnectionList> doomed;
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

void CDatabase::SetIdleCheckAfter(std::chrono::milliseconds interval)
{
    Pool& pool = ThePool();
    std::lock_guard lock(pool.mutex);
    pool.idleCheckAfter = interval;
}
