// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "CodeCache.h"

#include <sqlite3.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <system_error>
#include <utility>

#include <sys/mman.h>
#include <sys/stat.h>

#include "PackedCodes.h"
#include "PitchLetters.h"

namespace {

// A failure of the database; bRebuild when the file is no usable database
// (corrupt, truncated, not a database at all) and may be made anew.
class CCacheError : public std::runtime_error {
public:
    CCacheError(const std::string& what, bool bRebuild) : std::runtime_error(what), m_bRebuild(bRebuild) {}
    bool m_bRebuild;
};

bool IsDamaged(int rc)
{
    const int primary = rc & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

[[noreturn]] void ThrowSqlite(sqlite3* pDb, int rc, const char* szDoing)
{
    std::string what = std::string(szDoing) + ": " + (pDb ? sqlite3_errmsg(pDb) : sqlite3_errstr(rc));
    throw CCacheError(what, IsDamaged(rc));
}

struct StatementDeleter {
    void operator()(sqlite3_stmt* p) const { sqlite3_finalize(p); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

Statement Prepare(sqlite3* pDb, const char* szSql)
{
    sqlite3_stmt* p = nullptr;
    const int rc = sqlite3_prepare_v2(pDb, szSql, -1, &p, nullptr);
    Statement stmt(p);
    if (rc != SQLITE_OK)
        ThrowSqlite(pDb, rc, "preparing the cache's statements");
    return stmt;
}

// Runs SQL without results; returns SQLite's result code.
int Exec(sqlite3* pDb, const char* szSql)
{
    return sqlite3_exec(pDb, szSql, nullptr, nullptr, nullptr);
}

void ExecOrThrow(sqlite3* pDb, const char* szSql, const char* szDoing)
{
    const int rc = Exec(pDb, szSql);
    if (rc != SQLITE_OK)
        ThrowSqlite(pDb, rc, szDoing);
}

// The one integer a PRAGMA or count gives.
long long QueryInteger(sqlite3* pDb, const char* szSql, const char* szDoing)
{
    Statement stmt = Prepare(pDb, szSql);
    const int rc = sqlite3_step(stmt.get());
    if (rc == SQLITE_ROW)
        return sqlite3_column_int64(stmt.get(), 0);
    if (rc == SQLITE_DONE)
        return 0;
    ThrowSqlite(pDb, rc, szDoing);
}

const char* const kCreateTable = "CREATE TABLE IF NOT EXISTS file_codes ("
                                 " path BLOB PRIMARY KEY NOT NULL,"
                                 " size INTEGER NOT NULL,"
                                 " mtime_ns INTEGER NOT NULL,"
                                 " inode INTEGER NOT NULL,"
                                 " device INTEGER NOT NULL,"
                                 " ctime_ns INTEGER NOT NULL,"
                                 " notes INTEGER NOT NULL,"
                                 " codes BLOB NOT NULL,"
                                 " line_notes INTEGER NOT NULL,"
                                 " lines BLOB NOT NULL)";

// Removes the database file and its WAL companions; false when one exists
// and cannot be removed.
bool RemoveCacheFiles(const std::string& strFile)
{
    bool bOk = true;
    for (const char* szSuffix : {"", "-wal", "-shm", "-journal"}) {
        const std::string path = strFile + szSuffix;
        if (::unlink(path.c_str()) != 0 && errno != ENOENT && errno != ENOTDIR)
            bOk = false;
    }
    return bOk;
}

} // namespace

std::string CCodeCache::DefaultPath()
{
    const char* szCache = std::getenv("XDG_CACHE_HOME");
    std::string folder;
    if (szCache && szCache[0] == '/') {
        folder = szCache;
    } else {
        const char* szHome = std::getenv("HOME");
        folder = std::string(szHome ? szHome : "") + "/.cache";
    }
    return folder + "/midi/codes.sqlite";
}

std::string CCodeCache::CurrentFolder()
{
    std::error_code ec;
    const std::filesystem::path cwd = std::filesystem::current_path(ec);
    if (ec)
        return {};
    std::string folder = cwd.string();
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

std::string CCodeCache::AbsolutePath(const std::string& path, const std::string& strCurrentFolder)
{
    if ((!path.empty() && path[0] == '/') || strCurrentFolder.empty())
        return path;
    return strCurrentFolder + path;
}

std::string CCodeCache::AbsolutePath(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    return AbsolutePath(path, CurrentFolder());
}

CCodeCache::CCodeCache(sqlite3* pDb, std::string strFile, const COpenOptions& options)
    : m_pDb(pDb), m_strFile(std::move(strFile)), m_options(options)
{
}

CCodeCache::~CCodeCache()
{
    Flush();
    {
        std::lock_guard lock(m_mutex);
        m_bStopWriter = true;
    }
    m_changed.notify_all();
    if (m_writer.joinable())
        m_writer.join();
    if (m_pDb && m_bWrote) {
        // A writer leaves no WAL behind: its pages go into the database and
        // the WAL is cut to nothing, unless another program is reading
        // (its WAL is then its to clear; the next writer tries again).
        sqlite3_busy_timeout(m_pDb, m_bClearing ? 2000 : 0);
        Exec(m_pDb, "PRAGMA wal_checkpoint(TRUNCATE)");
    }
    sqlite3_close_v2(m_pDb);
}

std::unique_ptr<CCodeCache> CCodeCache::Open(const std::string& strFile, std::string& strProblem,
                                             const COpenOptions& options)
{
    strProblem.clear();
    if (!options.bReadOnly) {
        std::error_code ec;
        const std::filesystem::path folder = std::filesystem::path(strFile).parent_path();
        if (!folder.empty())
            std::filesystem::create_directories(folder, ec);
        if (ec) {
            strProblem = "cannot make the folder " + folder.string() + ": " + ec.message();
            return nullptr;
        }
    }
    for (int nAttempt = 0;; ++nAttempt) {
        sqlite3* pDb = nullptr;
        const int flags = (options.bReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
                          SQLITE_OPEN_NOMUTEX;
        const int rc = sqlite3_open_v2(strFile.c_str(), &pDb, flags, nullptr);
        // The handle is the cache's even when the open failed: it must be closed.
        std::unique_ptr<CCodeCache> pCache(new CCodeCache(pDb, strFile, options));
        try {
            if (rc != SQLITE_OK)
                ThrowSqlite(pDb, rc, ("cannot open " + strFile).c_str());
            pCache->Load(options.bLoadEntries);
            return pCache;
        } catch (const CCacheError& e) {
            pCache.reset();
            if (e.m_bRebuild && nAttempt == 0 && !options.bReadOnly && RemoveCacheFiles(strFile))
                continue; // a damaged file is made anew, once
            strProblem = e.what();
            return nullptr;
        }
    }
}

void CCodeCache::Load(bool bLoadEntries)
{
    const COpenOptions& options = m_options;
    sqlite3* const pDb = m_pDb;
    sqlite3_extended_result_codes(pDb, 0);
    // Another program's write transaction is waited for a moment at most.
    sqlite3_busy_timeout(pDb, 250);
    if (options.nMaxPages > 0) {
        const std::string sql = "PRAGMA max_page_count = " + std::to_string(options.nMaxPages);
        ExecOrThrow(pDb, sql.c_str(), "limiting the cache's size");
    }
    // The layout: an empty file gets the table; an older layout's tables are
    // dropped and the table made anew; a newer one is left to its program.
    const long long nVersion = QueryInteger(pDb, "PRAGMA user_version", "reading the cache");
    if (nVersion > kLayoutVersion)
        throw CCacheError("the cache was made by a newer version of this program (layout " +
                              std::to_string(nVersion) + ")",
                          false);
    if (nVersion < kLayoutVersion) {
        if (options.bReadOnly)
            throw CCacheError("the cache has an older layout and cannot be written", false);
        // Large pages: an entry of a few kilobytes fits in one page with
        // others instead of spilling into overflow pages, and reading or
        // writing the cache takes a system call per 64 KB, not per 4 KB. Only
        // a file without any page yet takes the size.
        Exec(pDb, "PRAGMA page_size = 65536");
        ExecOrThrow(pDb, "BEGIN IMMEDIATE", "making the cache");
        try {
            std::vector<std::string> tables;
            {
                Statement stmt = Prepare(
                    pDb, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
                int rc;
                while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW)
                    tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0)));
                if (rc != SQLITE_DONE)
                    ThrowSqlite(pDb, rc, "reading the cache's layout");
            }
            // Read again inside the transaction: another program may have
            // made the table meanwhile.
            if (QueryInteger(pDb, "PRAGMA user_version", "reading the cache") < kLayoutVersion) {
                for (const std::string& name : tables) {
                    std::string sql = "DROP TABLE \"";
                    for (const char c : name)
                        sql += c == '"' ? std::string("\"\"") : std::string(1, c);
                    sql += "\"";
                    ExecOrThrow(pDb, sql.c_str(), "replacing the cache's older layout");
                }
                ExecOrThrow(pDb, kCreateTable, "making the cache");
                ExecOrThrow(pDb, ("PRAGMA user_version = " + std::to_string(kLayoutVersion)).c_str(),
                            "making the cache");
            }
            ExecOrThrow(pDb, "COMMIT", "making the cache");
        } catch (...) {
            Exec(pDb, "ROLLBACK");
            throw;
        }
    }
    if (!options.bReadOnly) {
        // WAL: readers never wait on a writer. A file already in WAL mode
        // needs no lock for this; one being switched by another program
        // meanwhile is left as it is.
        const int rc = Exec(pDb, "PRAGMA journal_mode = WAL");
        if (IsDamaged(rc))
            ThrowSqlite(pDb, rc, "reading the cache");
        Exec(pDb, "PRAGMA synchronous = NORMAL");
        // The WAL is copied back into the database by the writes themselves,
        // on the writing thread, every 128 pages (8 MB), and not when the
        // cache is closed: a search never ends waiting for the disk. The next
        // program reads what the WAL still holds.
        Exec(pDb, "PRAGMA wal_autocheckpoint = 128");
        sqlite3_db_config(pDb, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }

    // The entries are read with plain reads, not through a mapping of the
    // file: a mapped file cut short by another program while it is read would
    // end the search with a bus error instead of a damaged-cache error.
    if (!bLoadEntries)
        return;

    // Every entry in one read transaction: first their number and sizes, so
    // that the blocks that hold them are made once.
    ExecOrThrow(pDb, "BEGIN", "reading the cache");
    try {
        std::size_t nRows = 0;
        std::size_t nPathBytes = 0;
        std::size_t nCodeBytes = 0;
        {
            Statement stmt = Prepare(pDb, "SELECT count(*), sum(length(path)), sum(length(codes)) FROM file_codes");
            const int rc = sqlite3_step(stmt.get());
            if (rc != SQLITE_ROW)
                ThrowSqlite(pDb, rc, "reading the cache");
            nRows = static_cast<std::size_t>(sqlite3_column_int64(stmt.get(), 0));
            nPathBytes = static_cast<std::size_t>(sqlite3_column_int64(stmt.get(), 1));
            nCodeBytes = static_cast<std::size_t>(sqlite3_column_int64(stmt.get(), 2));
        }
        m_paths = MakeBlock(nPathBytes);
        m_codes = MakeBlock(nCodeBytes);
        m_entries.reserve(nRows);
        std::size_t nPathUsed = 0;
        std::size_t nCodeUsed = 0;

        Statement stmt = Prepare(pDb, "SELECT path, size, mtime_ns, inode, notes, codes, device, ctime_ns FROM file_codes");
        sqlite3_stmt* const s = stmt.get();
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            const auto* pPath = static_cast<const char*>(sqlite3_column_blob(s, 0));
            const std::size_t nPath = static_cast<std::size_t>(sqlite3_column_bytes(s, 0));
            const long long nNotes = sqlite3_column_int64(s, 4);
            const auto* pCodes = static_cast<const char*>(sqlite3_column_blob(s, 5));
            const std::size_t nCodes = static_cast<std::size_t>(sqlite3_column_bytes(s, 5));
            // An entry whose packing does not fit its number of notes, or
            // holds a class no note gives, is passed over: the file is read
            // again and the entry replaced. One of classes alone (its
            // harmony notes not judged) serves the code of every note.
            if (nNotes < 0 || nNotes > 0xFFFFFFFFLL ||
                (nCodes != PackedSize(static_cast<std::size_t>(nNotes)) &&
                 nCodes != PackedClassesSize(static_cast<std::size_t>(nNotes))) ||
                (nCodes && !pCodes) || !pPath || nPath > nPathBytes - nPathUsed ||
                nCodes > nCodeBytes - nCodeUsed ||
                !PackedClassesValid(std::string_view(pCodes ? pCodes : "", nCodes), static_cast<std::size_t>(nNotes)))
                continue;
            CEntry entry;
            entry.stamp.nSize = static_cast<std::uint64_t>(sqlite3_column_int64(s, 1));
            entry.stamp.nMtimeNs = sqlite3_column_int64(s, 2);
            entry.stamp.nInode = static_cast<std::uint64_t>(sqlite3_column_int64(s, 3));
            entry.stamp.nDevice = static_cast<std::uint64_t>(sqlite3_column_int64(s, 6));
            entry.stamp.nCtimeNs = sqlite3_column_int64(s, 7);
            entry.nNotes = static_cast<std::uint32_t>(nNotes);
            entry.bHarmony = nCodes == PackedSize(entry.nNotes);
            entry.nOffset = nCodeUsed;
            if (nCodes)
                std::memcpy(m_codes.get() + nCodeUsed, pCodes, nCodes);
            nCodeUsed += nCodes;
            std::memcpy(m_paths.get() + nPathUsed, pPath, nPath);
            m_entries.insert_or_assign(std::string_view(m_paths.get() + nPathUsed, nPath), entry);
            nPathUsed += nPath;
        }
        if (rc != SQLITE_DONE)
            ThrowSqlite(pDb, rc, "reading the cache");
    } catch (...) {
        Exec(pDb, "ROLLBACK");
        throw;
    }
    Exec(pDb, "COMMIT");
}

void CCodeCache::CBlockDeleter::operator()(char* p) const
{
    ::munmap(p, nSize);
}

CCodeCache::CBlock CCodeCache::MakeBlock(std::size_t nSize)
{
    nSize = std::max<std::size_t>(nSize, 1);
    void* p = ::mmap(nullptr, nSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    ::madvise(p, nSize, MADV_HUGEPAGE); // a hint: without it the block works as well
    return CBlock(static_cast<char*>(p), CBlockDeleter{nSize});
}

bool CCodeCache::Find(const std::string& strAbsPath, const CFileStamp& stamp, bool bIgnoreHarmony,
                      std::string& code) const
{
    const auto it = m_entries.find(strAbsPath);
    if (it == m_entries.end() || !(it->second.stamp == stamp))
        return false;
    const CEntry& entry = it->second;
    if (bIgnoreHarmony && !entry.bHarmony)
        return false; // read again, its harmony notes judged
    UnpackCode(std::string_view(m_codes.get() + entry.nOffset,
                                entry.bHarmony ? PackedSize(entry.nNotes) : PackedClassesSize(entry.nNotes)),
               entry.nNotes, bIgnoreHarmony, code);
    return true;
}

void CCodeCache::Store(const std::string& strAbsPath, const CFileStamp& stamp, CPackedCodes packed)
{
    const std::size_t nPackedSize = packed.bHarmony ? PackedSize(packed.nNotes) : PackedClassesSize(packed.nNotes);
    if (!packed.bPacked || packed.packed.size() != nPackedSize ||
        packed.lines.size() != packed.nLineNotes / 2 + packed.nLineNotes % 2 ||
        (!packed.bLines && packed.nLineNotes != 0) || (!packed.bHarmony && packed.bLines))
        return;
    CPending pending{strAbsPath, stamp, std::move(packed)};
    const std::size_t nBytes = pending.path.size() + pending.codes.packed.size() + pending.codes.lines.size();
    std::unique_lock lock(m_mutex);
    m_nPendingBytes += nBytes;
    m_gathering.pending.push_back(std::move(pending));
    // Short transactions: a batch is written once it has grown a little.
    if (m_gathering.pending.size() < 256 && m_nPendingBytes < (std::size_t{1} << 20))
        return;
    // A few batches may wait; beyond that the readers wait for the writer,
    // so that memory does not grow with the number of files.
    m_changed.wait(lock, [this] { return m_queue.size() < 4; });
    QueueBatchLocked();
}

void CCodeCache::QueueBatchLocked()
{
    if (m_gathering.pending.empty() && m_gathering.vanished.empty())
        return;
    m_queue.push_back(std::move(m_gathering));
    m_gathering = CBatch{};
    m_nPendingBytes = 0;
    if (!m_writer.joinable())
        m_writer = std::thread([this] { WriterLoop(); });
    m_changed.notify_all();
}

void CCodeCache::WriterLoop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_bStopWriter || !m_queue.empty(); });
        if (m_queue.empty())
            return; // stopping, and everything written
        CBatch batch = std::move(m_queue.front());
        m_queue.pop_front();
        m_bWriting = true;
        lock.unlock();
        {
            std::lock_guard dbLock(m_dbMutex);
            WriteBatch(batch.pending, batch.vanished);
        }
        lock.lock();
        m_bWriting = false;
        m_changed.notify_all();
    }
}

