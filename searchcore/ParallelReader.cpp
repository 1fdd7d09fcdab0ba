// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ParallelReader.h"

#include "CachedCodeReader.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace {

// A worker keeps the room of codes up to this size for the next file.
constexpr std::size_t kKeptCodeRoom = std::size_t{16} << 20;

} // namespace

CParallelReader::CParallelReader(bool bIgnoreHarmony, bool bKeepCode, std::function<int(const std::string&)> match,
                                 std::function<void(CFileCodeResult&)> onResult, unsigned nWorkers,
                                 std::size_t nWindow, CCodeCache* pCache, bool bEarCode)
    : m_bIgnoreHarmony(bIgnoreHarmony),
      m_bKeepCode(bKeepCode),
      m_bEarCode(bEarCode),
      m_match(std::move(match)),
      m_onResult(std::move(onResult)),
      m_pCache(pCache)
{
    if (nWorkers == 0)
        nWorkers = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    if (nWindow == 0)
        nWindow = 32 * nWorkers;
    m_window.resize(nWindow);
    m_workers.reserve(nWorkers);
    for (unsigned i = 0; i < nWorkers; ++i)
        m_workers.emplace_back([this] { Work(); });
}

CParallelReader::~CParallelReader()
{
    {
        std::lock_guard lock(m_mutex);
        m_bStop = true;
    }
    m_workReady.notify_all();
    for (std::thread& t : m_workers)
        t.join();
}

void CParallelReader::Add(std::string path)
{
    std::unique_lock lock(m_mutex);
    while (m_nAdded - m_nDelivered == m_window.size())
        DeliverOldest(lock);
    Slot& slot = m_window[m_nAdded % m_window.size()];
    slot.result = CFileCodeResult{std::move(path), {}, {}, false};
    slot.nSeq = m_nAdded;
    slot.bDone = false;
    ++m_nAdded;
    lock.unlock();
    m_workReady.notify_one();
}

void CParallelReader::AddDone(std::string path, int nWrongNotes)
{
    CFileCodeResult result{std::move(path), {}, {}, nWrongNotes >= 0, nWrongNotes};
    std::unique_lock lock(m_mutex);
    if (m_nDelivered == m_nAdded) {
        // Nothing before it waits: delivered at once.
        ++m_nAdded;
        m_nTaken = m_nAdded; // every file before it is done: none left to take
        ++m_nDelivered;
        lock.unlock();
        if (!m_bCancelled)
            m_onResult(result);
        return;
    }
    while (m_nAdded - m_nDelivered == m_window.size())
        DeliverOldest(lock);
    Slot& slot = m_window[m_nAdded % m_window.size()];
    slot.result = std::move(result);
    slot.nSeq = m_nAdded;
    slot.bDone = true; // the workers pass it over
    ++m_nAdded;
}

void CParallelReader::Finish()
{
    std::unique_lock lock(m_mutex);
    while (m_nDelivered < m_nAdded)
        DeliverOldest(lock);
}

void CParallelReader::DeliverOldest(std::unique_lock<std::mutex>& lock)
{
    Slot& slot = m_window[m_nDelivered % m_window.size()];
    m_resultReady.wait(lock, [&] { return slot.bDone; });
    CFileCodeResult result = std::move(slot.result);
    ++m_nDelivered;
    // The slot is free again: the caller may refill it while the result is handled.
    lock.unlock();
    if (!m_bCancelled)
        m_onResult(result);
    lock.lock();
}

void CParallelReader::Work()
{
    CCachedCodeReader reader(m_pCache); // keeps its read buffer from file to file
    std::string code;                   // and this thread its code's memory
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_workReady.wait(lock, [&] { return m_bStop || m_nTaken < m_nAdded; });
        if (m_nTaken == m_nAdded)
            return; // stopping and nothing left
        const std::size_t nSeq = m_nTaken++;
        Slot& slot = m_window[nSeq % m_window.size()];
        // A file whose result was known when it was added is not read; its
        // slot may even hold a later file by now.
        if (slot.nSeq != nSeq || slot.bDone)
            continue;
        const std::string path = slot.result.path;
        lock.unlock();

        code.clear();
        std::string error;
        if (m_bCancelled) {
            lock.lock();
            slot.bDone = true;
            if (nSeq == m_nDelivered)
                m_resultReady.notify_one();
            continue;
        }
        try {
            if (m_bEarCode)
                reader.ReadEarCode(path, code);
            else
                reader.ReadCode(path, m_bIgnoreHarmony, code);
        } catch (const CFileException& e) {
            error = e.GetErrorMessage();
        } catch (const std::exception& e) {
            error = path + ": " + e.what();
        }
        const int nWrongNotes = m_match ? m_match(code) : -1;
        // A large file's code is not kept while the next file is read.
        if (!m_bKeepCode && code.capacity() > kKeptCodeRoom)
            std::string().swap(code);

        lock.lock();
        // The slot cannot be reused before it is delivered, and it is not
        // delivered before it is done: it is still this file's.
        if (m_bKeepCode)
            slot.result.code = std::move(code);
        slot.result.error = std::move(error);
        slot.result.nWrongNotes = nWrongNotes;
        slot.result.bMatch = nWrongNotes >= 0;
        slot.bDone = true;
        if (nSeq == m_nDelivered)
            m_resultReady.notify_one();
    }
}
