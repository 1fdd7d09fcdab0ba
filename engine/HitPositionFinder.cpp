// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "HitPositionFinder.h"

#include <algorithm>

// Finds the positions of hits on up to four threads by default, started on first demand. Want and
// WantAll set what is to be read, Work takes hits through NextHit, and results gather until
// TakeFound collects them. A hit goes from Unknown to Reading to Found under m_mutex, so none is
// read twice. The find function may run on several threads at once.
CHitPositionFinder::CHitPositionFinder(std::vector<std::string> paths, FindPosition find,
                                       std::function<void()> onFound, unsigned nThreads)
    : m_paths(std::move(paths)),
      m_find(std::move(find)),
      m_onFound(std::move(onFound)),
      m_nThreads(nThreads ? nThreads : std::clamp(std::thread::hardware_concurrency(), 1u, 4u)),
      m_states(m_paths.size(), State::Unknown)
{
}

CHitPositionFinder::~CHitPositionFinder()
{
    {
        // Set under the lock, so that a thread about to wait cannot miss the wake-up. A read under
        // way is finished before the join returns.
        const std::lock_guard lock(m_mutex);
        m_bStopping = true;
    }
    m_work.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

void CHitPositionFinder::Want(const std::vector<std::size_t>& hits)
{
    {
        const std::lock_guard lock(m_mutex);
        // The new list replaces hits still waiting from the last one; those already being read go
        // on.
        m_wanted.clear();
        for (const std::size_t nHit : hits)
            if (nHit < m_states.size() && m_states[nHit] == State::Unknown)
                m_wanted.push_back(nHit);
        if (m_wanted.empty())
            return;
        // The threads start with the first hit wanted: a list whose rows are
        // all known never starts one.
        while (m_threads.size() < m_nThreads)
            m_threads.emplace_back([this] { Work(); });
    }
    m_work.notify_all();
}

void CHitPositionFinder::WantAll()
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_nFound == m_states.size())
            return;
        m_bAll = true;
        while (m_threads.size() < m_nThreads)
            m_threads.emplace_back([this] { Work(); });
    }
    m_work.notify_all();
}

void CHitPositionFinder::StopAll()
{
    const std::lock_guard lock(m_mutex);
    m_bAll = false;
}

std::vector<CHitPositionFinder::Found> CHitPositionFinder::TakeFound()
{
    const std::lock_guard lock(m_mutex);
    return std::exchange(m_newlyFound, {});
}

std::size_t CHitPositionFinder::FoundCount() const
{
    const std::lock_guard lock(m_mutex);
    return m_nFound;
}

void CHitPositionFinder::WaitForFound(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    // Also returns once every hit is found, with perhaps nothing new to take.
    m_found.wait_for(lock, timeout, [this] { return !m_newlyFound.empty() || m_nFound == m_states.size(); });
}

bool CHitPositionFinder::NextHit(std::size_t& nHit)
{
    while (!m_wanted.empty()) {
        nHit = m_wanted.front();
        m_wanted.pop_front();
        // A hit may be listed twice, or have been taken by the run over all hits since it was
        // queued.
        if (m_states[nHit] == State::Unknown)
            return true;
    }
    if (!m_bAll)
        return false;
    // No index below m_nNextOfAll is still Unknown, so WantAll after StopAll resumes where it left
    // off.
    for (; m_nNextOfAll < m_states.size(); ++m_nNextOfAll) {
        if (m_states[m_nNextOfAll] == State::Unknown) {
            nHit = m_nNextOfAll++;
            return true;
        }
    }
    m_bAll = false;
    return false;
}

void CHitPositionFinder::Work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        std::size_t nHit = 0;
        // The condition itself takes the hit off the queue, so it must be marked Reading before
        // the lock is released.
        m_work.wait(lock, [&] { return m_bStopping || NextHit(nHit); });
        if (m_bStopping)
            return;
        m_states[nHit] = State::Reading;
        lock.unlock();
        std::optional<CMelodyPosition> position = m_find(m_paths[nHit]);
        lock.lock();
        m_states[nHit] = State::Found;
        ++m_nFound;
        // Three positions found before a TakeFound make one call; the next one after it calls
        // again. The call is made unlocked, so it may itself use TakeFound.
        const bool bFirstNew = m_newlyFound.empty();
        m_newlyFound.emplace_back(nHit, std::move(position));
        m_found.notify_all();
        // One call for a run of positions found before they are taken.
        if (bFirstNew && m_onFound) {
            lock.unlock();
            m_onFound();
            lock.lock();
        }
    }
}
