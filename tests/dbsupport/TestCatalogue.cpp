// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestCatalogue.h"

#include <sql.h>
#include <odbcinst.h>
#include <sqlext.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "Database.h"

#ifndef MIDI_SOURCE_DIR
#error "MIDI_SOURCE_DIR must name the source tree"
#endif

namespace fs = std::filesystem;

namespace midi::test {

namespace {

// An unset variable and an empty one look alike to the callers, so one empty() test covers both; a
// std::string must not be built from the null that getenv returns.
std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

// Walks the records from 1 until SQLGetDiagRec stops succeeding, one "state: message" line each.
// Call it before the handle is freed or used again, because the next ODBC call on the handle
// replaces its records.
std::string Diagnostics(SQLSMALLINT type, SQLHANDLE h)
{
    std::string text;
    SQLCHAR state[6];
    SQLCHAR msg[1024];
    SQLINTEGER native;
    SQLSMALLINT len;
    for (SQLSMALLINT i = 1; SQL_SUCCEEDED(SQLGetDiagRec(type, h, i, state, &native, msg, sizeof msg, &len)); ++i)
        text += std::string(reinterpret_cast<char*>(state)) + ": " + reinterpret_cast<char*>(msg) + "\n";
    return text;
}

// SQL_NO_DATA passes as success: under ODBC 3 an UPDATE or DELETE that touches no row returns it.
void Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE h, const std::string& what)
{
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
        throw std::runtime_error(what + " failed: " + Diagnostics(type, h));
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Statements of a script: split at ";" outside quotes, "--" comments dropped.
std::vector<std::string> SplitStatements(const std::string& script)
{
    // For "INSERT INTO t VALUES('a;b'); -- x" the quoted semicolon stays in the text, the second
    // one ends the statement, and the blank rest is dropped below. A doubled quote as in 'it''s'
    // closes and reopens at once, so it needs no case of its own. Dollar quotes and block comments
    // are not recognised, so scripts must keep semicolons out of them.
    std::vector<std::string> out;
    std::string cur;
    char quote = 0;
    for (size_t i = 0; i < script.size(); ++i) {
        char c = script[i];
        if (quote) {
            cur += c;
            if (c == quote)
                quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
            cur += c;
        } else if (c == '-' && i + 1 < script.size() && script[i + 1] == '-') {
            while (i < script.size() && script[i] != '\n')
                ++i;
            // The line break stands in for the comment, so that the words before and after it do
            // not run together.
            cur += '\n';
        } else if (c == ';') {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last statement needs no closing semicolon; if nothing follows the last one, this adds a
    // blank entry that the filter removes.
    out.push_back(cur);
    std::vector<std::string> statements;
    for (auto& s : out)
        if (s.find_first_not_of(" \t\r\n") != std::string::npos)
            statements.push_back(s);
    return statements;
}

// Tells the fixtures of one process apart in folder and database names; the process id next to it
// tells processes apart.
std::atomic<int> g_nCounter{0};

// The back end of the first catalogue of the process: unixODBC resolves a
// data source's driver once per process.
std::optional<Backend> g_firstBackend;

// The ini files of the process: unixODBC settles their paths at its first use,
// so they stay in one folder for the life of the process (removed at exit);
// each fixture rewrites the user file.
const fs::path& OdbcFolder()
{
    // The lambda runs once, on the first call. That call has to come before any ODBC use in the
    // process, since the environment variables set here are what lead unixODBC to these files.
    static const fs::path folder = [] {
        fs::path f = fs::temp_directory_path() / ("midi-odbc-" + std::to_string(::getpid()));
        fs::create_directories(f);
        // The machine's drivers, without the communication log Debian turns on
        // for the PostgreSQL driver (a file in /tmp for every test process).
        std::string drivers = ReadFile("/etc/odbcinst.ini");
        // Both texts are 9 characters long, so the replacement shifts nothing; the search resumes
        // at the same place and moves on because "CommLog=0" no longer matches.
        for (std::size_t n = 0; (n = drivers.find("CommLog=1", n)) != std::string::npos;)
            drivers.replace(n, 9, "CommLog=0");
        std::ofstream(f / "odbcinst.ini") << drivers;
        std::ofstream(f / "odbc.ini").flush();  // no system data sources
        std::ofstream(f / "user.ini").flush();
        setenv("ODBCSYSINI", f.c_str(), 1);
        setenv("ODBCINI", (f / "user.ini").c_str(), 1);
        // atexit takes a plain function, so the lambda can capture nothing and builds the path
        // again from the process id.
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(fs::temp_directory_path() / ("midi-odbc-" + std::to_string(::getpid())), ec);
        });
        return f;
    }();
    return folder;
}

}  // namespace

// A plain ODBC connection of the fixture's own, beside the record-set layer.
struct TestCatalogue::Connection {
    SQLHENV env = SQL_NULL_HANDLE;
    SQLHDBC dbc = SQL_NULL_HANDLE;

