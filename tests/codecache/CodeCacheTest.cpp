// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "CachedCodeReader.h"
#include "CodeCache.h"
#include "MIDIFileReader.h"
#include "MidiWriter.h"
#include "PackedCodes.h"
#include "PitchClassMatcher.h"
#include "PitchLetters.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace miditest;

namespace {

// The codes a file has without any cache, or the error's text.
std::string DirectCode(const std::string& path, bool bIgnoreHarmony)
{
    try {
        CMIDIFileReader reader;
        return reader.ReadCode(path, bIgnoreHarmony);
    } catch (const CFileException& e) {
        return "error: " + e.GetErrorMessage();
    }
}

std::string CachedCode(CCachedCodeReader& reader, const std::string& path, bool bIgnoreHarmony)
{
    try {
        return reader.ReadCode(path, bIgnoreHarmony);
    } catch (const CFileException& e) {
        return "error: " + e.GetErrorMessage();
    }
}

// Runs SQL on a cache file with a connection of the test's own.
void Sql(const std::string& file, const std::string& sql)
{
    sqlite3* pDb = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &pDb), SQLITE_OK);
    char* szError = nullptr;
    const int rc = sqlite3_exec(pDb, sql.c_str(), nullptr, nullptr, &szError);
    const std::string error = szError ? szError : "";
    sqlite3_free(szError);
    sqlite3_close(pDb);
    ASSERT_EQ(rc, SQLITE_OK) << sql << ": " << error;
}

// Sets both classes of every packed byte of every entry to 12 to 15, which
// no note gives, as damage inside a page may.
void DamageEveryClass(const std::string& file)
{
    sqlite3* pDb = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &pDb), SQLITE_OK);
    std::vector<std::pair<sqlite3_int64, std::string>> rows;
    sqlite3_stmt* pSelect = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(pDb, "SELECT rowid, codes FROM file_codes", -1, &pSelect, nullptr), SQLITE_OK);
    while (sqlite3_step(pSelect) == SQLITE_ROW) {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(pSelect, 1));
        std::string codes(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(pSelect, 1)));
        for (char& c : codes)
            c = static_cast<char>(c | 0xCC);
        rows.emplace_back(sqlite3_column_int64(pSelect, 0), std::move(codes));
    }
    sqlite3_finalize(pSelect);
    sqlite3_stmt* pUpdate = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(pDb, "UPDATE file_codes SET codes = ?1 WHERE rowid = ?2", -1, &pUpdate, nullptr),
              SQLITE_OK);
    for (const auto& [nRow, codes] : rows) {
        sqlite3_bind_blob(pUpdate, 1, codes.data(), static_cast<int>(codes.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(pUpdate, 2, nRow);
        EXPECT_EQ(sqlite3_step(pUpdate), SQLITE_DONE);
        sqlite3_reset(pUpdate);
    }
    sqlite3_finalize(pUpdate);
    sqlite3_close(pDb);
    ASSERT_FALSE(rows.empty());
}

class CodeCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_dir.path() / "songs/sub");
        for (int i = 0; i < 60; ++i) {
            const std::string path = m_dir / ("songs/" + std::string(i % 2 ? "sub/" : "") + "s" + std::to_string(i) + ".mid");
            WriteFile(path, RandomSong(static_cast<std::uint32_t>(i + 1), 2 + i % 5, 20 + i * 3));
            m_files.push_back(path);
        }
        // Long songs: their entries need pages beyond the first.
        for (int i = 0; i < 4; ++i) {
            const std::string path = m_dir / ("songs/long" + std::to_string(i) + ".mid");
            WriteFile(path, RandomSong(static_cast<std::uint32_t>(100 + i), 16, 2000));
            m_files.push_back(path);
        }
        WriteFile(m_dir / "songs/not-midi.mid", Bytes{'R', 'I', 'F', 'F', 0, 0});
        WriteFile(m_dir / "songs/empty.mid", Bytes{});
        m_files.push_back(m_dir / "songs/not-midi.mid");
        m_files.push_back(m_dir / "songs/empty.mid");
        m_files.push_back(m_dir / "songs/missing.mid");
    }

    // Reads every file through the cache file opened with options, twice over
    // (the second time from what the first wrote), and expects each code to
    // be the one read without a cache. Returns the problem of the last open.
    std::string ExpectRightCodes(const CCodeCache::COpenOptions& options = {})
    {
        std::string strProblem;
        for (int nRound = 0; nRound < 2; ++nRound) {
            std::unique_ptr<CCodeCache> pCache = CCodeCache::Open(m_cacheFile, strProblem, options);
            CCachedCodeReader reader(pCache.get());
            for (const std::string& path : m_files)
                for (const bool bIgnoreHarmony : {false, true})
                    EXPECT_EQ(CachedCode(reader, path, bIgnoreHarmony), DirectCode(path, bIgnoreHarmony))
                        << path << (bIgnoreHarmony ? " without harmony" : "") << ", round " << nRound;
            if (pCache && strProblem.empty())
                strProblem = (pCache->Flush(), pCache->Problem());
        }
        return strProblem;
    }

    std::size_t LoadedEntries()
    {
        std::string strProblem;
        const std::unique_ptr<CCodeCache> pCache = CCodeCache::Open(m_cacheFile, strProblem);
        return pCache ? pCache->LoadedEntries() : 0;
    }

    TempDir m_dir;
    std::string m_cacheFile = m_dir / "cache/midi/codes.sqlite";
    std::vector<std::string> m_files;
};

} // namespace