void CCodeCache::DropVanished(const std::string& strAbsFolder, const std::unordered_set<std::string>& walked)
{
    std::string prefix = strAbsFolder;
    if (prefix.empty() || prefix.back() != '/')
        prefix += '/';
    std::vector<std::string> candidates;
    for (const auto& [key, entry] : m_entries) {
        if (key.size() <= prefix.size() || key.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::string path(key);
        if (!walked.count(path))
            candidates.push_back(std::move(path));
    }
    DropIfVanished(std::move(candidates));
}

void CCodeCache::DropIfVanished(std::vector<std::string> paths)
{
    std::vector<std::string> gone;
    for (std::string& path : paths) {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR))
            gone.push_back(std::move(path));
    }
    {
        std::lock_guard lock(m_mutex);
        for (std::string& path : gone)
            m_gathering.vanished.push_back(std::move(path));
    }
    Flush();
}

namespace {

// The cached entries of a search's files, a batch at a time, as they are
// taken from the cache file: their packed codes and lines, matched on other
// threads while the next batch is read.
struct CEntryBatch {
    struct CEntry {
        std::size_t nPath, nPathSize;   // in text
        std::size_t nCodes, nCodesSize; // in text
        std::size_t nLines, nLinesSize; // in text
        std::size_t nNotes, nLineNotes;
        CFileStamp stamp;
        int nResult = -1;
        bool bValid = false;
    };
    std::string text; // the paths and packed codes one after another
    std::vector<CEntry> entries;
    bool bDone = false;

