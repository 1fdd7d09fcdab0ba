#pragma once
// A connection to an ODBC data source, taken from (and given back to) a small
// process-wide pool keyed by connect string, so that short-lived record sets
// do not open a physical connection each.

#include <memory>
#include <string>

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

    // Marks the connection as broken so that it is not pooled again.
    void SetBroken();
    // True when the open connection came from the pool rather than a new connect.
    bool IsReused() const { return m_bReused; }

    // Closes every idle pooled connection (tests that switch data sources).
    static void ResetConnectionPool();
    // Physical connections made by this process so far (for tests and benchmarks).
    static long GetPhysicalConnectCount();

private:
    std::string m_strConnect;
    std::unique_ptr<COdbcConnection> m_pConnection;
    bool m_bReused = false;
};