TEST(CodeCachePath, FollowsXdgCacheHome)
{
    const char* szSaved = std::getenv("XDG_CACHE_HOME");
    const std::string saved = szSaved ? szSaved : "";
    ::setenv("XDG_CACHE_HOME", "/x/cache", 1);
    EXPECT_EQ(CCodeCache::DefaultPath(), "/x/cache/midi/codes.sqlite");
    ::setenv("HOME", "/home/u", 1);
    for (const char* szValue : {"", "relative/cache"}) {
        ::setenv("XDG_CACHE_HOME", szValue, 1);
        EXPECT_EQ(CCodeCache::DefaultPath(), "/home/u/.cache/midi/codes.sqlite") << szValue;
    }
    ::unsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(CCodeCache::DefaultPath(), "/home/u/.cache/midi/codes.sqlite");
    ::setenv("XDG_CACHE_HOME", saved.c_str(), 1);
}

TEST_F(CodeCache, CodesComeBackFromTheCacheAsTheFilesGiveThem)
{
    EXPECT_EQ(ExpectRightCodes(), "");
    // Every readable file has its entry; the missing one has none.
    EXPECT_EQ(LoadedEntries(), m_files.size() - 1);

    // The second search reads no file: the entry answers while the stamp is
    // unchanged. A change of mode moves the change time: no longer a hit.
    const std::string& path = m_files[3];
    std::string strProblem;
    const std::unique_ptr<CCodeCache> pCache = CCodeCache::Open(m_cacheFile, strProblem);
    ASSERT_TRUE(pCache);
    std::string code;
    CFileStamp stamp;
    ASSERT_TRUE(StatFileStamp(path, stamp));
    EXPECT_TRUE(pCache->Find(path, stamp, true, code));
    EXPECT_EQ(code, DirectCode(path, true));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(::chmod(path.c_str(), 0400), 0);
    ASSERT_TRUE(StatFileStamp(path, stamp));
    EXPECT_FALSE(pCache->Find(path, stamp, true, code));
}