    std::string_view Part(std::size_t nAt, std::size_t nSize) const { return std::string_view(text).substr(nAt, nSize); }
};

// Holds a batch to about this many bytes of packed codes, or this many
// entries, and this many batches in flight for each thread matching them.
constexpr std::size_t kBatchBytes = std::size_t{1} << 18;
constexpr std::size_t kBatchEntries = 512;
constexpr std::size_t kBatchesPerWorker = 3;

// Unpacks and matches every entry of the batch. An entry whose packing does
// not fit its number of notes, or holds a class no note gives, is passed
// over (the file is read again and the entry replaced); so is an entry whose
// lines do not unpack, and one of classes alone when the code without
// harmony notes is wanted.
void MatchBatch(CEntryBatch& batch, bool bIgnoreHarmony, bool bEarCode, const std::function<int(std::string_view)>& match,
                std::string& classes)
{
    for (CEntryBatch::CEntry& entry : batch.entries) {
        const std::string_view codes = batch.Part(entry.nCodes, entry.nCodesSize);
        // Classes alone (harmony notes not judged) serve only the code of
        // every note: for any other the file is read again.
        if (codes.size() != PackedSize(entry.nNotes) &&
            (codes.size() != PackedClassesSize(entry.nNotes) || bIgnoreHarmony))
            continue;
        std::size_t nClasses = UnpackValidClasses(codes, entry.nNotes, bIgnoreHarmony, classes);
        if (nClasses == std::string_view::npos)
            continue;
        if (bEarCode) {
            // The melody line, then the lines after a break.
            classes.resize(nClasses);
            if (entry.nLineNotes > 0)
                classes.push_back(static_cast<char>(kLineBreakClass));
            if (!UnpackLines(batch.Part(entry.nLines, entry.nLinesSize), entry.nLineNotes, classes))
                continue;
            nClasses = classes.size();
        }
        entry.nResult = match(std::string_view(classes.data(), nClasses));
        entry.bValid = true;
    }
}

} // namespace

