// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A connection to an ODBC data source, taken from (and given back to) a small
// process-wide pool keyed by connect string, so that short-lived record sets
// do not open a physical connection each.
//
// Lost connections: a pooled connection that has been idle for a while is
// checked with a round trip before it is handed out, and one that failed is
// never pooled again, nor are the idle ones to the same data source. Work
// that fails because the connection was lost is run once more on a fresh
// connection where that cannot repeat a change: a query, or a transaction
// that had not reached its commit.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DBValue.h"

class COdbcConnection;

class CDatabase {
public:
    CDatabase();
    ~CDatabase();  // gives the connection back to the pool
    CDatabase(const CDatabase&) = delete;
    CDatabase& operator=(const CDatabase&) = delete;

    // Connects with an ODBC connect string; a leading "ODBC;" is dropped.
    // Throws CDBException.
    void OpenEx(const std::string& strConnect);
    bool IsOpen() const;
    // Gives the connection back to the pool (dropped if it has failed).
    void Close();
    const std::string& GetConnect() const { return m_strConnect; }

    // The physical connection (valid while open).
    COdbcConnection* GetConnection() const { return m_pConnection.get(); }

    // Marks the connection as lost: neither it nor the pool's idle
    // connections to the same data source are used again.
    void SetBroken();
    // True when the open connection came from the pool rather than a new connect.
    bool IsReused() const { return m_bReused; }

    // Transactions: the connection leaves autocommit from BeginTrans until
    // CommitTrans or Rollback. Throw CDBException.
    void BeginTrans();
    void CommitTrans();
    void Rollback();
    bool IsInTransaction() const { return m_bInTransaction; }

    // Runs work, which uses this connection. When it fails because the
    // connection was lost, outside a transaction, connects afresh and runs it
    // once more.
    void RunReconnecting(const std::function<void()>& work);
    // Runs work as one transaction: committed when work returns true, rolled
    // back when it returns false or throws. When the connection turns out to
    // be lost before the commit, nothing was written: work runs once more on a
    // fresh connection. A lost connection at the commit itself is never
    // repeated: it throws a CDBException saying that the change may or may
    // not have been saved. When another program holds the database past the
    // driver's own wait (CDBException::IsBusy), work is rolled back and runs
    // again after a pause of a random length, at most kBusyAttempts times in
    // all. Returns whether the transaction was committed.
    static constexpr int kBusyAttempts = 4;
    bool RunTransaction(const std::function<bool()>& work);

    // Executes one statement (square-bracketed names translated as in the
    // record sets) with params bound to its markers; gives the rows it touched.
    long ExecuteSQL(const std::string& strSQL, const std::vector<CDBValue>& params = {});
    // The first column of the first row of a query, as a long; NULL when the
    // query gives no row or NULL.
    CDBValue QueryLong(const std::string& strSQL, const std::vector<CDBValue>& params = {});
    // Keeps other writers off a table (square-bracketed name) until the
    // transaction ends, on engines that need a statement for that; on SQLite
    // the transaction's first write holds the whole database anyway.
    void LockTable(const std::string& strTable);

    // Closes every idle pooled connection (tests that switch data sources).
    static void ResetConnectionPool();
    // Physical connections made by this process so far (for tests and benchmarks).
    static long GetPhysicalConnectCount();
    // How long a pooled connection may have been idle before it is checked
    // with a round trip when it is handed out (tests set 0).
    static void SetIdleCheckAfter(std::chrono::milliseconds interval);

private:
    void Reconnect();
    void EndTransaction(short nCompletion);
    void RollbackQuietly();

    std::string m_strConnect;
    std::unique_ptr<COdbcConnection> m_pConnection;
    bool m_bReused = false;
    bool m_bInTransaction = false;
};
