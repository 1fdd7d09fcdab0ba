// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "CatalogueSetup.h"

#include <fcntl.h>
#include <odbcinst.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "DBException.h"
#include "Database.h"
#include "OdbcConnection.h"
#include "SQLiteAccess.h"

namespace {

namespace fs = std::filesystem;

// DriverRegistered looks this name up and AppendDataSource writes it after Driver=, so the section
// names the driver that was checked. The error text in EnsureCatalogue spells the name out
// separately and has to follow a change here.
const char* const kSQLiteDriver = "SQLite3";

// Works byte by byte, which suits the section names and SQL keywords compared here. Letters that
// UTF-8 stores in several bytes are not folded in the C locale.
std::string Lower(std::string s)
{
    // The lambda takes an unsigned char because tolower is undefined for negative values, which a
    // plain char above 0x7F can have.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// A driver counts as registered when its section in odbcinst.ini has a "Driver" entry that is not
// empty. The library named there is not loaded, so a broken installation shows only on connecting.
bool DriverRegistered(const char* szDriver)
{
    std::vector<char> buffer(4096);
    const int n =
        SQLGetPrivateProfileString(szDriver, "Driver", "", buffer.data(), static_cast<int>(buffer.size()), "ODBCINST.INI");
    return n > 0;
}

// Where the driver manager reads the user's data sources: $ODBCINI, else
// .odbc.ini in the account's home folder (not $HOME, as unixODBC does).
fs::path UserOdbcIni()
{
    if (const char* szIni = std::getenv("ODBCINI"); szIni && *szIni)
        return szIni;
    // getpwuid gives null for a user id without an account entry; HOME is used then.
    const passwd* pw = getpwuid(getuid());
    const char* szHome = pw && pw->pw_dir ? pw->pw_dir : std::getenv("HOME");
    return fs::path(szHome ? szHome : "~") / ".odbc.ini";
}

// HOME comes before the account's home folder here, the reverse of UserOdbcIni. With HOME changed,
// the catalogue therefore follows HOME while the odbc.ini entry stays with the account.
fs::path CatalogueFolder()
{
    if (const char* szData = std::getenv("XDG_DATA_HOME"); szData && *szData)
        return fs::path(szData) / "midi";
    const char* szHome = std::getenv("HOME");
    if (!szHome || !*szHome) {
        const passwd* pw = getpwuid(getuid());
        szHome = pw ? pw->pw_dir : nullptr;
    }
    if (!szHome)
        throw CCatalogueSetupError("The catalogue cannot be created: neither XDG_DATA_HOME nor HOME is set.");
    return fs::path(szHome) / ".local" / "share" / "midi";
}

// Follows symbolic links, so a link to an empty file counts as one. A path that stat cannot reach
// gives false, the same answer as a file with contents; callers take false to mean "do not
// replace". The S_ISREG test keeps out devices and the like, which can also report size 0.
bool IsEmptyRegularFile(const fs::path& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0;
}

[[noreturn]] void ThrowCannotWrite(const fs::path& path, int nErrno, const std::string& strHint)
{
    throw CCatalogueSetupError("The catalogue cannot be created: " + path.string() + " cannot be written (" +
                               std::strerror(nErrno) + "). " + strHint);
}

const char* const kFolderHint =
    "Make that folder writable, or set XDG_DATA_HOME to a folder you may write to.";

void CreateFolders(const fs::path& folder)
{
    // With an error_code the call does not throw filesystem_error for a failed folder, so the user
    // gets this module's message and hint. Folders that exist already are no error.
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec)
        ThrowCannotWrite(folder, ec.value(), kFolderHint);
}

// Writes a new SQLite catalogue with the schema beside db and moves it to db:
// when bNew, only where db does not exist yet; else only while db is still an
// empty file. Returns false when someone else got there first.
bool CreateSQLiteCatalogue(const fs::path& db, bool bNew)
{
    // The temporary file has to be in the same folder as db, since link() and rename() work only
    // within one file system. mkstemp fills in the six X's in place and makes the file readable
    // and writable by its owner only, a mode the finished catalogue keeps.
    std::string strTemp = (db.parent_path() / ".catalogue.db.XXXXXX").string();
    const int fd = ::mkstemp(strTemp.data());
    if (fd < 0)
        ThrowCannotWrite(db.parent_path(), errno, kFolderHint);
    ::close(fd);
    // Cleans up on each way out, exceptions included. After link() the temporary name is a second
    // name of the same file, so removing it leaves db intact; after rename() the name is gone and
    // unlink merely fails.
    struct CRemoveTemp {
        std::string strPath;
        ~CRemoveTemp()
        {
            // The suffixes are those of the side files SQLite may leave next to a database, in WAL
            // mode or with a rollback journal.
            for (const char* szSuffix : {"", "-wal", "-shm", "-journal"})
                ::unlink((strPath + szSuffix).c_str());
        }
    } removeTemp{strTemp};

    sqlite3* pDb = nullptr;
    // Without SQLITE_OPEN_CREATE SQLite opens just the file mkstemp made; 0 bytes are a valid
    // empty database to it.
    int rc = sqlite3_open_v2(strTemp.c_str(), &pDb, SQLITE_OPEN_READWRITE, nullptr);
    std::string strError;
    char* szError = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(pDb, CatalogueSchemaSQLite(), nullptr, nullptr, &szError);
    // The message is copied before sqlite3_free and sqlite3_close, which end the life of szError
    // and of the text sqlite3_errmsg points to.
    if (rc != SQLITE_OK)
        strError = szError ? szError : sqlite3_errmsg(pDb);
    sqlite3_free(szError);
    // The file may be moved only once SQLite has let go of it. An earlier error is kept, since it
    // is the cause.
    if (sqlite3_close(pDb) != SQLITE_OK && strError.empty())
        strError = "the new file could not be closed";
    if (!strError.empty())
        throw CCatalogueSetupError("The catalogue " + db.string() + " cannot be created: " + strError + ".");

    if (bNew) {
        // link() never replaces: a file made meanwhile by someone else stays.
        if (::link(strTemp.c_str(), db.c_str()) == 0)
            return true;
        if (errno != EEXIST)
            ThrowCannotWrite(db, errno, kFolderHint);
        // Reached when db appeared between the caller's look and link(). If that file has contents
        // it stays; if it has 0 bytes, the code goes on to the rename below.
        if (!IsEmptyRegularFile(db))
            return false;
    } else if (!IsEmptyRegularFile(db)) {
        return false;
    }
    // rename() puts the new file in place in one step: a program opening db gets either the empty
    // file or the complete catalogue.
    if (::rename(strTemp.c_str(), db.c_str()) != 0)
        ThrowCannotWrite(db, errno, kFolderHint);
    return true;
}

// Whether the file's text has a line "[name]" (letter case ignored).
bool IniHasSection(const fs::path& ini, const std::string& strName)
{
    // A file that is missing or cannot be opened yields no lines, so the answer is false.
    std::ifstream in(ini);
    std::string strLine;
    const std::string strWanted = "[" + Lower(strName) + "]";
    while (std::getline(in, strLine)) {
        const auto first = strLine.find_first_not_of(" \t\r");
        const auto last = strLine.find_last_not_of(" \t\r");
        // Blanks around the brackets do not count. For "  [Midi]\r", first is 2 and last is 7, so
        // the 6 characters "[Midi]" are compared as "[midi]". A blank line has first at npos and
        // is passed over.
        if (first != std::string::npos && Lower(strLine.substr(first, last - first + 1)) == strWanted)
            return true;
    }
    return false;
}

// Appends the data source's section; false when another program starting at
// the same moment has written it first (checked under a lock of the file).
bool AppendDataSource(const fs::path& ini, const std::string& strDsn, const fs::path& db)
{
    const char* const szHint = "Make it writable, or set ODBCINI to a file you may write to.";
    // A bare file name has an empty parent path, and there is no folder to make.
    if (!ini.parent_path().empty()) {
        std::error_code ec;
        fs::create_directories(ini.parent_path(), ec);
        if (ec)
            ThrowCannotWrite(ini.parent_path(), ec.value(), szHint);
    }
    // The file may hold passwords of other data sources: a new one is private.
    const int fd = ::open(ini.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        ThrowCannotWrite(ini, errno, szHint);
    ::flock(fd, LOCK_EX);
    // The lock belongs to fd and ends when fd is closed, so fd stays open from this check until
    // the section is written.
    if (IniHasSection(ini, strDsn)) {
        ::close(fd);
        return false;
    }
    std::string strText;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        char cLast = '\n';
        // fd is write-only, so the last byte is read through a second descriptor. A flock belongs
        // to the open file and not to the process, so closing fdRead does not release the lock.
        const int fdRead = ::open(ini.c_str(), O_RDONLY | O_CLOEXEC);
        if (fdRead >= 0) {
            if (::pread(fdRead, &cLast, 1, st.st_size - 1) != 1)
                cLast = '\n';
            ::close(fdRead);
        }
        // Leaves one blank line before the new section. After a final line break one more is
        // enough; after an unfinished line such as "Timeout=5" the first break ends that line and
        // the second makes the blank one. An empty file gets neither.
        strText = cLast == '\n' ? "\n" : "\n\n";
    }
    strText += "[" + strDsn + "]\nDescription=MIDI tune catalogue\nDriver=" + kSQLiteDriver +
               "\nDatabase=" + db.string() + "\nTimeout=10000\n";
    const ssize_t nWritten = ::write(fd, strText.data(), strText.size());
    // Saved at once, because close() may overwrite errno.
    const int nErrno = errno;
    // close() comes first in the condition so that it runs whatever write() returned. A short
    // write or a failed close is reported as EIO, since nErrno describes only a write that
    // returned -1.
    if (::close(fd) != 0 || nWritten != static_cast<ssize_t>(strText.size()))
        ThrowCannotWrite(ini, nWritten < 0 ? nErrno : EIO, szHint);
    return true;
}

// The statements of a schema script: "--" comment lines left out, split at ";".
std::vector<std::string> SchemaStatements(const std::string& strScript)
{
    std::istringstream in(strScript);
    std::string strLine, strText;
    while (std::getline(in, strLine)) {
        const auto first = strLine.find_first_not_of(" \t");
        // Comment lines go before the split, so a ";" inside one cannot cut a statement in two. A
        // comment behind SQL on the same line is kept, and must not contain a ";".
        if (first != std::string::npos && strLine.compare(first, 2, "--") != 0)
            strText += strLine + "\n";
    }
    std::vector<std::string> statements;
    std::size_t nStart = 0;
    // Splits at every ";", even in quotes or a trigger body, so the scripts must not have one
    // there. "CREATE a;\nCREATE b;\n" gives "CREATE a" and "\nCREATE b"; what follows the last ";"
    // is dropped.
    for (std::size_t n; (n = strText.find(';', nStart)) != std::string::npos; nStart = n + 1) {
        std::string strStatement = strText.substr(nStart, n - nStart);
        if (strStatement.find_first_not_of(" \t\n") != std::string::npos)
            statements.push_back(std::move(strStatement));
    }
    return statements;
}

// A driver's message on one line: line breaks and the indents after them
// become one blank.
std::string OneLine(const std::string& strText)
{
    std::string strLine;
    bool bBreak = false;
    for (const char c : strText) {
        if (c == '\n' || c == '\r') {
            bBreak = true;
        } else if (bBreak && (c == ' ' || c == '\t')) {
        } else {
            // The blank is written only when the next visible character arrives, so breaks at the
            // start or end leave nothing. "a\r\n\t b" becomes "a b": four characters are skipped,
            // then one blank and the "b" are added.
            if (bBreak && !strLine.empty())
                strLine += ' ';
            bBreak = false;
            strLine += c == '\t' ? ' ' : c;
        }
    }
    return strLine;
}

// Asks the driver of the open connection which engine it serves. An empty result means the driver
// did not say; InitCatalogue then finds no schema and calls it just a "database".
std::string DbmsName(const CDatabase& db)
{
    std::vector<char> name(256);
    SQLSMALLINT nLength = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(db.GetConnection()->hdbc(), SQL_DBMS_NAME, name.data(),
                                  static_cast<SQLSMALLINT>(name.size()), &nLength)))
        return {};
    return std::string(name.data());
}

} // namespace