namespace {

// What the paths below a folder start with.
std::string PrefixOfFolder(const std::string& folder)
{
    return folder.empty() || folder.back() != '/' ? folder + '/' : folder;
}

// Binds the range of paths [first, second) to parameters 1 and 2.
void BindPathRange(sqlite3_stmt* s, const std::string& first, const std::string& second)
{
    sqlite3_bind_blob(s, 1, first.data(), static_cast<int>(first.size()), SQLITE_STATIC);
    sqlite3_bind_blob(s, 2, second.data(), static_cast<int>(second.size()), SQLITE_STATIC);
}

// The ranges of paths [first, second) that hold the entries below folders
// (absolute), when they are few enough to be read through the index by
// path: at most a quarter of the entries. Read in the order of the paths,
// entry after entry, they cost more each than the whole table read in the
// order it lies in. None: the whole table is read.
std::vector<std::pair<std::string, std::string>> RangesWorthReading(sqlite3* pDb,
                                                                    const std::vector<std::string>& folders)
{
    std::vector<std::string> prefixes;
    for (const std::string& folder : folders)
        prefixes.push_back(PrefixOfFolder(folder));
    std::sort(prefixes.begin(), prefixes.end());
    // A folder below another one given is read with it.
    std::vector<std::string> outermost;
    for (std::string& prefix : prefixes)
        if (outermost.empty() || !prefix.starts_with(outermost.back()))
            outermost.push_back(std::move(prefix));
    if (outermost.empty())
        return {};
    // Row numbers only grow: the last one is about the number of entries.
    const long long nMost = QueryInteger(pDb, "SELECT max(rowid) FROM file_codes", "reading the cache") / 4;
    Statement count = Prepare(pDb, "SELECT count(*) FROM (SELECT 1 FROM file_codes "
                                   "WHERE path >= ?1 AND path < ?2 LIMIT ?3)");
    std::vector<std::pair<std::string, std::string>> ranges;
    long long nInRanges = 0;
    for (const std::string& prefix : outermost) {
        // Every path that starts with prefix, and no other: prefix ends in
        // '/', and '0' is the byte after it.
        std::string end = prefix;
        end.back() = '0';
        sqlite3_stmt* const s = count.get();
        BindPathRange(s, prefix, end);
        sqlite3_bind_int64(s, 3, nMost - nInRanges + 1);
        const int rc = sqlite3_step(s);
        if (rc != SQLITE_ROW)
            ThrowSqlite(pDb, rc, "reading the cache");
        nInRanges += sqlite3_column_int64(s, 0);
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        if (nInRanges > nMost)
            return {};
        ranges.emplace_back(prefix, std::move(end));
    }
    return ranges;
}

} // namespace