// A file that this process cannot read has no stamp: the cache never answers
// for it, and reading it says why. Checked as an unprivileged user.
TEST_F(CodeCache, AnUnreadableFileIsNeverAHit)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs to run as root to become another user";
    EXPECT_EQ(ExpectRightCodes(), "");
    for (std::filesystem::path p = m_dir.path(); p != p.root_path(); p = p.parent_path())
        ::chmod(p.c_str(), 0755);
    const std::string mine = m_files[2];
    const std::string theirs = m_files[3];
    ASSERT_EQ(::chown(mine.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(mine.c_str(), 0400), 0);
    ASSERT_EQ(::chmod(theirs.c_str(), 0600), 0); // root's own
    ASSERT_EQ(::chmod(m_cacheFile.c_str(), 0644), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(10);
        std::string strProblem;
        CCodeCache::COpenOptions options;
        options.bReadOnly = true;
        std::unique_ptr<CCodeCache> pCache = CCodeCache::Open(m_cacheFile, strProblem, options);
        if (!pCache)
            ::_exit(11);
        CFileStamp stamp;
        if (!StatFileStamp(mine, stamp) || StatFileStamp(theirs, stamp))
            ::_exit(12);
        CCachedCodeReader reader(pCache.get());
        if (CachedCode(reader, mine, false) != DirectCode(mine, false))
            ::_exit(13);
        if (CachedCode(reader, theirs, false) != "error: Access to " + theirs + " was denied.")
            ::_exit(14);
        ::_exit(0);
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Emptying a large cache leaves a small file and no WAL beside it; a search
// that wrote leaves no WAL either.
TEST_F(CodeCache, ClearingLeavesASmallFile)
{
    auto sizeOf = [](const std::string& path) {
        std::error_code ec;
        const auto n = std::filesystem::file_size(path, ec);
        return ec ? std::uintmax_t{0} : n;
    };
    {
        std::string strProblem;
        std::unique_ptr<CCodeCache> pCache = CCodeCache::Open(m_cacheFile, strProblem);
        ASSERT_TRUE(pCache) << strProblem;
        CFileCodes codes;
        for (int i = 0; i < 200000; ++i)
            codes.strAll += "cdefgab"[(i * 7 + i / 3) % 7];
        codes.strWithoutHarmony = codes.strAll;
        CPackedCodes packed;
        packed.bPacked = PackCodes(codes, packed.packed);
        packed.nNotes = static_cast<std::uint32_t>(codes.strAll.size());
        ASSERT_TRUE(packed.bPacked);
        for (int i = 0; i < 200; ++i)
            pCache->Store("/m/f" + std::to_string(i) + ".mid", CFileStamp{1, 2, 3, 4, 5}, packed);
    }
    EXPECT_GT(sizeOf(m_cacheFile), std::uintmax_t{10} << 20);
    EXPECT_EQ(sizeOf(m_cacheFile + "-wal"), 0u);
    std::string strProblem;
    ASSERT_TRUE(CCodeCache::Clear(m_cacheFile, strProblem)) << strProblem;
    EXPECT_LT(sizeOf(m_cacheFile) + sizeOf(m_cacheFile + "-wal"), std::uintmax_t{1} << 20);
    EXPECT_EQ(LoadedEntries(), 0u);
}

// Each way a file can change between two searches, even to the same size in
// the same second, is seen: the file is read again.
TEST_F(CodeCache, AChangedFileIsReadAgain)
{
    const std::string path = m_files[0];
    struct Change {
        const char* szName;
        std::function<void()> make;
    };
    auto setTime = [&](const timespec& when) {
        const timespec times[2] = {when, when};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    };
    auto timeOf = [&] {
        struct stat st {};
        ::stat(path.c_str(), &st);
        return st.st_mtim;
    };
    // Same length, other notes: the key of every note raised.
    Bytes other = BuildFile({Melody({61, 63, 65, 66})});
    Bytes same = BuildFile({Melody({60, 62, 64, 65})});
    const Change changes[] = {
        {"rewritten in place, same size, time differs by a nanosecond",
         [&] {
             const timespec before = timeOf();
             WriteFile(path, other);
             timespec later = before;
             later.tv_nsec = (later.tv_nsec + 1) % 1000000000;
             setTime(later);
         }},
        {"replaced by another file (new inode), same size and time",
         [&] {
             const timespec before = timeOf();
             WriteFile(path + ".new", other);
             std::filesystem::rename(path + ".new", path);
             setTime(before);
         }},
        {"rewritten in place, same size, the same time put back",
         [&] {
             const timespec before = timeOf();
             // Past the change time's tick, so that the write moves it.
             std::this_thread::sleep_for(std::chrono::milliseconds(20));
             WriteFile(path, other);
             setTime(before);
         }},
        {"grown, same time",
         [&] {
             const timespec before = timeOf();
             Bytes longer = other;
             longer.insert(longer.end(), {0, 0, 0});
             WriteFile(path, longer);
             setTime(before);
         }},
    };
    for (const Change& change : changes) {
        WriteFile(path, same);
        EXPECT_EQ(ExpectRightCodes(), "");
        change.make();
        EXPECT_EQ(ExpectRightCodes(), "") << change.szName;
        std::string strProblem;
        const std::unique_ptr<CCodeCache> pCache = CCodeCache::Open(m_cacheFile, strProblem);
        CCachedCodeReader reader(pCache.get());
        EXPECT_EQ(CachedCode(reader, path, false), "CDfF") << change.szName;
    }
}

// A cache file that cannot be used as it is never gives a wrong code: it is
// rebuilt, or the search goes on without it and the problem is told.
TEST_F(CodeCache, BadCacheFilesNeverGiveWrongCodes)
{
    auto overwrite = [this](std::size_t nOffset, std::size_t nBytes) {
        std::fstream f(m_cacheFile, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(static_cast<std::streamoff>(nOffset));
        for (std::size_t i = 0; i < nBytes; ++i)
            f.put(static_cast<char>(0xA5 ^ i));
    };
    const struct {
        const char* szName;
        std::function<void()> damage;
        CCodeCache::COpenOptions options;
        bool bRebuilt;    // the damaged file is made anew and then holds every entry
        bool bProblem;    // the cache tells why it was not used or written
    } cases[] = {
        {"garbage over the header", [&] { overwrite(0, 100); }, {}, true, false},
        {"garbage over the pages", [&] { overwrite(4096, std::filesystem::file_size(m_cacheFile) - 8192); }, {}, true, false},
        {"truncated", [&] { std::filesystem::resize_file(m_cacheFile, std::filesystem::file_size(m_cacheFile) / 2); },
         {}, true, false},
        {"older layout",
         [&] { Sql(m_cacheFile, "DROP TABLE file_codes; CREATE TABLE codes (path TEXT, code TEXT);"
                                "INSERT INTO codes VALUES ('x', 'cde'); PRAGMA user_version = 0;"); },
         {}, true, false},
        {"older layout with the same table name",
         [&] { Sql(m_cacheFile, "DROP TABLE file_codes; CREATE TABLE file_codes (path TEXT, code TEXT);"
                                "PRAGMA user_version = 0;"); },
         {}, true, false},
        {"the layout before the lines for a search by ear",
         [&] { Sql(m_cacheFile, "DROP TABLE file_codes; CREATE TABLE file_codes (path BLOB PRIMARY KEY NOT NULL,"
                                " size INTEGER NOT NULL, mtime_ns INTEGER NOT NULL, inode INTEGER NOT NULL,"
                                " device INTEGER NOT NULL, ctime_ns INTEGER NOT NULL, notes INTEGER NOT NULL,"
                                " codes BLOB NOT NULL); PRAGMA user_version = 2;"); },
         {}, true, false},
        {"classes no note gives", [&] { DamageEveryClass(m_cacheFile); }, {}, true, false},
        {"newer layout", [&] { Sql(m_cacheFile, "PRAGMA user_version = 99;"); }, {}, false, true},
        {"read-only", [] {}, {true, 0}, false, true},
        // An emptied cache that may not grow beyond the pages it has (the
        // least SQLite allows).
        {"full disk", [&] { Sql(m_cacheFile, "DELETE FROM file_codes; VACUUM;"); }, {false, 1}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        std::filesystem::remove_all(m_dir.path() / "cache");
        // A cache holding the entries of half the files.
        {
            std::string strProblem;
            std::unique_ptr<CCodeCache> pCache = CCodeCache::Open(m_cacheFile, strProblem);
            ASSERT_TRUE(pCache) << strProblem;
            CCachedCodeReader reader(pCache.get());
            for (std::size_t i = 0; i < m_files.size(); i += 2)
                CachedCode(reader, m_files[i], false);
        }
        c.damage();
        const std::string strProblem = ExpectRightCodes(c.options);
        EXPECT_EQ(!strProblem.empty(), c.bProblem) << strProblem;
        if (c.bRebuilt) {
            EXPECT_EQ(LoadedEntries(), m_files.size() - 1);
        }
    }
    // The newer program's file is left as it was.
    Sql(m_cacheFile, "PRAGMA user_version = 99;");
    std::string strProblem;
    EXPECT_FALSE(CCodeCache::Open(m_cacheFile, strProblem));
    EXPECT_NE(strProblem.find("newer"), std::string::npos) << strProblem;
    EXPECT_TRUE(CCodeCache::Clear(m_cacheFile, strProblem)) << strProblem;
    EXPECT_EQ(LoadedEntries(), 0u);
}

TEST_F(CodeCache, AFolderThatCannotBeMadeLeavesTheCacheUnused)
{
    WriteFile(m_dir / "cache", Bytes{'x'}); // a file where the folder should be
    std::string strProblem;
    EXPECT_FALSE(CCodeCache::Open(m_cacheFile, strProblem));
    EXPECT_FALSE(strProblem.empty());
    EXPECT_NE(ExpectRightCodes(), "");
}

// Another program writing at the same moment: this search's batch is left
// out instead of waited for, and nothing is reported; the entries come with
// a later search.
TEST_F(CodeCache, ABusyCacheIsNotWaitedFor)
{
    EXPECT_EQ(ExpectRightCodes(), "");
    Sql(m_cacheFile, "DELETE FROM file_codes");
    sqlite3* pOther = nullptr;
    ASSERT_EQ(sqlite3_open(m_cacheFile.c_str(), &pOther), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(pOther, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(ExpectRightCodes(), "");
    sqlite3_exec(pOther, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(pOther);
    EXPECT_EQ(LoadedEntries(), 0u);
    EXPECT_EQ(ExpectRightCodes(), "");
    EXPECT_EQ(LoadedEntries(), m_files.size() - 1);
}

// Two processes searching the same files through one cache at once, each
// several times: every code right in both.
TEST_F(CodeCache, TwoProcessesAtOnce)
{
    std::vector<pid_t> children;
    for (int nChild = 0; nChild < 2; ++nChild) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int nWrong = 0;
            for (int nRound = 0; nRound < 6; ++nRound) {
                std::string strProblem;
                std::unique_ptr<CCodeCache> pCache = CCodeCache::Open(m_cacheFile, strProblem);
                CCachedCodeReader reader(pCache.get());
                for (const std::string& path : m_files)
                    for (const bool bIgnoreHarmony : {false, true}) {
                        // The other process may replace the file between the
                        // readings: the cache must answer with what the file
                        // held just before or just after.
                        const std::string before = DirectCode(path, bIgnoreHarmony);
                        const std::string cached = CachedCode(reader, path, bIgnoreHarmony);
                        nWrong += cached != before && cached != DirectCode(path, bIgnoreHarmony);
                    }
                if (nChild == 0 && nRound == 2) {
                    // Changed while the other searches, replaced whole as editors save.
                    const std::filesystem::path fresh = m_files[5] + ".new";
                    WriteFile(fresh, RandomSong(99, 3, 50));
                    std::filesystem::rename(fresh, m_files[5]);
                }
            }
            ::_exit(nWrong == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    EXPECT_EQ(ExpectRightCodes(), "");
}

TEST_F(CodeCache, EntriesOfVanishedFilesAreDroppedAfterAWalk)
{
    EXPECT_EQ(ExpectRightCodes(), "");
    const std::string songs = m_dir / "songs";
    std::filesystem::remove(m_files[0]); // songs/s0.mid
    std::filesystem::remove(m_files[1]); // songs/sub/s1.mid
    // The walk handed out songs/s2.mid only: the other files that still exist
    // keep their entries, as if reached another way or not listed.
    std::string strProblem;
    {
        std::unique_ptr<CCodeCache> pCache = CCodeCache::Open(m_cacheFile, strProblem);
        ASSERT_TRUE(pCache);
        pCache->DropVanished(m_dir / "songs/sub", {});
        pCache->DropVanished(songs, {m_files[2]});
        pCache->DropVanished(m_dir / "son", {}); // a prefix of a name is no folder above it
    }
    EXPECT_EQ(LoadedEntries(), m_files.size() - 3);
    const std::unique_ptr<CCodeCache> pCache = CCodeCache::Open(m_cacheFile, strProblem);
    std::string code;
    for (const std::string& path : m_files) {
        CFileStamp stamp;
        if (StatFileStamp(path, stamp)) {
            EXPECT_TRUE(pCache->Find(path, stamp, false, code)) << path;
        }
    }
}

TEST_F(CodeCache, RelativePathsAreKeptAbsolute)
{
    const std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::current_path(m_dir.path() / "songs");
    std::string strProblem;
    {
        std::unique_ptr<CCodeCache> pCache = CCodeCache::Open(m_cacheFile, strProblem);
        CCachedCodeReader reader(pCache.get());
        EXPECT_EQ(CachedCode(reader, "s0.mid", false), DirectCode(m_files[0], false));
    }
    std::filesystem::current_path(saved);
    EXPECT_EQ(CCodeCache::AbsolutePath("/a/b.mid"), "/a/b.mid");
    const std::unique_ptr<CCodeCache> pCache = CCodeCache::Open(m_cacheFile, strProblem);
    std::string code;
    CFileStamp stamp;
    ASSERT_TRUE(StatFileStamp(m_files[0], stamp));
    EXPECT_TRUE(pCache->Find(m_files[0], stamp, false, code));
}

namespace {

// MatchEntries with a match that keeps each code it is given (in letters) and
// returns its place among them.
CCachedMatches MatchKeepingCodes(CCodeCache& cache, const std::vector<std::string>& folders,
                                 const std::vector<std::string>& files, bool bIgnoreHarmony,
                                 std::vector<std::string>& codes)
{
    std::mutex mutex; // match is called on several threads at once
    return cache.MatchEntries(
        folders, files, bIgnoreHarmony,
        [&codes, &mutex](std::string_view classes) {
            std::string letters;
            CPitchClassMatcher::ToLetters(classes, letters);
            const std::lock_guard lock(mutex);
            codes.push_back(letters);
            return static_cast<int>(codes.size()) - 1;
        },
        {});
}

std::unique_ptr<CCodeCache> OpenWithoutLoading(const std::string& file, std::string& strProblem)
{
    CCodeCache::COpenOptions options;
    options.bLoadEntries = false;
    return CCodeCache::Open(file, strProblem, options);
}

} // namespace

// A search of every note enters its files with their classes alone, their
// harmony notes not judged: such entries answer for the code of every note,
// loaded and where they lie, and a search without harmony notes passes them
// over and reads the files again, which makes the entries whole.
TEST_F(CodeCache, EntriesOfClassesAloneServeTheCodeOfEveryNoteOnly)
{
    std::string strProblem;
    {
        const std::unique_ptr<CCodeCache> pCache = CCodeCache::Open(m_cacheFile, strProblem);
        ASSERT_TRUE(pCache) << strProblem;
        CCachedCodeReader reader(pCache.get());
        for (const std::string& path : m_files)
            EXPECT_EQ(CachedCode(reader, path, false), DirectCode(path, false)) << path;
        pCache->Flush();
    }
    std::vector<std::string> readable;
    for (const std::string& path : m_files)
        if (CFileStamp stamp; StatFileStamp(path, stamp))
            readable.push_back(path);
    // Half a byte a note: no harmony bits.
    Sql(m_cacheFile,
        "CREATE TABLE checked AS SELECT count(*) AS n FROM file_codes WHERE length(codes) = (notes + 1) / 2");
    {
        sqlite3* pDb = nullptr;
        ASSERT_EQ(sqlite3_open(m_cacheFile.c_str(), &pDb), SQLITE_OK);
        sqlite3_stmt* pSelect = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(pDb, "SELECT n FROM checked", -1, &pSelect, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(pSelect), SQLITE_ROW);
        EXPECT_EQ(static_cast<std::size_t>(sqlite3_column_int64(pSelect, 0)), readable.size());
        sqlite3_finalize(pSelect);
        sqlite3_close(pDb);
    }
    Sql(m_cacheFile, "DROP TABLE checked");

    auto matchAll = [&](bool bIgnoreHarmony) {
        const std::unique_ptr<CCodeCache> pCache = OpenWithoutLoading(m_cacheFile, strProblem);
        EXPECT_TRUE(pCache) << strProblem;
        std::vector<std::string> codes;
        CCachedMatches matches = MatchKeepingCodes(*pCache, {m_dir / "songs"}, {}, bIgnoreHarmony, codes);
        std::size_t nFound = 0;
        for (const std::string& path : readable) {
            CFileStamp stamp;
            EXPECT_TRUE(StatFileStamp(path, stamp)) << path;
            if (const std::optional<int> nResult = matches.Take(path, stamp)) {
                ++nFound;
                EXPECT_EQ(codes.at(static_cast<std::size_t>(*nResult)), DirectCode(path, bIgnoreHarmony)) << path;
            }
        }
        return nFound;
    };
    // A file of no notes has nothing to judge: its entry is whole.
    const auto nNoNotes = static_cast<std::size_t>(std::count_if(
        readable.begin(), readable.end(), [](const std::string& path) { return DirectCode(path, false).empty(); }));
    EXPECT_EQ(nNoNotes, 2u); // not-midi.mid and empty.mid
    EXPECT_EQ(matchAll(false), readable.size());
    EXPECT_EQ(matchAll(true), nNoNotes);
    {
        const std::unique_ptr<CCodeCache> pCache = CCodeCache::Open(m_cacheFile, strProblem);
        ASSERT_TRUE(pCache) << strProblem;
        EXPECT_EQ(pCache->LoadedEntries(), readable.size());
        for (const std::string& path : readable) {
            CFileStamp stamp;
            ASSERT_TRUE(StatFileStamp(path, stamp));
            std::string code;
            EXPECT_TRUE(pCache->Find(path, stamp, false, code)) << path;
            EXPECT_EQ(code, DirectCode(path, false)) << path;
            EXPECT_EQ(pCache->Find(path, stamp, true, code), DirectCode(path, false).empty()) << path;
        }
    }
    // Read again without harmony notes: whole entries, for both codes.
    EXPECT_EQ(ExpectRightCodes(), "");
    EXPECT_EQ(matchAll(true), readable.size());
    EXPECT_EQ(matchAll(false), readable.size());
}

// Matching where the entries lie: the match gets the code of each entry below
// the folders or among the files asked for, and a file's result holds only
// while its stamp is the one cached. Entries never taken are told apart.
TEST_F(CodeCache, MatchEntriesGivesTheCodesOfTheFilesAskedFor)
{
    EXPECT_EQ(ExpectRightCodes(), "");
    const std::string sub = m_dir / "songs/sub";
    const std::string single = m_files[0]; // songs/s0.mid, outside sub
    const std::string changed = m_files[1];
    const std::string removed = m_files[3];
    WriteFile(changed, RandomSong(999, 3, 40));
    std::filesystem::remove(removed);

    for (const bool bIgnoreHarmony : {false, true}) {
        SCOPED_TRACE(bIgnoreHarmony ? "without harmony" : "all notes");
        std::string strProblem;
        const std::unique_ptr<CCodeCache> pCache = OpenWithoutLoading(m_cacheFile, strProblem);
        ASSERT_TRUE(pCache) << strProblem;
        EXPECT_EQ(pCache->LoadedEntries(), 0u);
        std::vector<std::string> codes;
        CCachedMatches matches = MatchKeepingCodes(*pCache, {sub}, {single}, bIgnoreHarmony, codes);
        std::size_t nAsked = 0;
        for (const std::string& path : m_files) {
            const bool bAsked = path == single || path.starts_with(sub + "/");
            nAsked += bAsked && std::filesystem::exists(path);
            CFileStamp stamp;
            if (!StatFileStamp(path, stamp))
                continue;
            const std::optional<int> nResult = matches.Take(path, stamp);
            EXPECT_EQ(nResult.has_value(), bAsked && path != changed) << path;
            if (nResult) {
                EXPECT_EQ(codes.at(static_cast<std::size_t>(*nResult)), DirectCode(path, bIgnoreHarmony)) << path;
            }
        }
        EXPECT_EQ(matches.Size(), nAsked + 1); // the removed file's entry too
        EXPECT_EQ(matches.Unseen(sub), std::vector<std::string>{removed});
        EXPECT_EQ(matches.Unseen(m_dir / "songs"), std::vector<std::string>{removed});

        // Stopped at once, it matches nothing.
        const CCachedMatches none = pCache->MatchEntries(
            {m_dir / "songs"}, {}, bIgnoreHarmony, [](std::string_view) { return 0; }, [] { return true; });
        EXPECT_EQ(none.Size(), 0u);
    }

    // Entries holding classes no note gives are passed over: their files are
    // read again.
    DamageEveryClass(m_cacheFile);
    for (const bool bIgnoreHarmony : {false, true}) {
        std::string strProblem;
        const std::unique_ptr<CCodeCache> pCache = OpenWithoutLoading(m_cacheFile, strProblem);
        ASSERT_TRUE(pCache) << strProblem;
        std::vector<std::string> codes;
        EXPECT_EQ(MatchKeepingCodes(*pCache, {sub}, {single}, bIgnoreHarmony, codes).Size(), 0u);
        EXPECT_TRUE(codes.empty());
    }
}

// Thousands of entries, matched a batch at a time on several threads: every
// entry asked for gets its own code's result, whatever thread matched it,
// and a search stopped part way keeps only right results.
TEST_F(CodeCache, MatchEntriesGivesEachOfManyEntriesItsOwnResult)
{
    constexpr int kEntries = 3000;
    auto codeOf = [](int i) {
        CFileCodes codes;
        for (int n = 0; n < 20 + i % 500; ++n)
            codes.strAll += "cdefgab"[(i + n * (1 + i % 5)) % 7];
        codes.strWithoutHarmony = codes.strAll;
        return codes;
    };
    // The result a code gives: its length and first notes, read back.
    auto resultOf = [](std::string_view classes) {
        return static_cast<int>(classes.size()) * 1000 + static_cast<int>(classes[0]) * 12 + static_cast<int>(classes[1]);
    };
    const CFileStamp stamp{1, 2, 3, 4, 5};
    {
        std::string strProblem;
        std::unique_ptr<CCodeCache> pCache = CCodeCache::Open(m_cacheFile, strProblem);
        ASSERT_TRUE(pCache) << strProblem;
        for (int i = 0; i < kEntries; ++i) {
            CPackedCodes packed;
            const CFileCodes codes = codeOf(i);
            packed.bPacked = PackCodes(codes, packed.packed);
            packed.nNotes = static_cast<std::uint32_t>(codes.strAll.size());
            ASSERT_TRUE(packed.bPacked);
            pCache->Store((i % 7 == 0 ? "/elsewhere/f" : "/m/f") + std::to_string(i) + ".mid", stamp, packed);
        }
    }
    std::string strProblem;
    const std::unique_ptr<CCodeCache> pCache = OpenWithoutLoading(m_cacheFile, strProblem);
    ASSERT_TRUE(pCache) << strProblem;
    std::atomic<int> nCalls{0};
    auto expectRight = [&](CCachedMatches& matches) {
        std::size_t nFound = 0;
        for (int i = 0; i < kEntries; ++i) {
            const std::string path = (i % 7 == 0 ? "/elsewhere/f" : "/m/f") + std::to_string(i) + ".mid";
            const std::optional<int> nResult = matches.Take(path, stamp);
            if (!nResult)
                continue;
            ++nFound;
            EXPECT_NE(i % 7, 0) << path << " was not asked for";
            std::string classes;
            for (const char c : codeOf(i).strAll)
                classes += static_cast<char>(kPitchClassOfLetter[static_cast<unsigned char>(c)]);
            EXPECT_EQ(*nResult, resultOf(classes)) << path;
        }
        return nFound;
    };
    CCachedMatches all = pCache->MatchEntries({"/m"}, {}, false, [&](std::string_view classes) {
        ++nCalls;
        return resultOf(classes);
    }, {});
    EXPECT_EQ(expectRight(all), static_cast<std::size_t>(kEntries - (kEntries + 6) / 7));
    EXPECT_EQ(nCalls.load(), kEntries - (kEntries + 6) / 7);

    std::atomic<int> nAsked{0};
    CCachedMatches some = pCache->MatchEntries({"/m"}, {}, false, resultOf, [&] { return ++nAsked > 3; });
    const std::size_t nSome = expectRight(some);
    EXPECT_GT(nSome, 0u);
    EXPECT_LT(nSome, static_cast<std::size_t>(kEntries - (kEntries + 6) / 7));
}

// A search below a few folders of a large cache reads their entries alone,
// by their paths: it must take every entry below them and no other, folders
// whose names only begin alike included, whichever way the entries are read.
TEST_F(CodeCache, MatchEntriesBelowFewOfManyFoldersTakesTheirEntriesAlone)
{
    const std::vector<std::string> below = {"/small/a.mid", "/small/sub/b.mid", "/small/\xff\x01.mid",
                                            "/few/c.mid"};
    const std::vector<std::string> beside = {"/small-b/d.mid", "/small0/e.mid", "/smallz/f.mid", "/small.mid",
                                             "/sma/g.mid", "/fewer/h.mid"};
    std::vector<std::string> all = below;
    all.insert(all.end(), beside.begin(), beside.end());
    for (int i = 0; i < 400; ++i)
        all.push_back("/many/f" + std::to_string(i) + ".mid");
    const CFileStamp stamp{1, 2, 3, 4, 5};
    {
        std::string strProblem;
        std::unique_ptr<CCodeCache> pCache = CCodeCache::Open(m_cacheFile, strProblem);
        ASSERT_TRUE(pCache) << strProblem;
        CFileCodes codes;
        codes.strAll = codes.strWithoutHarmony = "cdefgab";
        CPackedCodes packed;
        packed.bPacked = PackCodes(codes, packed.packed);
        packed.nNotes = static_cast<std::uint32_t>(codes.strAll.size());
        for (const std::string& path : all)
            pCache->Store(path, stamp, packed);
    }
    std::string strProblem;
    const std::unique_ptr<CCodeCache> pCache = OpenWithoutLoading(m_cacheFile, strProblem);
    ASSERT_TRUE(pCache) << strProblem;
    const struct {
        std::vector<std::string> folders;
        std::vector<std::string> taken;
    } cases[] = {
        {{"/small", "/few"}, below},
        {{"/small/", "/small/sub", "/few"}, below}, // one folder inside another
        {{"/small/sub"}, {"/small/sub/b.mid"}},
        {{"/many", "/small", "/few"}, {}},          // most of the entries: the whole table read
        {{"/nothing"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folders.front() + (c.folders.size() > 1 ? " and more" : ""));
        CCachedMatches matches = pCache->MatchEntries(c.folders, {}, false, [](std::string_view) { return 7; }, {});
        std::vector<std::string> taken;
        for (const std::string& path : all)
            if (const std::optional<int> nResult = matches.Take(path, stamp)) {
                EXPECT_EQ(*nResult, 7);
                bool bBelow = false;
                for (const std::string& folder : c.folders)
                    bBelow = bBelow || path.starts_with(folder.back() == '/' ? folder : folder + '/');
                EXPECT_TRUE(bBelow) << path << " was not asked for";
                taken.push_back(path);
            }
        if (!c.taken.empty())
            EXPECT_EQ(taken, c.taken);
        else if (c.folders.size() == 1)
            EXPECT_TRUE(taken.empty());
        else
            EXPECT_EQ(taken.size(), below.size() + 400);
        EXPECT_EQ(matches.Size(), taken.size());
    }
}

// Changes the lines of every entry that has lines with damage(count, bytes).
void DamageLines(const std::string& file, const std::function<void(sqlite3_int64&, std::string&)>& damage)
{
    sqlite3* pDb = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &pDb), SQLITE_OK);
    struct Row {
        sqlite3_int64 nRow;
        sqlite3_int64 nCount;
        std::string lines;
    };
    std::vector<Row> rows;
    sqlite3_stmt* pSelect = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(pDb, "SELECT rowid, line_notes, lines FROM file_codes WHERE length(lines) > 1", -1,
                                 &pSelect, nullptr),
              SQLITE_OK);
    while (sqlite3_step(pSelect) == SQLITE_ROW) {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(pSelect, 2));
        Row row{sqlite3_column_int64(pSelect, 0), sqlite3_column_int64(pSelect, 1),
                std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(pSelect, 2)))};
        damage(row.nCount, row.lines);
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(pSelect);
    sqlite3_stmt* pUpdate = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(pDb, "UPDATE file_codes SET line_notes = ?1, lines = ?2 WHERE rowid = ?3", -1,
                                 &pUpdate, nullptr),
              SQLITE_OK);
    for (const Row& row : rows) {
        sqlite3_bind_int64(pUpdate, 1, row.nCount);
        sqlite3_bind_blob(pUpdate, 2, row.lines.data(), static_cast<int>(row.lines.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(pUpdate, 3, row.nRow);
        EXPECT_EQ(sqlite3_step(pUpdate), SQLITE_DONE);
        sqlite3_reset(pUpdate);
    }
    sqlite3_finalize(pUpdate);
    sqlite3_close(pDb);
    ASSERT_FALSE(rows.empty());
}

// A search by ear gets each entry's ear code: its melody line and its lines,
// exactly as reading the file gives them. An entry whose lines are damaged
// is passed over, whatever the damage: its file is read again.
TEST_F(CodeCache, MatchEntriesGivesEarCodes)
{
    // Files with chords in the melody's channel, among the random songs.
    for (int i = 0; i < 3; ++i) {
        std::vector<Event> events;
        for (const int key : {60, 62, 64, 65, 67}) {
            for (const int chord : {72 + i, 76, 79})
                events.push_back(NoteOn(0, chord, 64, i));
            events.push_back(NoteOn(0, key, 64, i));
            events.push_back(NoteOff(96, key, 0, i));
            for (const int chord : {72 + i, 76, 79})
                events.push_back(NoteOff(0, chord, 0, i));
        }
        const std::string path = m_dir / ("songs/chords" + std::to_string(i) + ".mid");
        WriteFile(path, BuildFile({events, Melody({48, 50, 52})}));
        m_files.push_back(path);
    }
    auto matchEar = [&](std::vector<std::string>& codes) {
        std::string strProblem;
        const std::unique_ptr<CCodeCache> pCache = OpenWithoutLoading(m_cacheFile, strProblem);
        EXPECT_TRUE(pCache) << strProblem;
        if (!pCache)
            return CCachedMatches{};
        return pCache->MatchEntries(
            {m_dir / "songs"}, {}, true,
            [&codes](std::string_view classes) {
                std::string letters;
                LettersOfEarClasses(classes, letters);
                codes.push_back(letters);
                return static_cast<int>(codes.size()) - 1;
            },
            {}, true);
    };
    // What reading the file gives, empty for a file that is none.
    auto earCodeOf = [](const std::string& path) {
        CCachedCodeReader reader(nullptr);
        std::string code;
        try {
            reader.ReadEarCode(path, code);
        } catch (const CFileException&) {
            code.clear();
        }
        return code;
    };
    // Entries made by typed searches have no lines: a search by ear passes
    // them over, and reads the files again, which enters their lines.
    EXPECT_EQ(ExpectRightCodes(), "");
    std::vector<std::string> codes;
    EXPECT_EQ(matchEar(codes).Size(), 0u);
    EXPECT_TRUE(codes.empty());
    {
        std::string strProblem;
        const std::unique_ptr<CCodeCache> pCache = CCodeCache::Open(m_cacheFile, strProblem);
        ASSERT_TRUE(pCache) << strProblem;
        CCachedCodeReader reader(pCache.get());
        for (const std::string& path : m_files) {
            std::string code;
            try {
                reader.ReadEarCode(path, code);
            } catch (const CFileException&) {
            }
        }
        pCache->Flush();
    }
    // The typed codes come from these entries as well.
    EXPECT_EQ(ExpectRightCodes(), "");
    CCachedMatches matches = matchEar(codes);
    std::size_t nFound = 0;
    for (const std::string& path : m_files) {
        CFileStamp stamp;
        if (!StatFileStamp(path, stamp))
            continue;
        const std::optional<int> nResult = matches.Take(path, stamp);
        ASSERT_TRUE(nResult) << path;
        const std::string code = earCodeOf(path);
        EXPECT_EQ(codes.at(static_cast<std::size_t>(*nResult)), code) << path;
        nFound += code.find('|') != std::string::npos;
    }
    EXPECT_GE(nFound, 60u); // the songs have lines of their own

    // Damage of every kind to the lines, each passed over.
    const struct {
        const char* szName;
        std::function<void(sqlite3_int64&, std::string&)> damage;
    } damages[] = {
        {"a nibble above the break", [](sqlite3_int64&, std::string& lines) { lines[0] = '\xDD'; }},
        {"a break first", [](sqlite3_int64&, std::string& lines) { lines[0] = '\x0C'; }},
        {"a break last",
         [](sqlite3_int64& nCount, std::string& lines) {
             lines.back() = nCount % 2 ? '\xFC' : static_cast<char>((lines.back() & 0x0F) | 0xC0);
         }},
        {"two breaks in a row",
         [](sqlite3_int64&, std::string& lines) {
             lines[0] = '\xC0';
             lines[1] = static_cast<char>((lines[1] & 0xF0) | 0x0C);
         }},
        {"a byte too few", [](sqlite3_int64&, std::string& lines) { lines.pop_back(); }},
        {"a byte too many", [](sqlite3_int64&, std::string& lines) { lines += '\0'; }},
        {"a count too large", [](sqlite3_int64& nCount, std::string&) { nCount += 2; }},
        {"a count below none", [](sqlite3_int64& nCount, std::string&) { nCount = -1; }},
        {"an odd count without its padding",
         [](sqlite3_int64& nCount, std::string& lines) {
             nCount = static_cast<sqlite3_int64>(2 * lines.size() - 1);
             lines.back() = static_cast<char>(lines.back() & 0x0F);
         }},
    };
    const std::string copy = m_dir / "cache/good.sqlite";
    std::filesystem::copy_file(m_cacheFile, copy);
    for (const auto& d : damages) {
        SCOPED_TRACE(d.szName);
        std::filesystem::copy_file(copy, m_cacheFile, std::filesystem::copy_options::overwrite_existing);
        DamageLines(m_cacheFile, d.damage);
        codes.clear();
        CCachedMatches damaged = matchEar(codes);
        // Only the entries without lines to damage are matched.
        EXPECT_LT(damaged.Size(), matches.Size() - 40);
        for (const std::string& path : m_files) {
            CFileStamp stamp;
            if (!StatFileStamp(path, stamp))
                continue;
            if (const std::optional<int> nResult = damaged.Take(path, stamp)) {
                const std::string code = earCodeOf(path);
                EXPECT_EQ(codes.at(static_cast<std::size_t>(*nResult)), code) << path;
                EXPECT_EQ(code.find('|'), std::string::npos) << path;
            }
        }
    }
}

// A cache whose pages are found damaged only while matching is made anew: no
// result comes from it, nothing is reported, and what the search then reads
// fills the new file.
// One that cannot be written is no longer written, and says why.
TEST_F(CodeCache, MatchEntriesRebuildsADamagedCache)
{
    for (const bool bReadOnly : {false, true}) {
        SCOPED_TRACE(bReadOnly ? "read-only" : "writable");
        std::filesystem::remove_all(m_dir.path() / "cache");
        EXPECT_EQ(ExpectRightCodes(), "");
        Sql(m_cacheFile, "PRAGMA wal_checkpoint(TRUNCATE)"); // every page in the file itself
        {
            // Garbage over the header of the second page: the table's.
            std::fstream f(m_cacheFile, std::ios::in | std::ios::out | std::ios::binary);
            f.seekp(65536);
            for (int i = 0; i < 100; ++i)
                f.put(static_cast<char>(0xA5 ^ i));
        }
        std::string strProblem;
        CCodeCache::COpenOptions options;
        options.bLoadEntries = false;
        options.bReadOnly = bReadOnly;
        {
            const std::unique_ptr<CCodeCache> pCache = CCodeCache::Open(m_cacheFile, strProblem, options);
            ASSERT_TRUE(pCache) << strProblem;
            std::vector<std::string> codes;
            const CCachedMatches matches = MatchKeepingCodes(*pCache, {m_dir / "songs"}, {}, false, codes);
            EXPECT_EQ(matches.Size(), 0u);
            // The files read by the same search go into the new file.
            CCachedCodeReader reader(pCache.get());
            for (const std::string& path : m_files)
                EXPECT_EQ(CachedCode(reader, path, false), DirectCode(path, false)) << path;
            pCache->Flush();
            EXPECT_EQ(pCache->Problem().empty(), !bReadOnly) << pCache->Problem();
        }
        if (!bReadOnly) {
            EXPECT_EQ(LoadedEntries(), m_files.size() - 1);
        }
    }
}
