// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "HitOrder.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <numeric>

namespace {

// std::tolower of every byte, asked once: sorting the files of a large
// collection compares millions of bytes, and the library call costs more
// than the comparison. The locale is set before any search.
const std::array<unsigned char, 256>& LowerTable()
{
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> lower{};
        for (int c = 0; c < 256; ++c)
            lower[static_cast<std::size_t>(c)] = static_cast<unsigned char>(std::tolower(c));
        return lower;
    }();
    return table;
}

} // namespace

int CompareNoCase(const std::string& a, const std::string& b)
{
    const std::array<unsigned char, 256>& lower = LowerTable();
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] == b[i])
            continue;
        const int ca = lower[static_cast<unsigned char>(a[i])];
        const int cb = lower[static_cast<unsigned char>(b[i])];
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool PathLess(const std::string& a, const std::string& b)
{
    // "a" and "A" compare as 0 here, so the bytes decide and "A" comes first.
    const int nOrder = CompareNoCase(a, b);
    return nOrder != 0 ? nOrder < 0 : a < b;
}

namespace {

// Fewest wrong notes first; hits with as many keep their place in order.
void RankByWrongNotes(std::vector<std::size_t>& order, const std::vector<int>& wrongNotes)
{
    std::stable_sort(order.begin(), order.end(),
                     [&wrongNotes](std::size_t a, std::size_t b) { return wrongNotes[a] < wrongNotes[b]; });
}

} // namespace

std::vector<std::size_t> RankedOrder(std::size_t nHits, const std::vector<int>& wrongNotes)
{
    std::vector<std::size_t> order(nHits);
    std::iota(order.begin(), order.end(), std::size_t{0});
    if (wrongNotes.size() == nHits)
        RankByWrongNotes(order, wrongNotes);
    return order;
}

std::vector<std::size_t> FoundFileOrder(const std::vector<std::string>& files, const std::vector<int>& wrongNotes)
{
    std::vector<std::size_t> order(files.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // PathLess, with each path folded once rather than at every comparison:
    // the folded bytes compare as CompareNoCase compares, then the paths'.
    const std::array<unsigned char, 256>& lower = LowerTable();
    std::vector<std::string> folded(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        folded[i].resize(files[i].size());
        std::transform(files[i].begin(), files[i].end(), folded[i].begin(),
                       [&lower](char c) { return static_cast<char>(lower[static_cast<unsigned char>(c)]); });
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const int nOrder = folded[a].compare(folded[b]);
        return nOrder != 0 ? nOrder < 0 : files[a] < files[b];
    });
    if (wrongNotes.size() == files.size())
        RankByWrongNotes(order, wrongNotes);
    return order;
}