CCodeCache::CWantedEntries CCodeCache::BelowOrAmong(const std::vector<std::string>& folders,
                                                   std::vector<std::string> files)
{
    // Held in one place that never moves: the index views the files' paths.
    struct CWanted {
        std::vector<std::string> prefixes;
        std::vector<std::string> files;
        std::unordered_set<std::string_view> index;
    };
    auto pWanted = std::make_shared<CWanted>();
    for (const std::string& folder : folders)
        pWanted->prefixes.push_back(PrefixOfFolder(folder));
    // Below folders alone, the cache may read only their entries.
    std::vector<std::string> onlyBelow = files.empty() ? folders : std::vector<std::string>{};
    pWanted->files = std::move(files);
    pWanted->index.insert(pWanted->files.begin(), pWanted->files.end());
    auto isWanted = [pWanted](std::string_view path) {
        for (const std::string& prefix : pWanted->prefixes)
            if (path.size() > prefix.size() && path.starts_with(prefix))
                return true;
        return pWanted->index.contains(path);
    };
    return {std::move(isWanted), std::move(onlyBelow)};
}

CCachedMatches CCodeCache::MatchEntries(const std::vector<std::string>& folders, const std::vector<std::string>& files,
                                        bool bIgnoreHarmony, const std::function<int(std::string_view)>& match,
                                        const std::function<bool()>& isCancelled, bool bEarCode)
{
    if (folders.empty() && files.empty())
        return CCachedMatches{};
    return MatchEntriesWhere(BelowOrAmong(folders, files), bIgnoreHarmony, match, isCancelled, bEarCode);
}