    explicit Connection(const std::string& strConnect)
    {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
        // The version has to be set before a connection handle can be allocated from the
        // environment.
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
        SQLRETURN rc = SQLDriverConnect(dbc, nullptr, (SQLCHAR*)strConnect.c_str(), SQL_NTS, nullptr, 0, nullptr,
                                        SQL_DRIVER_NOPROMPT);
        if (!SQL_SUCCEEDED(rc)) {
            // The message is read before the handles go. They are freed here because a constructor
            // that throws never gets its destructor run.
            std::string text = Diagnostics(SQL_HANDLE_DBC, dbc);
            SQLFreeHandle(SQL_HANDLE_DBC, dbc);
            SQLFreeHandle(SQL_HANDLE_ENV, env);
            throw std::runtime_error("cannot connect with " + strConnect + ": " + text);
        }
    }
    ~Connection()
    {
        SQLDisconnect(dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
    }

    // Runs one statement and returns all its rows as text. A statement without a result set has 0
    // columns, so nothing is fetched and the result is empty.
    std::vector<SqlRow> Run(const std::string& sql)
    {
        SQLHSTMT stmt = SQL_NULL_HANDLE;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
        std::vector<SqlRow> rows;
        try {
            Check(SQLExecDirect(stmt, (SQLCHAR*)sql.c_str(), SQL_NTS), SQL_HANDLE_STMT, stmt, sql);
            SQLSMALLINT cols = 0;
            SQLNumResultCols(stmt, &cols);
            while (cols > 0 && SQL_SUCCEEDED(SQLFetch(stmt))) {
                SqlRow row;
                for (SQLUSMALLINT c = 1; c <= cols; ++c) {
                    std::string value;
                    char buf[4096];
                    SQLLEN ind = 0;
                    bool isNull = false;
                    // Long values arrive in pieces. With 5000 characters the first call reports
                    // 5000 and fills the buffer, giving 4095; the second reports the remaining 905
                    // and ends the loop.
                    for (;;) {
                        SQLRETURN rc = SQLGetData(stmt, c, SQL_C_CHAR, buf, sizeof buf, &ind);
                        if (rc == SQL_NO_DATA)
                            break;
                        Check(rc, SQL_HANDLE_STMT, stmt, "SQLGetData");
                        if (ind == SQL_NULL_DATA) {
                            isNull = true;
                            break;
                        }
                        // SQL_SUCCESS_WITH_INFO can also be a mere warning, so the length must
                        // confirm the cut. It leaves out the terminating null, so a value of
                        // exactly 4096 already does not fit.
                        bool more = rc == SQL_SUCCESS_WITH_INFO &&
                                    (ind == SQL_NO_TOTAL || ind >= static_cast<SQLLEN>(sizeof buf));
                        value.append(buf, more ? sizeof buf - 1 : static_cast<size_t>(ind));
                        if (!more)
                            break;
                    }
                    row.push_back(isNull ? SqlValue() : SqlValue(value));
                }
                rows.push_back(std::move(row));
            }
        } catch (...) {
            SQLFreeHandle(SQL_HANDLE_STMT, stmt);
            throw;
        }
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        return rows;
    }
};

const char* BackendName(Backend backend)
{
    return backend == Backend::SQLite ? "SQLite" : "PostgreSQL";
}

// The name becomes part of the test's name, where GoogleTest takes only letters, digits and
// underscores, and the --gtest_filter hint in SetUp relies on it.
std::string BackendParamName(const ::testing::TestParamInfo<Backend>& info)
{
    return BackendName(info.param);
}

// Looks only at the environment and does not try to reach a server. The port is not required, as
// it falls back to 5432; pReason may be null.
bool PostgresAvailable(std::string* pReason)
{
    if (Env("MIDI_TEST_PG_SOCKET_DIR").empty() || Env("MIDI_TEST_PG_DATABASE").empty()) {
        if (pReason)
            *pReason = "no PostgreSQL test server (run the tests through scripts/with-postgres)";
        return false;
    }
    return true;
}

TestCatalogue::TestCatalogue(Backend backend, Schema schema) : m_backend(backend)
{
    // Set before anything below can throw, and never changed afterwards, so the first fixture
    // decides for the whole process.
    if (!g_firstBackend)
        g_firstBackend = backend;
    const int n = g_nCounter++;
    m_folder = fs::temp_directory_path() /
               ("midi-db-" + std::to_string(::getpid()) + "-" + std::to_string(n));
    // A process id can come round again, so a folder of the same name may be left from an earlier
    // run.
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
    // A process that ends by exit() (a death test's child) leaves no folder behind.
    static std::vector<fs::path> s_folders;
    // The list never shrinks, so the handler is registered just once. It is registered after the
    // list is constructed and therefore runs before the list is destroyed.
    if (s_folders.empty())
        std::atexit([] {
            std::error_code ec;
            for (const fs::path& f : s_folders)
                fs::remove_all(f, ec);
        });
    s_folders.push_back(m_folder);

    if (backend == Backend::SQLite) {
        const fs::path file = m_folder / "catalogue.db";
        m_strDsnBody = "Driver=SQLite3\nDatabase=" + file.string() + "\nTimeout=10000\n";
        m_strDirect = "Driver=SQLite3;Database=" + file.string() + ";Timeout=10000";
    } else {
        std::string reason;
        if (!PostgresAvailable(&reason))
            throw std::runtime_error(reason);
        // Lower case matters: the name goes unquoted into CREATE DATABASE, which PostgreSQL folds
        // to lower case, while the connection string has to match it exactly.
        m_strPgDatabase = "midi_t_" + std::to_string(::getpid()) + "_" + std::to_string(n);
        const std::string server = "Servername=" + Env("MIDI_TEST_PG_SOCKET_DIR") +
                                   "\nPort=" + (Env("MIDI_TEST_PG_PORT").empty() ? "5432" : Env("MIDI_TEST_PG_PORT")) +
                                   "\nUsername=" + Env("MIDI_TEST_PG_USER") + "\n";
        m_strDsnBody = "Driver=PostgreSQL Unicode\n" + server + "Database=" + m_strPgDatabase + "\n";
        std::string direct = server;
        for (char& c : direct)
            if (c == '\n')
                c = ';';
        // "Database=" has to stay the last entry, because the administrative connection strings
        // are made by cutting at its last occurrence and adding another name.
        m_strDirect = "Driver={PostgreSQL Unicode};" + direct + "Database=" + m_strPgDatabase;
    }
    OdbcFolder();  // points unixODBC at the fixture's files
    WriteOdbcIni(true);
    CDatabase::ResetConnectionPool();

    if (backend == Backend::PostgreSQL) {
        std::string admin = m_strDirect.substr(0, m_strDirect.rfind("Database=")) +
                            "Database=" + Env("MIDI_TEST_PG_DATABASE");
        // The new database cannot be connected to yet, so a short-lived connection to the
        // administrative one creates it. template0 is the template that allows an encoding other
        // than its own.
        Connection(admin).Run("CREATE DATABASE " + m_strPgDatabase + " ENCODING 'UTF8' TEMPLATE template0");
    }
    m_pConnection = std::make_unique<Connection>(m_strDirect);
    if (schema != Schema::None) {
        const char* script = backend == Backend::SQLite ? "sqlite.sql" : "postgresql.sql";
        const fs::path folder = schema == Schema::Current ? fs::path(MIDI_SOURCE_DIR) / "res" / "sql"
                                                          : fs::path(MIDI_SOURCE_DIR) / "tests" / "dbsupport" / "legacy";
        Exec(ReadFile(folder / script));
    }
}

TestCatalogue::~TestCatalogue()
{
    // Pooled connections and the fixture's own are closed before the database is dropped; FORCE
    // ends sessions that remain. Errors are swallowed because a destructor must not throw.
    CDatabase::ResetConnectionPool();
    m_pConnection.reset();
    if (m_backend == Backend::PostgreSQL) {
        try {
            std::string admin = m_strDirect.substr(0, m_strDirect.rfind("Database=")) +
                                "Database=" + Env("MIDI_TEST_PG_DATABASE");
            Connection(admin).Run("DROP DATABASE IF EXISTS " + m_strPgDatabase + " WITH (FORCE)");
        } catch (const std::exception&) {
            // The server may be down after a failed server test; its folder goes anyway.
        }
    }
    std::error_code ec;
    fs::remove_all(m_folder, ec);
}

void TestCatalogue::WriteOdbcIni(bool bWithSource)
{
    {
        // The inner block closes the file, and so writes it out, before the cache is emptied.
        // Without the source the file stays empty and `midi` has no entry in it.
        std::ofstream out(OdbcFolder() / "user.ini", std::ios::trunc);
        if (bWithSource)
            out << "[midi]\n" << m_strDsnBody;
    }
    // The driver manager keeps what it read from ini files for a while; any
    // write through the installer API empties that cache.
    SQLWritePrivateProfileString("cache", "flush", std::to_string(++m_nIniVersion).c_str(),
                                 (OdbcFolder() / "flush.ini").c_str());
}

// Stops at the first statement that throws. Those before it stay in effect, since ODBC connections
// commit each statement by default, unless the script opens a transaction itself.
void TestCatalogue::Exec(const std::string& strSQL)
{
    for (const std::string& statement : SplitStatements(strSQL))
        Query(statement);
}

// Connects again by itself after Disconnect, or after a Reconnect that failed.
std::vector<SqlRow> TestCatalogue::Query(const std::string& strSQL)
{
    if (!m_pConnection)
        m_pConnection = std::make_unique<Connection>(m_strDirect);
    return m_pConnection->Run(strSQL);
}

// No row gives an empty string, whereas a NULL in the first column comes back as a default
// SqlValue.
SqlValue TestCatalogue::Scalar(const std::string& strSQL)
{
    auto rows = Query(strSQL);
    if (rows.empty() || rows[0].empty())
        return std::string();
    return rows[0][0];
}

void TestCatalogue::Reconnect()
{
    m_pConnection.reset();
    m_pConnection = std::make_unique<Connection>(m_strDirect);
}

void TestCatalogue::Disconnect()
{
    m_pConnection.reset();
}

// Query still works afterwards, because the fixture's own connection names the driver directly and
// does not go through the data source.
void TestCatalogue::RemoveDataSource()
{
    CDatabase::ResetConnectionPool();
    WriteOdbcIni(false);
}

void TestCatalogue::RestoreDataSource()
{
    WriteOdbcIni(true);
}

namespace {

// PostgreSQL refuses to run as root, so root hands the command to another user. The parts are
// joined unquoted for the shell, so the paths must not contain spaces.
void PgCtl(const std::string& args)
{
    std::string cmd = Env("MIDI_TEST_PG_BIN") + "/pg_ctl -D " + Env("MIDI_TEST_PG_DATA") + " " + args;
    if (::geteuid() == 0)
        cmd = "runuser -u " + Env("MIDI_TEST_PG_OSUSER") + " -- " + cmd;
    if (std::system((cmd + " >/dev/null 2>&1").c_str()) != 0)
        throw std::runtime_error("failed: " + cmd);
}

}  // namespace

// Fast mode cuts off open sessions, the fixture's own included. Query does not notice a dead
// connection, so call Reconnect once the server is up again.
void TestCatalogue::StopServer()
{
    PgCtl("-m fast -w stop");
}

void TestCatalogue::StartServer()
{
    const std::string dir = Env("MIDI_TEST_PG_SOCKET_DIR");
    const std::string port = Env("MIDI_TEST_PG_PORT").empty() ? "5432" : Env("MIDI_TEST_PG_PORT");
    // The empty listen_addresses leaves only the Unix socket in dir. -w waits until the server
    // accepts connections, so callers can connect as soon as this returns.
    PgCtl("-l " + dir + "/server.log -w -o \"-c listen_addresses='' -k " + dir + " -p " + port +
          " -c fsync=off -c max_connections=200\" start");
}

// GTEST_SKIP returns from here and the test body does not run, but TearDown still does and then
// finds m_pDb empty. A skipped case constructs no catalogue, so it does not settle the process's
// back end.
void CatalogueTest::SetUp()
{
    std::string reason;
    if (GetParam() == Backend::PostgreSQL && !PostgresAvailable(&reason))
        GTEST_SKIP() << reason;
    if (g_firstBackend && *g_firstBackend != GetParam())
        GTEST_SKIP() << "the driver manager keeps the driver it first found for `midi` ("
                     << BackendName(*g_firstBackend) << ") for the whole process; run the "
                     << BackendName(GetParam()) << " cases in a process of their own "
                     << "(ctest runs every case alone, or use --gtest_filter=*" << BackendName(GetParam()) << ")";
    m_pDb = std::make_unique<TestCatalogue>(GetParam(), GetSchema());
}

void CatalogueTest::TearDown()
{
    m_pDb.reset();
}

}  // namespace midi::test
