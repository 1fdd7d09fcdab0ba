// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SQLiteAccess.h"

#include <fcntl.h>
#include <odbcinst.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Lower(std::string s)
{
    // The cast to unsigned char matters: std::tolower is undefined for negative values, which a
    // plain char can give for bytes above 127.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string Trim(const std::string& s)
{
    // Only blanks and tabs are stripped; a string of nothing else gives "".
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// The attributes of a connect string by upper-case key; a value may be given
// in braces ("{a;b}").
std::map<std::string, std::string> ConnectAttributes(const std::string& strConnect)
{
    std::map<std::string, std::string> attributes;
    // For "ODBC;DSN=midi" the first round finds '=' at 8 and ';' at 4, so "ODBC" is skipped and n
    // becomes 5. The second round stores DSN as "midi", finds no further ';' and ends.
    std::size_t n = 0;
    while (n < strConnect.size()) {
        const std::size_t nEqual = strConnect.find('=', n);
        const std::size_t nSemicolon = strConnect.find(';', n);
        // npos is the largest size value, so a missing semicolon never counts as lying before the
        // equals sign.
        if (nEqual == std::string::npos || nSemicolon < nEqual) { // a word without a value ("ODBC;")
            if (nSemicolon == std::string::npos)
                break;
            n = nSemicolon + 1;
            continue;
        }
        std::string strKey = Trim(strConnect.substr(n, nEqual - n));
        std::transform(strKey.begin(), strKey.end(), strKey.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        std::size_t nValue = nEqual + 1;
        std::string strValue;
        // nSemicolon may lie inside the braces here, so this branch searches for its own end. The
        // text between the braces is kept as it is, untrimmed; without a closing brace the rest of
        // the string is the value.
        if (nValue < strConnect.size() && strConnect[nValue] == '{') {
            const std::size_t nClose = strConnect.find('}', nValue + 1);
            strValue = strConnect.substr(nValue + 1, nClose == std::string::npos ? std::string::npos
                                                                                : nClose - nValue - 1);
            // Anything between the closing brace and the next semicolon is dropped.
            n = nClose == std::string::npos ? strConnect.size() : strConnect.find(';', nClose);
        } else {
            strValue = Trim(strConnect.substr(nValue, nSemicolon == std::string::npos ? std::string::npos
                                                                                     : nSemicolon - nValue));
            n = nSemicolon;
        }
        attributes.emplace(strKey, strValue); // the first of a key counts, as for the driver manager
        // Without this break, ++n would wrap npos to 0 and parse the same string forever.
        if (n == std::string::npos)
            break;
        ++n;
    }
    return attributes;
}

// Why path cannot be written by this process (its effective user and
// capabilities), "" when it can or does not exist.
std::string WriteProblem(const std::string& strPath)
{
    if (::faccessat(AT_FDCWD, strPath.c_str(), W_OK, AT_EACCESS) == 0 || errno == ENOENT)
        return {};
    // Callers put this text in their message, and SQLiteAccessFor also searches it for the EROFS
    // wording.
    return std::strerror(errno);
}

// Any failure of stat counts as missing, and *pSize is then left untouched, so callers set it
// beforehand.
bool Exists(const std::string& strPath, off_t* pSize = nullptr)
{
    struct stat st {};
    if (::stat(strPath.c_str(), &st) != 0)
        return false;
    if (pSize)
        *pSize = st.st_size;
    return true;
}

// Whether the database's header says write-ahead log; nullopt when it cannot
// be read. Read through the SQLite library: when it closes the file it keeps
// the locks this process's other connections hold on it (closing a file of
// our own would release them).
std::optional<bool> IsWalMode(const std::string& strFile)
{
    sqlite3* pDb = nullptr;
    std::optional<bool> result;
    // No SQL is run on this connection, so looking at the header needs no -wal or -shm file and
    // makes none.
    if (sqlite3_open_v2(strFile.c_str(), &pDb, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_file* pFile = nullptr;
        unsigned char header[20] = {};
        // xRead fails on a short read, so a file under 20 bytes, an empty one included, gives
        // nullopt.
        if (sqlite3_file_control(pDb, "main", SQLITE_FCNTL_FILE_POINTER, &pFile) == SQLITE_OK && pFile &&
            pFile->pMethods && pFile->pMethods->xRead(pFile, header, sizeof header, 0) == SQLITE_OK)
            result = header[18] == 2 || header[19] == 2;
    }
    // The handle has to be closed even when opening failed; closing a null one does nothing.
    sqlite3_close(pDb);
    return result;
}

// The file as a read-only SQLite URI.
std::string ReadOnlyUri(const std::string& strFile, bool bImmutable)
{
    static const char* const kHex = "0123456789ABCDEF";
    std::string strUri = "file:";
    // Bytes outside the plain set become %XX: "/a b?.db" turns into "/a%20b%3F.db". A bare '?'
    // would end the file name and begin the URI's parameters.
    for (const char c : fs::absolute(strFile).lexically_normal().string()) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            strUri += c;
        } else {
            strUri += '%';
            strUri += kHex[u >> 4];
            strUri += kHex[u & 15];
        }
    }
    // With immutable=1 SQLite takes no locks and ignores a -wal file, so it may be asked for only
    // when no -wal holds changes.
    return strUri + (bImmutable ? "?mode=ro&immutable=1" : "?mode=ro");
}

} // namespace

std::string OdbcDataSourceValue(const std::string& strDsn, const char* szKey)
{
    SQLSetConfigMode(ODBC_BOTH_DSN);
    // A result that fills the buffer may have been cut, so it is read again with four times the
    // room: of 1024 bytes, 1022 characters are accepted and 1023 lead to another round.
    for (std::size_t nSize = 1024;; nSize *= 4) {
        std::vector<char> buffer(nSize);
        const int n = SQLGetPrivateProfileString(strDsn.c_str(), szKey, "", buffer.data(), static_cast<int>(nSize),
                                                 "ODBC.INI");
        if (n < 0)
            return {};
        if (static_cast<std::size_t>(n) + 1 < nSize)
            return std::string(buffer.data(), static_cast<std::size_t>(n));
    }
}

bool IsSQLiteOdbcDriver(const std::string& strDriver)
{
    // Compared in lower case and anywhere in the text, so a full path or a versioned library name
    // matches too.
    const auto isLibrary = [](const std::string& s) { return Lower(s).find("libsqlite3odbc") != std::string::npos; };
    if (Lower(strDriver) == "sqlite3" || isLibrary(strDriver))
        return true;
    std::vector<char> library(4096);
    // Any other name is looked up among the registered drivers and judged by the library it points
    // to.
    const int n = SQLGetPrivateProfileString(strDriver.c_str(), "Driver", "", library.data(),
                                             static_cast<int>(library.size()), "ODBCINST.INI");
    return n > 0 && isLibrary(std::string(library.data(), static_cast<std::size_t>(n)));
}

// Works down from the connect string to the files on disk and returns as soon as the answer is
// settled. An empty strOpenName with an empty strCannotRead means that the name is used as given.
CSQLiteAccess SQLiteAccessFor(const std::string& strConnect)
{
    const auto attributes = ConnectAttributes(strConnect);
    const auto valueOf = [&](const char* szKey, const char* szIniKey) {
        // An attribute in the connect string wins over the data source's entry, even when its
        // value is empty.
        if (const auto it = attributes.find(szKey); it != attributes.end())
            return it->second;
        const auto dsn = attributes.find("DSN");
        return dsn == attributes.end() ? std::string() : OdbcDataSourceValue(dsn->second, szIniKey);
    };
    CSQLiteAccess access;
    const std::string strFile = valueOf("DATABASE", "Database");
    // A name the driver would take as a URI or an in-memory database is left as given.
    if (strFile.empty() || strFile == ":memory:" || strFile.starts_with("file:") ||
        !IsSQLiteOdbcDriver(valueOf("DRIVER", "Driver")))
        return access;
    access.strFile = strFile;
    if (!Exists(strFile))
        return access; // made by whoever creates it; nothing to read yet

    // A bare name such as "tunes.db" has no parent path, so the current folder is tested.
    const std::string strFolder = fs::path(strFile).parent_path().empty() ? "." : fs::path(strFile).parent_path().string();
    const std::string strWal = strFile + "-wal";
    const std::string strShm = strFile + "-shm";
    // The first obstacle found is the one reported. The folder counts because SQLite creates and
    // removes its journal files there; a missing -wal or -shm is no obstacle, since WriteProblem
    // gives "" for it.
    if (const std::string s = WriteProblem(strFile); !s.empty())
        access.strReadOnly = "the file cannot be written: " + s;
    else if (const std::string f = WriteProblem(strFolder); !f.empty())
        access.strReadOnly = "its folder " + strFolder + " cannot be written: " + f;
    else if (const std::string w = WriteProblem(strWal); !w.empty())
        access.strReadOnly = strWal + " cannot be written: " + w;
    else if (const std::string m = WriteProblem(strShm); !m.empty())
        access.strReadOnly = strShm + " cannot be written: " + m;
    // Both sides take their wording from strerror, so the match holds in whatever language it
    // answers.
    if (access.strReadOnly.find(std::strerror(EROFS)) != std::string::npos)
        access.strReadOnly = "it is on a read-only file system";
    if (access.strReadOnly.empty())
        return access;

    // A header that cannot be read counts as not write-ahead log, so no snapshot is chosen on a
    // guess.
    if (!IsWalMode(strFile).value_or(false)) {
        access.strOpenName = ReadOnlyUri(strFile, false);
        return access;
    }
    off_t nWalSize = 0;
    const bool bWal = Exists(strWal, &nWalSize);
    // The order of the cases matters: an empty -wal with a -shm beside it is still opened through
    // both files, so that a writer's later changes are seen. A -shm without a -wal falls to the
    // snapshot below.
    if (bWal && Exists(strShm)) {
        access.strOpenName = ReadOnlyUri(strFile, false);
    } else if (!bWal || nWalSize == 0) {
        access.strOpenName = ReadOnlyUri(strFile, true);
        access.bSnapshot = true;
    } else {
        // strOpenName stays empty here: an immutable open would silently leave out the changes
        // held in the -wal.
        access.strCannotRead = strFile + " is read-only (" + access.strReadOnly + ") and holds changes in " + strWal +
                               " that were never finished: open it once where it can be written.";
    }
    return access;
}