CCachedMatches CCodeCache::MatchEntriesWhere(const CWantedEntries& wanted, bool bIgnoreHarmony,
                                             const std::function<int(std::string_view)>& match,
                                             const std::function<bool()>& isCancelled, bool bEarCode)
{
    const std::function<bool(std::string_view)>& isWanted = wanted.isWanted;
    CCachedMatches matches;
    std::lock_guard dbLock(m_dbMutex);

    // The entries are read here, a batch at a time, and matched on workers;
    // the results are kept here in the order the batches were read.
    std::mutex mutex;
    std::condition_variable batchReady, batchDone;
    std::deque<std::unique_ptr<CEntryBatch>> inFlight;
    std::size_t nNextToMatch = 0; // index into inFlight of the first batch no worker took
    bool bNoMore = false;
    std::exception_ptr workerError;
    const unsigned nWorkers = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
    std::vector<std::thread> workers;
    auto work = [&] {
        std::string classes; // keeps its memory from entry to entry
        std::unique_lock lock(mutex);
        for (;;) {
            batchReady.wait(lock, [&] { return bNoMore || nNextToMatch < inFlight.size(); });
            if (nNextToMatch >= inFlight.size())
                return;
            CEntryBatch& batch = *inFlight[nNextToMatch++];
            lock.unlock();
            try {
                MatchBatch(batch, bIgnoreHarmony, bEarCode, match, classes);
            } catch (...) {
                const std::lock_guard errorLock(mutex);
                if (!workerError)
                    workerError = std::current_exception();
            }
            lock.lock();
            batch.bDone = true;
            batchDone.notify_all();
        }
    };
    // Batches whose results were kept, ready to be filled again: their
    // memory is not handed back and taken anew for every batch. Used by the
    // reading thread only.
    std::vector<std::unique_ptr<CEntryBatch>> spareBatches;
    // Keeps the results of the batches at the front that are matched; with
    // bWait waits for the first one.
    auto takeDone = [&](std::unique_lock<std::mutex>& lock, bool bWait) {
        if (bWait)
            batchDone.wait(lock, [&] { return inFlight.front()->bDone; });
        while (!inFlight.empty() && inFlight.front()->bDone) {
            std::unique_ptr<CEntryBatch> batch = std::move(inFlight.front());
            inFlight.pop_front();
            --nNextToMatch;
            lock.unlock();
            for (const CEntryBatch::CEntry& entry : batch->entries)
                if (entry.bValid)
                    matches.Add(batch->Part(entry.nPath, entry.nPathSize), entry.stamp, entry.nResult);
            // A batch grown by one large entry is not kept.
            if (batch->text.capacity() <= 2 * kBatchBytes) {
                batch->text.clear();
                batch->entries.clear();
                batch->bDone = false;
                spareBatches.push_back(std::move(batch));
            }
            lock.lock();
        }
    };
    auto stopWorkers = [&] {
        {
            const std::lock_guard lock(mutex);
            bNoMore = true;
        }
        batchReady.notify_all();
        for (std::thread& worker : workers)
            worker.join();
        workers.clear();
    };
    struct CJoin {
        const std::function<void()> stop;
        ~CJoin() { stop(); }
    } join{stopWorkers};
    for (unsigned i = 0; i < nWorkers; ++i)
        workers.emplace_back(work);

    sqlite3* const pDb = m_pDb;
    try {
        ExecOrThrow(pDb, "BEGIN", "reading the cache");
        const std::vector<std::pair<std::string, std::string>> ranges = RangesWorthReading(pDb, wanted.onlyBelow);
        // The lines are asked for only when wanted: an entry's columns are
        // read up to the last one asked for.
        const std::string strSelect = std::string(bEarCode ? "SELECT path, size, mtime_ns, inode, notes, codes, device, "
                                                             "ctime_ns, line_notes, lines FROM file_codes"
                                                           : "SELECT path, size, mtime_ns, inode, notes, codes, device, "
                                                             "ctime_ns FROM file_codes") +
                                      (ranges.empty() ? "" : " WHERE path >= ?1 AND path < ?2");
        Statement stmt = Prepare(pDb, strSelect.c_str());
        sqlite3_stmt* const s = stmt.get();
        auto batch = std::make_unique<CEntryBatch>();
        auto send = [&] {
            if (batch->entries.empty())
                return;
            std::unique_lock lock(mutex);
            inFlight.push_back(std::move(batch));
            batchReady.notify_one();
            takeDone(lock, inFlight.size() >= kBatchesPerWorker * nWorkers);
            lock.unlock();
            if (spareBatches.empty()) {
                batch = std::make_unique<CEntryBatch>();
            } else {
                batch = std::move(spareBatches.back());
                spareBatches.pop_back();
            }
        };
        auto keep = [&](std::string_view bytes) {
            const std::size_t nAt = batch->text.size();
            batch->text.append(bytes);
            return nAt;
        };
        auto blob = [s](int nColumn) {
            const auto* p = static_cast<const char*>(sqlite3_column_blob(s, nColumn));
            const auto nBytes = static_cast<std::size_t>(sqlite3_column_bytes(s, nColumn));
            return p ? std::string_view(p, nBytes) : std::string_view();
        };
        // Reads the rows the statement gives into batches; false once the
        // search is given up.
        std::size_t nRow = 0;
        auto readRows = [&] {
            int rc;
            for (; (rc = sqlite3_step(s)) == SQLITE_ROW; ++nRow) {
                if (nRow % 256 == 0 && isCancelled && isCancelled())
                    return false;
                const std::string_view path = blob(0);
                if (!isWanted(path))
                    continue;
                const long long nNotes = sqlite3_column_int64(s, 4);
                if (nNotes < 0 || nNotes > 0xFFFFFFFFLL)
                    continue;
                CEntryBatch::CEntry entry;
                entry.nNotes = static_cast<std::size_t>(nNotes);
                if (bEarCode) {
                    // An entry made without its lines (-1) has no ear code: its
                    // file is read.
                    const long long nLineNotes = sqlite3_column_int64(s, 8);
                    if (nLineNotes < 0 || nLineNotes > 0xFFFFFFFFLL)
                        continue;
                    entry.nLineNotes = static_cast<std::size_t>(nLineNotes);
                }
                entry.stamp.nSize = static_cast<std::uint64_t>(sqlite3_column_int64(s, 1));
                entry.stamp.nMtimeNs = sqlite3_column_int64(s, 2);
                entry.stamp.nInode = static_cast<std::uint64_t>(sqlite3_column_int64(s, 3));
                entry.stamp.nDevice = static_cast<std::uint64_t>(sqlite3_column_int64(s, 6));
                entry.stamp.nCtimeNs = sqlite3_column_int64(s, 7);
                entry.nPathSize = path.size();
                entry.nPath = keep(path);
                const std::string_view codes = blob(5);
                entry.nCodesSize = codes.size();
                entry.nCodes = keep(codes);
                if (bEarCode) {
                    const std::string_view lines = blob(9);
                    entry.nLinesSize = lines.size();
                    entry.nLines = keep(lines);
                }
                batch->entries.push_back(entry);
                if (batch->entries.size() >= kBatchEntries || batch->text.size() >= kBatchBytes)
                    send();
            }
            if (rc != SQLITE_DONE)
                ThrowSqlite(pDb, rc, "reading the cache");
            return true;
        };
        if (ranges.empty())
            readRows();
        for (const auto& [first, second] : ranges) {
            sqlite3_reset(s);
            BindPathRange(s, first, second);
            if (!readRows())
                break;
        }
        send();
        stmt.reset();
        Exec(pDb, "COMMIT");
    } catch (const CCacheError& e) {
        Exec(pDb, "ROLLBACK");
        stopWorkers();
        if (e.m_bRebuild && !m_options.bReadOnly)
            Rebuild();
        else
            Disable(e.what());
        return CCachedMatches{};
    }
    stopWorkers();
    {
        std::unique_lock lock(mutex);
        takeDone(lock, false);
    }
    if (workerError)
        std::rethrow_exception(workerError);
    return matches;
}

