// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads MIDI files into their file codes on a few worker threads while the
// caller keeps adding paths, and hands the results back on the caller's thread
// in the order the paths were added. At most a fixed window of files is in
// flight, so memory does not grow with the number of files.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CCodeCache;

struct CFileCodeResult {
    std::string path;
    std::string code;  // the file code (kept only when asked for)
    std::string error; // the file error's text when the file could not be read
    bool bMatch = false;
    int nWrongNotes = -1; // a hit's number of wrong notes, -1 for no hit
};

class CParallelReader {
public:
    // match, when given, runs on the worker with the file code and returns the
    // file's number of wrong notes, -1 for no hit; it sets nWrongNotes and
    // bMatch. onResult runs on the thread that calls Add and Finish. With
    // pCache the files are read through that cache of file codes. With
    // bEarCode each file's code is the one a search by ear matches
    // (CCachedCodeReader::ReadEarCode).
    CParallelReader(bool bIgnoreHarmony, bool bKeepCode, std::function<int(const std::string&)> match,
                    std::function<void(CFileCodeResult&)> onResult, unsigned nWorkers = 0,
                    std::size_t nWindow = 0, CCodeCache* pCache = nullptr, bool bEarCode = false);
    ~CParallelReader();
    CParallelReader(const CParallelReader&) = delete;
    CParallelReader& operator=(const CParallelReader&) = delete;

    // Queues a file; delivers finished results first while the window is full.
    void Add(std::string path);

    // Queues a file whose result is known already: it is delivered in its
    // turn, without being read.
    void AddDone(std::string path, int nWrongNotes);

    // Delivers every result still outstanding.
    void Finish();

    // From now on no file is read and no result delivered: the files in
    // flight are finished and dropped. Safe to call from onResult.
    void Cancel() { m_bCancelled = true; }

    std::size_t Added() const { return m_nAdded; }
    std::size_t Delivered() const { return m_nDelivered; }

private:
    struct Slot {
        CFileCodeResult result;
        std::size_t nSeq = 0; // the file's place in the order of adding
        bool bDone = false;
    };

    void Work();
    void DeliverOldest(std::unique_lock<std::mutex>& lock);

    const bool m_bIgnoreHarmony;
    const bool m_bKeepCode;
    const bool m_bEarCode;
    const std::function<int(const std::string&)> m_match;
    const std::function<void(CFileCodeResult&)> m_onResult;
    CCodeCache* const m_pCache;

    std::mutex m_mutex;
    std::condition_variable m_workReady;
    std::condition_variable m_resultReady;
    std::vector<Slot> m_window;
    std::size_t m_nAdded = 0;
    std::size_t m_nTaken = 0;
    std::size_t m_nDelivered = 0;
    bool m_bStop = false;
    std::atomic<bool> m_bCancelled{false};
    std::vector<std::thread> m_workers;
};
