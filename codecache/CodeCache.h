// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The per-user cache of file codes: an SQLite database file (by default
// $XDG_CACHE_HOME/midi/codes.sqlite, ~/.cache/midi when the variable is not
// set) with one entry per file read by a melody search: its absolute path,
// size, modification and change times in nanoseconds, device, inode, its
// two codes packed and its lines for a search by ear, packed (an entry made
// by a typed search has no lines: a search by ear reads its file again; one
// made by a search of every note has its classes alone, its harmony notes
// not judged: a search without harmony notes reads its file again). An
// entry counts only while the file's stamp is unchanged and the file can be
// read (see StatFileStamp).
//
// A search opens the cache once: every entry is loaded with one SELECT and
// held packed in memory, so that looking a file up costs no database access
// and any number of threads may look up at once. A search that knows its
// folders before it reads any file opens the cache without loading and
// matches the cached codes where they lie instead (MatchEntries): nothing of
// the codes is kept, and that work runs beside the walk of the folders. Codes read during the search
// are written back in short batched transactions; a batch that would have to
// wait for another program's write (more than a moment) is dropped, so no
// search ever waits on another. The database is in WAL mode: readers never
// wait on a writer.
//
// A cache that cannot be used never makes a search wrong: a corrupt file, or
// one of an older layout, is rebuilt; one that cannot be opened or written
// (read-only, full disk, a newer layout) is bypassed, and Problem() says why.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <condition_variable>
#include <functional>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "CachedMatches.h"
#include "File.h"
#include "MIDIFileReader.h"

struct sqlite3;

class CCodeCache {
public:
    // The layout this program writes, kept in the file's PRAGMA user_version.
    static constexpr int kLayoutVersion = 3;

    struct COpenOptions {
        // Open the file read-only, as SQLite does when it or its folder cannot
        // be written: entries are found, and the first write fails.
        bool bReadOnly = false;
        // When above 0, the most pages the file may grow to: a full disk.
        long long nMaxPages = 0;
        // Load every entry for Find; without, Find finds nothing and the
        // entries are reached through MatchEntries.
        bool bLoadEntries = true;
    };

    // $XDG_CACHE_HOME/midi/codes.sqlite, or $HOME/.cache/midi/codes.sqlite when
    // XDG_CACHE_HOME is not set or not absolute.
    static std::string DefaultPath();

    // Opens the cache file strFile (its folder is made when missing) and loads
    // its entries. A corrupt file or one of an older layout is rebuilt empty.
    // Returns null, with strProblem saying why, when the cache cannot be used.
    static std::unique_ptr<CCodeCache> Open(const std::string& strFile, std::string& strProblem,
                                            const COpenOptions& options);
    static std::unique_ptr<CCodeCache> Open(const std::string& strFile, std::string& strProblem)
    {
        return Open(strFile, strProblem, COpenOptions{});
    }

    // Empties the cache file strFile (a file that cannot be opened as a cache
    // is removed). False, with strProblem saying why, when it could not be done.
    static bool Clear(const std::string& strFile, std::string& strProblem);

    // path when it is absolute, else the current folder, "/" and path. The
    // cache's entries are kept under these paths.
    static std::string AbsolutePath(const std::string& path);
    // The same with the current folder given (as CurrentFolder gives it):
    // a search that makes many paths absolute asks for the folder once.
    static std::string AbsolutePath(const std::string& path, const std::string& strCurrentFolder);
    // The current folder ending in "/", empty when it cannot be found.
    static std::string CurrentFolder();

    ~CCodeCache(); // writes what is still pending
    CCodeCache(const CCodeCache&) = delete;
    CCodeCache& operator=(const CCodeCache&) = delete;

    // The code of the file at strAbsPath (all notes, or without harmony notes)
    // when its entry was loaded and has exactly this stamp. Safe to call from
    // several threads at once.
    bool Find(const std::string& strAbsPath, const CFileStamp& stamp, bool bIgnoreHarmony, std::string& code) const;