bool DataSourceExists(const std::string& strDsn)
{
    // The keys of the section; none when there is no such section.
    return !OdbcDataSourceValue(strDsn, nullptr).empty();
}

// An existing data source is only looked at, except that an empty SQLite file it names is filled.
// Otherwise the order is: refuse an unreadable section, check the driver, make the catalogue file,
// and write the odbc.ini section last, so that the section names a file already in place. Action
// none also covers the case where another program did the work first.
CCatalogueSetup EnsureCatalogue(const std::string& strDsn)
{
    if (DataSourceExists(strDsn)) {
        const std::string strDriver = OdbcDataSourceValue(strDsn, "Driver");
        const fs::path db = OdbcDataSourceValue(strDsn, "Database");
        if (IsSQLiteOdbcDriver(strDriver) && !db.empty() && IsEmptyRegularFile(db) && CreateSQLiteCatalogue(db, false))
            return {CCatalogueSetup::Action::filledEmptyFile, "created the tables in the empty catalogue " + db.string()};
        return {};
    }

    const fs::path ini = UserOdbcIni();
    // The section may be in the file while ODBC cannot read it (a broken
    // file): leave such a file alone rather than add a second section.
    if (IniHasSection(ini, strDsn))
        throw CCatalogueSetupError(ini.string() + " has a section [" + strDsn +
                                   "] that ODBC cannot read as a data source. Correct or remove that section.");
    // Checked before a folder or file is made, so a missing driver leaves nothing behind.
    if (!DriverRegistered(kSQLiteDriver))
        throw CCatalogueSetupError(
            "The catalogue cannot be created: the SQLite ODBC driver \"SQLite3\" is not registered with ODBC. "
            "Install it (on Debian: apt install libsqliteodbc), or define the data source \"" +
            strDsn + "\" in " + ini.string() + " yourself.");

    const fs::path folder = CatalogueFolder();
    // The default data source's catalogue.db; another name's own file beside it.
    std::string strFile = "catalogue.db";
    if (strDsn != kDefaultDataSource) {
        strFile = strDsn + ".db";
        // A "/" in the name would lead into another folder: "a/b" becomes "a_b.db".
        std::replace(strFile.begin(), strFile.end(), '/', '_');
    }
    const fs::path db = folder / strFile;
    CreateFolders(folder);
    // symlink_status looks at the link itself, so a dangling link counts as existing; it is not
    // empty either, and stays untouched. A file with contents also stays, and the new data source
    // is pointed at it.
    if (!fs::exists(fs::symlink_status(db)))
        CreateSQLiteCatalogue(db, true);
    else if (IsEmptyRegularFile(db))
        CreateSQLiteCatalogue(db, false);
    if (!AppendDataSource(ini, strDsn, db))
        return {};
    return {CCatalogueSetup::Action::createdDataSource,
            "created data source " + strDsn + " on " + db.string() + " (in " + ini.string() + ")"};
}

