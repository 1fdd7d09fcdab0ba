// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "CachedMatches.h"

#include <algorithm>

// Keeps match results in a map whose keys are views into path text packed in blocks. Add fills it
// first; Take then marks entries as seen, and Unseen lists those still unmarked below a folder.
std::optional<int> CCachedMatches::Take(std::string_view strAbsPath, const CFileStamp& stamp)
{
    const auto it = m_matches.find(strAbsPath);
    if (it == m_matches.end())
        return std::nullopt;
    CMatch& match = it->second;
    match.bSeen = true;
    if (!(match.stamp == stamp))
        return std::nullopt;
    return match.nResult;
}

std::vector<std::string> CCachedMatches::Unseen(std::string_view strAbsFolder) const
{
    std::string prefix(strAbsFolder);
    // With the slash, "/a/b" does not take in "/a/bc.mid".
    if (prefix.empty() || prefix.back() != '/')
        prefix += '/';
    std::vector<std::string> unseen;
    for (const auto& [path, match] : m_matches)
        if (!match.bSeen && path.size() > prefix.size() && path.starts_with(prefix))
            unseen.emplace_back(path);
    return unseen;
}

void CCachedMatches::Add(std::string_view strAbsPath, const CFileStamp& stamp, int nResult)
{
    constexpr std::size_t kBlockSize = std::size_t{1} << 20;
    if (m_blocks.empty() || m_blocks.back().capacity() - m_blocks.back().size() < strAbsPath.size()) {
        m_blocks.emplace_back();
        // Reserving this much keeps the text on the heap, so it stays put when m_blocks grows and
        // moves its strings.
        m_blocks.back().reserve(std::max(kBlockSize, strAbsPath.size()));
    }
    std::string& block = m_blocks.back();
    const std::size_t nAt = block.size();
    block.append(strAbsPath); // within the reserve: earlier views stay valid
    // For a repeated path the map keeps its old key, and the entry counts as unseen again.
    m_matches.insert_or_assign(std::string_view(block).substr(nAt, strAbsPath.size()),
                               CMatch{stamp, nResult, false});
}
