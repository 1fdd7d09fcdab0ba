// SPDX-FileCopyrightText: 2027 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "CachedMatches.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::string PathOf(std::size_t n)
{
    return "/music/artist" + std::to_string(n % 37) + "/tune" + std::to_string(n) + ".mid";
}

CFileStamp StampOf(std::size_t n)
{
    CFileStamp stamp;
    stamp.nSize = n;
    stamp.nMtimeNs = static_cast<std::int64_t>(n) * 1000;
    stamp.nInode = n + 7;
    return stamp;
}

} // namespace

// Enough entries for the index to grow many times: each is found by its
// path and stamp whenever it was added, a later entry of a path replaces
// the earlier one, and what Take never saw is what Unseen gives.
TEST(CachedMatches, EntriesAreFoundByPathAndStampAfterAnyNumberAdded)
{
    constexpr std::size_t kEntries = 20'000;
    CCachedMatches matches;
    for (std::size_t n = 0; n < kEntries; ++n)
        matches.Add(PathOf(n), StampOf(n), static_cast<int>(n % 5) - 1);
    for (std::size_t n = 0; n < kEntries; n += 3)
        matches.Add(PathOf(n), StampOf(n + 1), 4); // the file changed and was matched again
    EXPECT_EQ(matches.Size(), kEntries);

    std::vector<std::string> expectedUnseen;
    for (std::size_t n = 0; n < kEntries; ++n) {
        if (n % 7 == 0) {
            if (PathOf(n).starts_with("/music/artist3/"))
                expectedUnseen.push_back(PathOf(n));
            continue;
        }
        const bool bReplaced = n % 3 == 0;
        const std::optional<int> nResult = matches.Take(PathOf(n), StampOf(n + (bReplaced ? 1 : 0)));
        ASSERT_TRUE(nResult) << PathOf(n);
        EXPECT_EQ(*nResult, bReplaced ? 4 : static_cast<int>(n % 5) - 1) << PathOf(n);
        // Another stamp: the entry no longer holds, though it was seen.
        EXPECT_FALSE(matches.Take(PathOf(n), StampOf(n + 2))) << PathOf(n);
    }
    EXPECT_FALSE(matches.Take("/music/artist1/none.mid", StampOf(1)));
    EXPECT_FALSE(matches.Take("", StampOf(0)));

    std::vector<std::string> unseen = matches.Unseen("/music/artist3");
    std::sort(unseen.begin(), unseen.end());
    std::sort(expectedUnseen.begin(), expectedUnseen.end());
    EXPECT_EQ(unseen, expectedUnseen);
    EXPECT_TRUE(CCachedMatches().Unseen("/music").empty());
    EXPECT_FALSE(CCachedMatches().Take(PathOf(1), StampOf(1)));
}
