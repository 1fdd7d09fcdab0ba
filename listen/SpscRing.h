// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A ring that hands values from one thread to another without a lock and
// without allocating once made: what a sound driver's callback may use, where
// waiting or allocating could make it miss its deadline. One thread pushes,
// one other thread takes; a value pushed into a full ring is dropped and
// counted, never waited for. No Qt here.

#include <atomic>
#include <cstddef>
#include <memory>
#include <type_traits>

template <class T>
class CSpscRing {
    static_assert(std::is_trivially_copyable_v<T>, "values are copied in and out of the slots");
    static_assert(std::atomic<std::size_t>::is_always_lock_free);

public:
    // Room for nCapacity values (at least one), allocated here once.
    explicit CSpscRing(std::size_t nCapacity)
        : m_nCapacity(nCapacity == 0 ? 1 : nCapacity), m_pSlots(std::make_unique<T[]>(m_nCapacity))
    {
    }
    CSpscRing(const CSpscRing&) = delete;
    CSpscRing& operator=(const CSpscRing&) = delete;

    std::size_t Capacity() const { return m_nCapacity; }

    // The pushing thread's: puts value after those waiting, or when the ring
    // is full drops it and counts it (Dropped). False when dropped.
    bool Push(const T& value) noexcept
    {
        const std::size_t nWrite = m_nWritten.load(std::memory_order_relaxed);
        if (nWrite - m_nRead.load(std::memory_order_acquire) == m_nCapacity) {
            m_nDropped.fetch_add(1, std::memory_order_relaxed);
            return false;
        }
        m_pSlots[nWrite % m_nCapacity] = value;
        m_nWritten.store(nWrite + 1, std::memory_order_release);
        return true;
    }

    // The taking thread's: hands every value waiting to take, oldest first,
    // and frees their slots; values pushed meanwhile wait for the next call.
    // Returns how many were taken.
    template <class Take>
    std::size_t Drain(Take&& take)
    {
        const std::size_t nRead = m_nRead.load(std::memory_order_relaxed);
        const std::size_t nWritten = m_nWritten.load(std::memory_order_acquire);
        for (std::size_t i = nRead; i != nWritten; ++i) {
            const T value = m_pSlots[i % m_nCapacity];
            // The slot is free before take runs: take may throw.
            m_nRead.store(i + 1, std::memory_order_release);
            take(value);
        }
        return nWritten - nRead;
    }

    // How many values were dropped because the ring was full; any thread.
    std::size_t Dropped() const noexcept { return m_nDropped.load(std::memory_order_relaxed); }

private:
    const std::size_t m_nCapacity;
    const std::unique_ptr<T[]> m_pSlots;
    // Counts of values ever written and read (they wrap around together);
    // each on its own cache line, as each is written by its own thread.
    alignas(64) std::atomic<std::size_t> m_nWritten{0};
    alignas(64) std::atomic<std::size_t> m_nRead{0};
    alignas(64) std::atomic<std::size_t> m_nDropped{0};
};
