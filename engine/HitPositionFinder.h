// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finds where the melody is in the files of a search's hits, on threads of
// its own and only for the hits asked for: a results list asks for the rows
// it shows as they come into view, and for all of them only when it has to
// (sorting by position). Each file is read once; what was found is kept.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "MelodyPosition.h"

class CHitPositionFinder {
public:
    // A hit's number and its position (empty when the file no longer holds
    // the melody or cannot be read).
    using Found = std::pair<std::size_t, std::optional<CMelodyPosition>>;

    // Finds the position of hit i in the file paths[i]; called on the finder's
    // threads at once (FindMelodyPositionInFile with the search's query, say).
    using FindPosition = std::function<std::optional<CMelodyPosition>(const std::string& strPath)>;

    // Hit i is the file paths[i], its position what find says. onFound is
    // called on a finder thread whenever positions have been found since the
    // last TakeFound; it must be quick and may be called again before that.
    // The finder reads on up to nThreads threads (0: as many as the processor
    // has cores, at most 4), started when first asked.
    CHitPositionFinder(std::vector<std::string> paths, FindPosition find, std::function<void()> onFound,
                       unsigned nThreads = 0);
    // Waits for the files being read to end; nothing more is found.
    ~CHitPositionFinder();
    CHitPositionFinder(const CHitPositionFinder&) = delete;
    CHitPositionFinder& operator=(const CHitPositionFinder&) = delete;

    std::size_t Count() const { return m_paths.size(); }

    // The hits to find first, the most wanted first, in place of those asked
    // for by the last call and not started yet. Hits found or being read are
    // left out; numbers from Count() on are ignored.
    void Want(const std::vector<std::size_t>& hits);

    // Finds every hit not found yet, after the wanted ones, until StopAll.
    void WantAll();
    void StopAll();

    // The positions found since the last call, in the order found.
    std::vector<Found> TakeFound();

    // How many hits have been found, taken or not.
    std::size_t FoundCount() const;

    // Waits until a position not taken yet is there, at most for timeout.
    void WaitForFound(std::chrono::milliseconds timeout);

private:
    enum class State : unsigned char { Unknown, Reading, Found };

    void Work();
    // The next hit to read, under the lock; false when there is none now.
    bool NextHit(std::size_t& nHit);

    const std::vector<std::string> m_paths;
    const FindPosition m_find;
    const std::function<void()> m_onFound;
    const unsigned m_nThreads;

    mutable std::mutex m_mutex;
    std::condition_variable m_work;  // something to read, or stopping
    std::condition_variable m_found; // a position found
    std::vector<State> m_states;
    std::deque<std::size_t> m_wanted;
    bool m_bAll = false;
    std::size_t m_nNextOfAll = 0; // where WantAll looks on from
    std::size_t m_nFound = 0;
    std::vector<Found> m_newlyFound;
    bool m_bStopping = false;
    std::vector<std::thread> m_threads;
};
