// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// A PostgreSQL server that stops under an open connection: the failure is an
// exception, and the next open after the server is back works; a write after
// a restart goes through once, on a fresh connection; a connection lost while
// a change is committed is reported, never repeated. This stops the whole test
// server, so ctest runs it alone.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "Database.h"
#include "Recordset.h"
#include "TestCatalogue.h"

using midi::test::Backend;
using midi::test::TestCatalogue;

namespace {

class GenreRows : public CRecordset {
public:
    GenreRows() { m_nFields = 2; }
    long m_GenreID = 0;
    std::string m_Genre;
    std::string GetDefaultSQL() override { return "Genre"; }
    void DoFieldExchange(CFieldExchange* pFX) override
    {
        pFX->SetFieldType(CFieldExchange::outputColumn);
        RFX_Long(pFX, "[GenreID]", m_GenreID);
        RFX_Text(pFX, "[Genre]", m_Genre);
    }
};

class ServerLoss : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string reason;
        if (!midi::test::PostgresAvailable(&reason))
            GTEST_SKIP() << reason;
    }
    static void Restart()
    {
        TestCatalogue::StopServer();
        TestCatalogue::StartServer();
    }
};

TEST_F(ServerLoss, ExceptionWhileDownAndRecoveryAfterRestart)
{
    TestCatalogue db(Backend::PostgreSQL);
    db.Exec("INSERT INTO Genre (GenreID, Genre) VALUES (1, 'Jazz')");

    GenreRows open;  // holds its connection across the stop
    open.Open();
    { GenreRows pooled; pooled.Open(); }  // leaves an idle connection in the pool

    TestCatalogue::StopServer();
    open.Edit();
    open.m_Genre = "Blues";
    EXPECT_THROW(open.Update(), CDBException);
    EXPECT_THROW(open.Requery(), CDBException);
    {
        GenreRows other;
        EXPECT_THROW(other.Open(), CDBException);
        EXPECT_FALSE(other.IsOpen());
    }
    TestCatalogue::StartServer();

    db.Reconnect();
    // The same object and a new one both work again.
    open.Close();
    open.Open();
    EXPECT_EQ(open.m_Genre, "Jazz");
    GenreRows fresh;
    fresh.Open();
    EXPECT_EQ(fresh.m_Genre, "Jazz");
    fresh.Edit();
    fresh.m_Genre = "Blues";
    fresh.Update();
    EXPECT_EQ(db.Scalar("SELECT Genre FROM Genre WHERE GenreID = 1"), "Blues");
}

// A set read before the server restarted: its write fails on the dead
// connection before anything is written, so it runs again, once, on a fresh
// connection (not on the pool's idle ones, dead as well).
TEST_F(ServerLoss, WriteAfterARestartGoesThroughOnceOnAFreshConnection)
{
    TestCatalogue db(Backend::PostgreSQL);
    struct Case {
        const char* name;
        std::function<void(GenreRows&)> write;
        const char* expected;  // the rows afterwards
    };
    const Case cases[] = {
        {"update",
         [](GenreRows& set) {
             set.Edit();
             set.m_Genre = "Blues";
             set.Update();
         },
         "1 Blues;"},
        {"insert",
         [](GenreRows& set) {
             set.AddNew();
             set.m_GenreID = 2;
             set.m_Genre = "Folk";
             set.Update();
         },
         "1 Jazz;2 Folk;"},
        {"delete", [](GenreRows& set) { set.Delete(); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db.Exec("DELETE FROM Genre; INSERT INTO Genre (GenreID, Genre) VALUES (1, 'Jazz')");
        GenreRows set;
        set.Open();
        { GenreRows pooled; pooled.Open(); }  // an idle connection in the pool
        Restart();
        const long nConnects = CDatabase::GetPhysicalConnectCount();
        EXPECT_NO_THROW(c.write(set));
        EXPECT_EQ(CDatabase::GetPhysicalConnectCount(), nConnects + 1);
        db.Reconnect();
        std::string rows;
        for (const auto& row : db.Query("SELECT GenreID, Genre FROM Genre ORDER BY GenreID"))
            rows += *row[0] + " " + *row[1] + ";";
        EXPECT_EQ(rows, c.expected);
    }
}

// The server ends the connection while it commits (a deferred trigger that
// ends its own session): whether the change was saved cannot be known, so it
// is reported as such and not written again.
TEST_F(ServerLoss, ConnectionLostAtTheCommitIsReportedNotRepeated)
{
    TestCatalogue db(Backend::PostgreSQL);
    db.Exec("INSERT INTO Genre (GenreID, Genre) VALUES (1, 'Jazz');"
            "CREATE SEQUENCE Commits");
    db.Query("CREATE FUNCTION EndSession() RETURNS trigger LANGUAGE plpgsql AS "
             "'BEGIN PERFORM nextval(''Commits''); PERFORM pg_terminate_backend(pg_backend_pid()); RETURN NULL; END'");
    db.Query("CREATE CONSTRAINT TRIGGER EndAtCommit AFTER UPDATE ON Genre DEFERRABLE INITIALLY DEFERRED "
             "FOR EACH ROW EXECUTE FUNCTION EndSession()");
    GenreRows set;
    set.Open();
    set.Edit();
    set.m_Genre = "Blues";
    try {
        set.Update();
        ADD_FAILURE() << "the update reported no failure";
    } catch (const CDBException& e) {
        EXPECT_NE(e.m_strError.find("may or may not have been saved"), std::string::npos) << e.m_strError;
    }
    EXPECT_EQ(db.Scalar("SELECT last_value FROM Commits"), "1");  // tried once
    EXPECT_EQ(db.Scalar("SELECT Genre FROM Genre"), "Jazz");
}

// A set whose connection died with a restart reads its rows one by one on a
// fresh connection, each once.
TEST_F(ServerLoss, ReadEachAfterARestartReadsEveryRowOnceOnAFreshConnection)
{
    TestCatalogue db(Backend::PostgreSQL);
    db.Exec("INSERT INTO Genre (GenreID, Genre) VALUES (1, 'Jazz'), (2, 'Blues')");
    GenreRows set;
    set.Open(); // holds its connection across the restart
    set.Close();
    Restart();
    db.Reconnect();
    std::vector<std::string> genres;
    set.ReadEach([&] {
        genres.push_back(set.m_Genre);
        return true;
    });
    EXPECT_EQ(genres, (std::vector<std::string>{"Jazz", "Blues"}));
}

// A pooled connection idle for longer than the check interval is tried with a
// round trip before it is handed out; a dead one is dropped.
TEST_F(ServerLoss, IdlePooledConnectionIsCheckedBeforeItIsHandedOut)
{
    TestCatalogue db(Backend::PostgreSQL);
    using std::chrono::milliseconds;
    { GenreRows pooled; pooled.Open(); }
    CDatabase::SetIdleCheckAfter(milliseconds(0));
    Restart();
    CDatabase dead;
    dead.OpenEx("DSN=midi");
    EXPECT_FALSE(dead.IsReused());
    dead.Close();
    CDatabase alive;
    alive.OpenEx("DSN=midi");
    EXPECT_TRUE(alive.IsReused());
    CDatabase::SetIdleCheckAfter(milliseconds(2000));
}

}  // namespace
