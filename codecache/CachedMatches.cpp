// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "CachedMatches.h"

#include <algorithm>
#include <functional>

namespace {

// A power of two, which the masks in Place and Grow rely on; doubling keeps it so. With 1024
// places, 716 entries fit and the 717th makes Add grow the index to 2048.
constexpr std::size_t kFirstPlaces = 1024;

} // namespace

// Needs a non-empty m_index with at least one free place, or the probe for an unknown path would
// not end. Add's fill limit keeps places free, and callers check for emptiness first.
std::size_t CCachedMatches::Place(std::string_view path, std::size_t nHash) const
{
    const std::size_t nMask = m_index.size() - 1;
    for (std::size_t i = nHash & nMask;; i = (i + 1) & nMask) {
        const std::uint32_t nEntry = m_index[i];
        if (nEntry == 0)
            return i;
        const CEntry& entry = m_entries[nEntry - 1];
        // Different paths may share a hash, so the path decides; comparing hashes first spares
        // most string comparisons.
        if (entry.nHash == nHash && entry.path == path)
            return i;
    }
}

void CCachedMatches::Grow()
{
    m_index.assign(std::max(kFirstPlaces, 2 * m_index.size()), 0);
    const std::size_t nMask = m_index.size() - 1;
    // The paths in m_entries are distinct, so the stored hashes suffice to find free places.
    for (std::size_t n = 0; n < m_entries.size(); ++n) {
        std::size_t i = m_entries[n].nHash & nMask;
        while (m_index[i] != 0)
            i = (i + 1) & nMask;
        m_index[i] = static_cast<std::uint32_t>(n + 1);
    }
}

std::optional<int> CCachedMatches::Take(std::string_view strAbsPath, const CFileStamp& stamp)
{
    if (m_entries.empty())
        return std::nullopt;
    const std::uint32_t nEntry = m_index[Place(strAbsPath, std::hash<std::string_view>()(strAbsPath))];
    if (nEntry == 0)
        return std::nullopt;
    CEntry& entry = m_entries[nEntry - 1];
    // Set before the stamp is compared: a changed file still exists, and Unseen must not list it.
    entry.bSeen = true;
    if (!(entry.stamp == stamp))
        return std::nullopt;
    return entry.nResult;
}

std::vector<std::string> CCachedMatches::Unseen(std::string_view strAbsFolder) const
{
    std::string prefix(strAbsFolder);
    // The closing slash keeps "/a/b" from matching "/a/bc.mid".
    if (prefix.empty() || prefix.back() != '/')
        prefix += '/';
    std::vector<std::string> unseen;
    for (const CEntry& entry : m_entries)
        if (!entry.bSeen && entry.path.size() > prefix.size() && entry.path.starts_with(prefix))
            unseen.emplace_back(entry.path);
    return unseen;
}

void CCachedMatches::Add(std::string_view strAbsPath, const CFileStamp& stamp, int nResult)
{
    const std::size_t nHash = std::hash<std::string_view>()(strAbsPath);
    if (!m_index.empty()) {
        if (const std::uint32_t nEntry = m_index[Place(strAbsPath, nHash)]; nEntry != 0) {
            CEntry& entry = m_entries[nEntry - 1];
            entry.stamp = stamp;
            entry.nResult = nResult;
            entry.bSeen = false;
            return;
        }
    }
    // At most seven places in ten taken.
    if (10 * (m_entries.size() + 1) > 7 * m_index.size())
        Grow();
    constexpr std::size_t kBlockSize = std::size_t{1} << 20;
    if (m_blocks.empty() || m_blocks.back().capacity() - m_blocks.back().size() < strAbsPath.size()) {
        // Growing m_blocks moves the strings but not their heap buffers, so the views survive.
        m_blocks.emplace_back();
        m_blocks.back().reserve(std::max(kBlockSize, strAbsPath.size()));
    }
    std::string& block = m_blocks.back();
    const std::size_t nAt = block.size();
    block.append(strAbsPath); // within the reserve: earlier views stay valid
    m_entries.push_back({std::string_view(block).substr(nAt, strAbsPath.size()), nHash, stamp, nResult, false});
    // Looked up only now, since Grow may have rearranged the places.
    m_index[Place(strAbsPath, nHash)] = static_cast<std::uint32_t>(m_entries.size());
}