void CCodeCache::Rebuild()
{
    sqlite3_close_v2(m_pDb);
    m_pDb = nullptr;
    if (!RemoveCacheFiles(m_strFile)) {
        Disable("cannot remove the damaged cache " + m_strFile);
        return;
    }
    const int rc = sqlite3_open_v2(m_strFile.c_str(), &m_pDb,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    try {
        if (rc != SQLITE_OK)
            ThrowSqlite(m_pDb, rc, ("cannot open " + m_strFile).c_str());
        Load(false); // what was loaded stays; the new file is empty
    } catch (const CCacheError& e) {
        Disable(e.what());
    }
}

void CCodeCache::Flush()
{
    std::unique_lock lock(m_mutex);
    QueueBatchLocked();
    m_changed.wait(lock, [this] { return m_queue.empty() && !m_bWriting; });
}

std::string CCodeCache::Problem() const
{
    std::lock_guard lock(m_dbMutex);
    return m_strProblem;
}

void CCodeCache::Disable(const std::string& strWhy)
{
    m_bWritable = false;
    if (m_strProblem.empty())
        m_strProblem = strWhy;
}

void CCodeCache::WriteBatch(const std::vector<CPending>& pending, const std::vector<std::string>& vanished)
{
    if (!m_bWritable || (pending.empty() && vanished.empty()))
        return;
    sqlite3* const pDb = m_pDb;
    int rc = Exec(pDb, "BEGIN IMMEDIATE");
    if (rc == SQLITE_BUSY)
        return; // another program is writing: this batch is left out, not waited for
    try {
        if (rc != SQLITE_OK)
            ThrowSqlite(pDb, rc, "writing the cache");
        if (!pending.empty()) {
            Statement insert = Prepare(pDb, "INSERT OR REPLACE INTO file_codes (path, size, mtime_ns, inode, notes, "
                                            "codes, device, ctime_ns, line_notes, lines) "
                                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            sqlite3_stmt* const s = insert.get();
            for (const CPending& p : pending) {
                sqlite3_reset(s);
                sqlite3_bind_blob(s, 1, p.path.data(), static_cast<int>(p.path.size()), SQLITE_STATIC);
                sqlite3_bind_int64(s, 2, static_cast<sqlite3_int64>(p.stamp.nSize));
                sqlite3_bind_int64(s, 3, p.stamp.nMtimeNs);
                sqlite3_bind_int64(s, 4, static_cast<sqlite3_int64>(p.stamp.nInode));
                sqlite3_bind_int64(s, 5, p.codes.nNotes);
                sqlite3_bind_blob(s, 6, p.codes.packed.data(), static_cast<int>(p.codes.packed.size()),
                                  SQLITE_STATIC);
                sqlite3_bind_int64(s, 7, static_cast<sqlite3_int64>(p.stamp.nDevice));
                sqlite3_bind_int64(s, 8, p.stamp.nCtimeNs);
                // -1 for an entry made without its lines: a search by ear
                // reads the file again.
                sqlite3_bind_int64(s, 9, p.codes.bLines ? sqlite3_int64{p.codes.nLineNotes} : -1);
                // A zero-length blob, not NULL, for a file without lines.
                sqlite3_bind_blob(s, 10, p.codes.lines.empty() ? "" : p.codes.lines.data(),
                                  static_cast<int>(p.codes.lines.size()), SQLITE_STATIC);
                rc = sqlite3_step(s);
                if (rc != SQLITE_DONE)
                    ThrowSqlite(pDb, rc, "writing the cache");
            }
        }
        if (!vanished.empty()) {
            Statement drop = Prepare(pDb, "DELETE FROM file_codes WHERE path = ?");
            sqlite3_stmt* const s = drop.get();
            for (const std::string& path : vanished) {
                sqlite3_reset(s);
                sqlite3_bind_blob(s, 1, path.data(), static_cast<int>(path.size()), SQLITE_STATIC);
                rc = sqlite3_step(s);
                if (rc != SQLITE_DONE)
                    ThrowSqlite(pDb, rc, "writing the cache");
            }
        }
        rc = Exec(pDb, "COMMIT");
        if (rc == SQLITE_BUSY) {
            Exec(pDb, "ROLLBACK");
            return;
        }
        if (rc != SQLITE_OK)
            ThrowSqlite(pDb, rc, "writing the cache");
        m_bWrote = true;
    } catch (const CCacheError& e) {
        Exec(pDb, "ROLLBACK");
        // A full disk, a read-only file or a damaged one: this search writes
        // no more; what it loaded stays right, since every entry is checked.
        Disable(e.what());
    }
}

bool CCodeCache::Clear(const std::string& strFile, std::string& strProblem)
{
    strProblem.clear();
    struct stat st {};
    if (::stat(strFile.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR))
        return true; // no cache: nothing to empty
    std::string strOpenProblem;
    if (std::unique_ptr<CCodeCache> pCache = Open(strFile, strOpenProblem)) {
        const int rc = Exec(pCache->m_pDb, "DELETE FROM file_codes");
        if (rc == SQLITE_OK) {
            // Gives the pages back to the file system when no one else reads;
            // closing the cache then moves the WAL into the file and cuts it.
            Exec(pCache->m_pDb, "VACUUM");
            pCache->m_bWrote = true;
            pCache->m_bClearing = true;
            return true;
        }
        strOpenProblem = std::string("emptying the cache: ") + sqlite3_errmsg(pCache->m_pDb);
    }
    // A file that cannot be used as the cache is removed instead.
    if (RemoveCacheFiles(strFile))
        return true;
    strProblem = strOpenProblem.empty() ? "cannot remove " + strFile : strOpenProblem;
    return false;
}
