// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A catalogue database for tests: a temporary folder with its own odbc.ini
// and odbcinst.ini holding the data source `midi`, on SQLite (a file in the
// folder) or on PostgreSQL (a fresh database on the server that
// scripts/with-postgres starts), with the schema from res/sql/ in place.
//
// The fixture points unixODBC (ODBCSYSINI, ODBCINI) at ini files of its own
// in a folder of the process before it makes its first ODBC call: the
// machine's drivers, no system data source, and a user data source `midi` that
// each fixture rewrites. It empties the record-set connection pool when it is
// made and destroyed, so each test starts on its own empty catalogue. Child
// processes that a test starts inherit ODBCSYSINI and ODBCINI, so `midi` is
// the same catalogue for them.
//
// Usage (SQLite, e.g. in a window test):
//
//     #include "TestCatalogue.h"
//     TEST(MyView, ListsTunes) {
//         midi::test::TestCatalogue db;                       // SQLite
//         db.Exec("INSERT INTO Tune (TuneID, TuneTitle) VALUES (1, 'Air')");
//         CTuneSet set;                                      // DSN=midi is db
//         set.Open();
//         EXPECT_EQ(set.m_TuneTitle, "Air");
//         EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM Tune"), "1");
//     }
//
// and link the test with midi_test_db. Both back ends, for record-set tests:
//
//     class MyTest : public midi::test::CatalogueTest {};    // GetParam(): Backend
//     TEST_P(MyTest, Works) { db().Exec(...); ... }
//     MIDI_INSTANTIATE_BACKENDS(MyTest);
//
// PostgreSQL cases are skipped (with the reason) when the environment of
// scripts/with-postgres is absent. unixODBC resolves the driver of `midi` once
// per process, so a process runs the cases of one back end: ctest runs each
// case in a process of its own; a whole-binary run skips the cases of the
// other back end with that reason (use --gtest_filter=*PostgreSQL* for them). SQL given to Exec/Query may write table and
// column names unquoted in any case: both back ends fold them alike. Only one
// TestCatalogue may exist at a time in a process (the ODBC environment
// variables are process-wide).

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace midi::test {

enum class Backend { SQLite, PostgreSQL };

// The tables a fresh catalogue gets: those of res/sql/ (Current), those of the
// scripts of earlier versions (Legacy: no keys, texts of any length, as in
// catalogues people already have; tests/dbsupport/legacy/), or none.
enum class Schema { Current, Legacy, None };

const char* BackendName(Backend backend);

// Whether scripts/with-postgres has set up a server; if not, *pReason says why.
bool PostgresAvailable(std::string* pReason = nullptr);

using SqlValue = std::optional<std::string>;  // nullopt for NULL
using SqlRow = std::vector<SqlValue>;

class TestCatalogue {
public:
    // Creates the folder, the data source `midi` and the tables of schema.
    explicit TestCatalogue(Backend backend = Backend::SQLite, Schema schema = Schema::Current);
    ~TestCatalogue();  // drops the database, removes the folder, empties the pool
    TestCatalogue(const TestCatalogue&) = delete;
    TestCatalogue& operator=(const TestCatalogue&) = delete;

    Backend GetBackend() const { return m_backend; }
    const std::filesystem::path& Folder() const { return m_folder; }

    // Runs SQL statements (separated by ";" at line ends) directly on the
    // database, outside the record-set layer. Throws std::runtime_error.
    void Exec(const std::string& strSQL);
    // Rows of a query, every value as text (nullopt for NULL).
    std::vector<SqlRow> Query(const std::string& strSQL);
    // The first column of the first row ("" when there is no row, nullopt for NULL).
    SqlValue Scalar(const std::string& strSQL);

    // Takes the data source `midi` away (the odbc.ini then names no source)
    // and puts it back. The driver manager remembers a data source once a
    // process has connected to it: take it away before the first record set
    // of the process opens (each ctest case runs in a process of its own; in
    // a whole-binary run use a "threadsafe" death test for a fresh process).
    void RemoveDataSource();
    void RestoreDataSource();

    // PostgreSQL only: stops and starts the test server (the whole server, so
    // a test that uses these must not run beside other PostgreSQL tests).
    static void StopServer();
    static void StartServer();
    // Makes the fixture's own connection afresh (after StartServer).
    void Reconnect();
    // Closes the fixture's own connection, so that it holds nothing of the
    // database open (an SQLite catalogue's -wal and -shm files go with the
    // last connection); the next Exec or Query connects again.
    void Disconnect();

    // The connect string that reaches the database without the DSN.
    const std::string& DirectConnect() const { return m_strDirect; }

private:
    void WriteOdbcIni(bool bWithSource);

    Backend m_backend;
    std::filesystem::path m_folder;
    std::string m_strDsnBody;  // the lines of [midi] after the header
    std::string m_strDirect;
    std::string m_strPgDatabase;
    int m_nIniVersion = 0;
    struct Connection;
    std::unique_ptr<Connection> m_pConnection;
};

// A GoogleTest fixture over both back ends: each case gets a fresh catalogue.
class CatalogueTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override;
    void TearDown() override;
    TestCatalogue& db() { return *m_pDb; }
    // The tables each case starts with.
    virtual Schema GetSchema() const { return Schema::Current; }

private:
    std::unique_ptr<TestCatalogue> m_pDb;
};

std::string BackendParamName(const ::testing::TestParamInfo<Backend>& info);

}  // namespace midi::test

#define MIDI_INSTANTIATE_BACKENDS(Fixture)                                                             \
    INSTANTIATE_TEST_SUITE_P(Db, Fixture,                                                              \
                             ::testing::Values(::midi::test::Backend::SQLite,                          \
                                               ::midi::test::Backend::PostgreSQL),                     \
                             ::midi::test::BackendParamName)
