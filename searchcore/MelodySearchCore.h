// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one melody search under the windows and both tools. The caller adds the
// files to search one after another (as a walk finds them, or as the
// catalogue's rows name them) and gets every file's result back on its own
// thread, in the order the files were added, while they are found.
//
// Files are read on a few worker threads. With a cache of file codes, the
// cached codes of the files to come (below the folders given, or the files
// named) are matched on a thread of their own, where they lie in the cache,
// while the caller adds files; a file whose stamp is still its entry's is then
// answered without being opened. Nothing of the cached codes is kept: memory
// holds a window of files in flight and a stamp and result per cached entry.
// Stop ends the run at once: no further file is read and no further result
// handed back. The caller's isStopped ends it more gently: no further file is
// started, and those in flight are still handed back.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

#include "CachedMatches.h"
#include "CodeCache.h"
#include "File.h"
#include "MelodyPosition.h"
#include "NearClassMatcher.h"
#include "ParallelReader.h"

// What is searched for, fixed for a whole run: the melody and the options
// (nWrongNotes 0 is the exact search) and, for a search by ear, its matcher.
struct CSearchQuery : CMelodyQuery {
    // When set, decides each file in place of the melody code: its distance
    // from the query (a search by ear), -1 for no hit. Called on worker
    // threads with the file code in letters.
    std::function<int(const std::string& strFileCode)> matchFileCode;
    // With matchFileCode: the code it gets is the file's ear code (the
    // melody line and the file's other lines, as
    // CMIDIFileReader::ParseEarCode gives them).
    bool bEarCode = false;
    // With matchFileCode, when set: the same decision made from the ear code
    // as pitch classes (kLineBreakClass between lines), as cached codes come,
    // so that they need not be turned into letters first.
    std::function<int(std::string_view strFileClasses)> matchFileClasses = nullptr;

    // The file's number of wrong notes (its distance), -1 for no hit.
    int Match(const std::string& strFileCode) const;
};

class CMelodySearchCore {
public:
    static constexpr std::size_t kEntriesBeforeFilesKnown = std::size_t{1} << 16;

    // onResult gets each file's result in the order of adding, on the thread
    // that calls Add and Finish: bMatch and nWrongNotes for a hit, error (the
    // file error's text) for a file that could not be read. isStopped, when
    // given, is asked before each file. pCache may be null:
    // every file is then read and the cache left alone.
    CMelodySearchCore(CSearchQuery query, CCodeCache* pCache, std::function<void(CFileCodeResult&)> onResult,
                      std::function<bool()> isStopped = {});
    ~CMelodySearchCore();
    CMelodySearchCore(const CMelodySearchCore&) = delete;
    CMelodySearchCore& operator=(const CMelodySearchCore&) = delete;

    // Before the first Add: matches the cached codes of the entries below
    // folders and of files (as given; made absolute) beside the adding. The
    // files added that lie elsewhere are read. Without a cache it does
    // nothing.
    void MatchCachedCodes(std::vector<std::string> folders, std::vector<std::string> files);

    // In place of MatchCachedCodes while the files to search are still being
    // found (a catalogue's rows read): the cached codes are matched from now
    // on, every entry's until FilesToCome names the files, then only theirs.
    // An entry matched meanwhile that is none of them is never taken; past
    // nEntriesBeforeFilesKnown entries the matching waits for the files.
    // Without a cache it does nothing.
    void MatchCachedCodesOfFilesToCome(std::size_t nEntriesBeforeFilesKnown = kEntriesBeforeFilesKnown);
    // The files to search (as given; made absolute), once they are known,
    // before the first Add (an Add or Finish before it takes them as none).
    void FilesToCome(std::size_t nFiles, const std::function<std::string_view(std::size_t)>& pathOf);

    // Queues a file; hands back the results that are ready in turn.
    void Add(const std::string& path);
    // The same for a file the caller has looked at already (as the walk's
    // StampedFileCallback gives it): bStamp and stamp as StatFileStamp of
    // the path gives them.
    void Add(const std::string& path, bool bStamp, const CFileStamp& stamp);
    // Hands back every result still outstanding.
    void Finish();

    // Ends the run early; safe to call from onResult.
    void Stop();
    bool IsStopped() const;

    // After Finish, when the run was not stopped and the folders were walked
    // to their end: drops the cached entries below them that no file added
    // matched and whose files are gone.
    void DropVanished(const std::vector<std::string>& folders);

    std::size_t Added() const { return m_reader.Added(); }
    std::size_t Delivered() const { return m_reader.Delivered(); }

private:
    struct CLookedAt {
        std::string path;
        CFileStamp stamp;
        bool bStamp = false;
    };
    std::string Absolute(const std::string& path) const;
    // pStamp null: the file is looked at here.
    void Add(const std::string& path, bool bStamp, const CFileStamp* pStamp);
    void Resolve(CLookedAt& file);
    void TakeMatches();
    // Starts the thread that matches the cached codes of the wanted entries.
    void StartMatching(CCodeCache::CWantedEntries wanted);

    const CSearchQuery m_query;
    CCodeCache* const m_pCache;
    const std::function<void(CFileCodeResult&)> m_onResult;
    const std::function<bool()> m_isStopped;
    const CNearClassMatcher m_classMatcher;
    std::string m_strCurrentFolder;
    std::atomic<bool> m_bStopped{false};

    CCachedMatches m_matches;
    // The files to come, once FilesToCome has named them (absolute), and
    // their index, which the matching thread reads once m_bFilesKnown is set.
    std::vector<std::string> m_filesToCome;
    std::unordered_set<std::string_view> m_filesToComeIndex;
    bool m_bFilesToCome = false; // matching as MatchCachedCodesOfFilesToCome does
    std::atomic<bool> m_bFilesKnown{false};
    std::mutex m_filesMutex;
    std::condition_variable m_filesKnown; // FilesToCome has named them, or the run stopped
    // Wakes the matching while it waits for the files to come.
    void WakeFilesWait();
    std::thread m_matcher;
    std::atomic<bool> m_bMatched{true};
    bool m_bMatchesReady = true;
    // Added while the cached codes are matched: as many as the files of a
    // catalogue, so kept in pieces, never copied to grow.
    std::deque<CLookedAt> m_waiting;
    CParallelReader m_reader;         // last: its workers stop first
};