    // Matches the code (all notes, or without harmony notes) of every entry
    // whose path lies below one of folders or is one of files (absolute
    // paths) with match, which gets the code as pitch classes (as
    // UnpackClasses gives them) and returns the file's result, and gives each
    // entry's result and stamp. The entries are read one after another, a
    // batch at a time, and matched on a few threads of their own while the
    // next batch is read (match is called on several threads at once); their
    // codes are not kept. Stops early, with what it has, once isCancelled
    // returns true. A cache file found damaged is made anew (nothing is
    // matched then); one that cannot be read is no longer written. With
    // bEarCode match gets the ear code instead (as
    // CMIDIFileReader::ParseEarCode gives it, as classes with
    // kLineBreakClass for each break; bIgnoreHarmony must be set), and the
    // entries without lines are passed over.
    CCachedMatches MatchEntries(const std::vector<std::string>& folders, const std::vector<std::string>& files,
                                bool bIgnoreHarmony, const std::function<int(std::string_view)>& match,
                                const std::function<bool()>& isCancelled, bool bEarCode = false);
    // The entries a matching takes: those whose absolute paths isWanted
    // takes (asked on the cache's reading thread, entry after entry). When
    // onlyBelow names folders (absolute), isWanted takes nothing outside
    // them: a few of many entries below them are then read alone, by their
    // paths.
    struct CWantedEntries {
        std::function<bool(std::string_view)> isWanted;
        std::vector<std::string> onlyBelow;
    };
    // The entries below one of folders or among files (absolute paths): the
    // entries MatchEntries takes.
    static CWantedEntries BelowOrAmong(const std::vector<std::string>& folders, std::vector<std::string> files);
    // The same for the wanted entries.
    CCachedMatches MatchEntriesWhere(const CWantedEntries& wanted, bool bIgnoreHarmony,
                                     const std::function<int(std::string_view)>& match,
                                     const std::function<bool()>& isCancelled, bool bEarCode = false);

    // Enters (or replaces) a file's codes, packed, read from the file with
    // this stamp. Written with the next batch, on the cache's own thread.
    // Safe to call from several threads at once.
    void Store(const std::string& strAbsPath, const CFileStamp& stamp, CPackedCodes packed);

    // After a complete walk of strAbsFolder: drops the loaded entries below it
    // whose paths the walk did not hand out (walked) and whose files no longer
    // exist. Entries of files that still exist (reached another way, or in a
    // folder the walk could not list) stay.
    void DropVanished(const std::string& strAbsFolder, const std::unordered_set<std::string>& walked);

    // Drops the entries of these paths whose files no longer exist.
    void DropIfVanished(std::vector<std::string> paths);

    // Writes the pending entries and drops now.
    void Flush();

    // Why the cache stopped being written (empty while it works), for the one
    // line midisearch prints.
    std::string Problem() const;

    // Number of entries loaded when opened.
    std::size_t LoadedEntries() const { return m_entries.size(); }

private:
    // An entry as loaded: its packed codes are m_codes[nOffset ...
    // nOffset + PackedSize(nNotes)).
    struct CEntry {
        CFileStamp stamp;
        std::uint32_t nNotes = 0;
        bool bHarmony = true; // false: classes alone, PackedClassesSize(nNotes) bytes
        std::size_t nOffset = 0;
    };
    struct CPending {
        std::string path;
        CFileStamp stamp;
        CPackedCodes codes;
    };

    CCodeCache(sqlite3* pDb, std::string strFile, const COpenOptions& options);
    // Checks the layout, readies the file for writing and, with
    // bLoadEntries, loads every entry; throws on any failure.
    void Load(bool bLoadEntries);
    // Makes a damaged cache file anew, empty; m_dbMutex must be held.
    void Rebuild();
    // Writes a batch in one transaction; m_dbMutex must be held.
    void WriteBatch(const std::vector<CPending>& pending, const std::vector<std::string>& vanished);
    void Disable(const std::string& strWhy);

    sqlite3* m_pDb;
    const std::string m_strFile;
    const COpenOptions m_options;
    // Every entry loaded, keyed by path. The paths and the packed codes are
    // held in two blocks of their own rather than a string each: a search
    // over many files loads them quickly and keeps them compact. Not changed
    // after Load.
    struct CBlockDeleter {
        std::size_t nSize; // set with the block; unused while it holds none
        void operator()(char* p) const;
    };
    using CBlock = std::unique_ptr<char, CBlockDeleter>;
    // A block of nSize bytes for loaded entries, in huge pages where the
    // system offers them: touching many small pages for the first time is
    // what loading a large cache would otherwise spend most of its time on.
    static CBlock MakeBlock(std::size_t nSize);
    CBlock m_paths;
    CBlock m_codes;
    std::unordered_map<std::string_view, CEntry> m_entries;
    struct CBatch {
        std::vector<CPending> pending;
        std::vector<std::string> vanished;
    };
    // Hands the batch gathered so far to the writing thread (m_mutex held).
    void QueueBatchLocked();
    // The writing thread: writes the queued batches one after another, so
    // that the threads that read files never wait on the database.
    void WriterLoop();

    // The batch being gathered and the batches waiting to be written.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    CBatch m_gathering;
    std::size_t m_nPendingBytes = 0;
    std::deque<CBatch> m_queue;
    bool m_bWriting = false; // a batch is being written
    bool m_bStopWriter = false;
    std::thread m_writer;     // started with the first batch
    mutable std::mutex m_dbMutex; // the database, m_bWritable and m_strProblem
    bool m_bWritable = true;
    std::string m_strProblem;
    // Something was written: the WAL is checkpointed and cut when closing,
    // waiting a little for readers when the cache was emptied.
    bool m_bWrote = false;
    bool m_bClearing = false;
};