// Only the default name may create anything, so a mistyped name gives an error and not a new,
// empty catalogue.
std::string PrepareCatalogueForTool(const std::string& strDsn)
{
    if (strDsn == kDefaultDataSource)
        return EnsureCatalogue(strDsn).strMessage;
    if (!DataSourceExists(strDsn))
        throw CCatalogueSetupError("there is no data source " + strDsn + ": make it with 'midicatalogue --dsn " +
                                   strDsn + " init', or define it in odbc.ini.");
    return {};
}

CCatalogueSetup InitCatalogue(const std::string& strDsn)
{
    CCatalogueSetup setup = EnsureCatalogue(strDsn);
    if (setup.action != CCatalogueSetup::Action::none)
        return setup;

    CDatabase db;
    try {
        db.OpenEx("DSN=" + strDsn);
    } catch (const CDBException& e) {
        throw CCatalogueSetupError("The data source " + strDsn + " cannot be reached: " + OneLine(e.m_strError));
    }
    // A catalogue already: its Tune table can be read.
    try {
        // The count itself is not used. A failure of this query is taken to mean that the tables
        // are missing, and the code goes on to create them.
        db.QueryLong("SELECT COUNT(*) FROM [Tune]");
        return setup;
    } catch (const CDBException&) {
    }

    // Asked before any statement runs, so the user reads why the file is read-only rather than a
    // driver's message about a failed CREATE.
    if (const std::string strReadOnly = CatalogueReadOnlyText("DSN=" + strDsn); !strReadOnly.empty())
        throw CCatalogueSetupError(strReadOnly + ": its tables cannot be created");
    const std::string strDbms = DbmsName(db);
    const char* szSchema = strDbms == "SQLite"       ? CatalogueSchemaSQLite()
                           : strDbms == "PostgreSQL" ? CatalogueSchemaPostgreSQL()
                                                     : nullptr;
    if (!szSchema)
        throw CCatalogueSetupError("The data source " + strDsn + " is a " +
                                   (strDbms.empty() ? std::string("database") : strDbms) +
                                   " database, for which there are no catalogue tables: use SQLite or PostgreSQL.");
    std::vector<std::string> statements = SchemaStatements(szSchema);
    // A journal mode cannot change inside a transaction: it is set afterwards.
    std::vector<std::string> pragmas;
    std::erase_if(statements, [&](const std::string& s) {
        const bool bPragma = Lower(s).find("pragma") != std::string::npos &&
                             Lower(s).find("create") == std::string::npos;
        if (bPragma)
            pragmas.push_back(s);
        return bPragma;
    });
    try {
        // All the tables or none: a database that holds any of them already
        // refuses the whole transaction.
        db.RunTransaction([&] {
            for (const std::string& s : statements)
                db.ExecuteSQL(s);
            return true;
        });
        for (const std::string& s : pragmas)
            db.ExecuteSQL(s);
    } catch (const CDBException& e) {
        throw CCatalogueSetupError("The catalogue tables cannot be created in data source " + strDsn + ": " +
                                   OneLine(e.m_strError));
    }
    return {CCatalogueSetup::Action::createdTables, "created the catalogue tables in data source " + strDsn};
}

std::string CatalogueReadOnlyText(const std::string& strConnect)
{
    const CSQLiteAccess access = SQLiteAccessFor(strConnect);
    return access.strReadOnly.empty() ? std::string()
                                      : "the catalogue " + access.strFile + " is read-only (" + access.strReadOnly + ")";
}
