// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What matching the cached codes of a search's files gave, by path: each
// entry's result holds for its file only while the file keeps the stamp the
// entry was cached with. Filled by CCodeCache::MatchEntries; then used by one
// thread.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <cstdint>
#include <vector>

#include "File.h"

class CCachedMatches {
public:
    // The result matched for the file at strAbsPath when its entry has
    // exactly this stamp, else nullopt. Either way an entry with this path
    // counts as seen from now on: its file still exists.
    std::optional<int> Take(std::string_view strAbsPath, const CFileStamp& stamp);

    // The paths of the entries below strAbsFolder that Take never saw.
    std::vector<std::string> Unseen(std::string_view strAbsFolder) const;

    std::size_t Size() const { return m_entries.size(); }

    // Keeps an entry's result (a later one with the same path replaces it).
    void Add(std::string_view strAbsPath, const CFileStamp& stamp, int nResult);

private:
    struct CEntry {
        std::string_view path; // into m_blocks
        std::size_t nHash = 0;
        CFileStamp stamp;
        int nResult = -1;
        bool bSeen = false;
    };
    // The place in m_index of the entry with this path, or of the free place
    // where it would go.
    std::size_t Place(std::string_view path, std::size_t nHash) const;
    // Makes m_index twice as large (at least kFirstPlaces) and fills it again.
    void Grow();

    // The paths, packed into blocks that are never grown past what they
    // reserved, so that the views into them stay valid.
    std::vector<std::string> m_blocks;
    // The entries in the order added, and an index of them by path: open
    // addressing over a power of two of places, each 0 when free, else the
    // entry's number plus one. One search may hold as many entries as a
    // large collection has files: they lie side by side, not one allocation
    // each.
    std::vector<CEntry> m_entries;
    std::vector<std::uint32_t> m_index;
};
