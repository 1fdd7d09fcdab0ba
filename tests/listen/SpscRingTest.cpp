// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The ring the MIDI keyboard's keys wait in: what goes in comes out in order,
// round the end of its slots too; a full ring drops and counts; two threads
// pass values through it without losing or reordering any.

#include <gtest/gtest.h>

#include <cstddef>
#include <thread>
#include <vector>

#include "SpscRing.h"

namespace {

std::vector<int> DrainAll(CSpscRing<int>& ring)
{
    std::vector<int> out;
    ring.Drain([&out](int n) { out.push_back(n); });
    return out;
}

} // namespace

// Steps on a ring of four: values pushed (true when taken in), then what a
// drain hands out, oldest first, and the count of values dropped so far.
TEST(SpscRing, DrainsInOrderRoundTheEndAndDropsWhenFull)
{
    CSpscRing<int> ring(4);
    EXPECT_EQ(ring.Capacity(), 4u);
    struct Step {
        const char* name;
        std::vector<int> pushed;
        std::vector<bool> taken;
        std::vector<int> drained;
        std::size_t nDropped;
    } steps[] = {
        {"empty", {}, {}, {}, 0},
        {"some", {1, 2, 3}, {true, true, true}, {1, 2, 3}, 0},
        // Slots 3, 0, 1, 2: round the end of the slots.
        {"round the end", {4, 5, 6, 7}, {true, true, true, true}, {4, 5, 6, 7}, 0},
        {"full", {8, 9, 10, 11, 12, 13}, {true, true, true, true, false, false}, {8, 9, 10, 11}, 2},
        {"room again", {14}, {true}, {14}, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        std::vector<bool> taken;
        for (const int n : step.pushed)
            taken.push_back(ring.Push(n));
        EXPECT_EQ(taken, step.taken);
        EXPECT_EQ(DrainAll(ring), step.drained);
        EXPECT_EQ(ring.Dropped(), step.nDropped);
        EXPECT_TRUE(DrainAll(ring).empty());
    }
}

// A drain hands out what was there when it began; a value pushed while it
// runs (by take itself here) waits for the next one.
TEST(SpscRing, PushedDuringADrainWaitsForTheNext)
{
    CSpscRing<int> ring(2);
    ring.Push(1);
    ring.Push(2);
    std::vector<int> out;
    EXPECT_EQ(ring.Drain([&](int n) {
        out.push_back(n);
        ring.Push(n + 10); // a slot is free once its value is handed out
    }),
              2u);
    EXPECT_EQ(out, (std::vector<int>{1, 2}));
    EXPECT_EQ(DrainAll(ring), (std::vector<int>{11, 12}));
    EXPECT_EQ(ring.Dropped(), 0u);
}

// One thread pushes 0, 1, 2, ... into a small ring, another drains it: every
// value comes out once and in order, or was counted as dropped.
TEST(SpscRing, TwoThreadsLoseAndReorderNothing)
{
    constexpr int kValues = 200000;
    CSpscRing<int> ring(8);
    std::thread producer([&ring] {
        for (int n = 0; n < kValues; ++n)
            ring.Push(n);
    });
    std::vector<int> out;
    bool bInOrder = true;
    auto take = [&](int n) {
        if (!out.empty() && n <= out.back())
            bInOrder = false;
        out.push_back(n);
    };
    while (out.size() + ring.Dropped() < static_cast<std::size_t>(kValues))
        ring.Drain(take);
    producer.join();
    ring.Drain(take);
    EXPECT_TRUE(bInOrder);
    EXPECT_EQ(out.size() + ring.Dropped(), static_cast<std::size_t>(kValues));
    EXPECT_GT(out.size(), 0u);
}
