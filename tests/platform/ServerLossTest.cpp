// A PostgreSQL server that stops under an open connection: the failure is an
// exception, and the next open after the server is back works. This stops the
// whole test server, so ctest runs it alone.

#include <gtest/gtest.h>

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

TEST(ServerLoss, ExceptionWhileDownAndRecoveryAfterRestart)
{
    std::string reason;
    if (!midi::test::PostgresAvailable(&reason))
        GTEST_SKIP() << reason;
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

}  // namespace
