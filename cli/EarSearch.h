// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// midisearch by ear: --hum FILE (a recording of the tune sung, hummed,
// whistled or played), --contour CODE (a Parsons code) and --transcribe FILE
// (the notes heard in a recording).

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "CachedCodeReader.h"
#include "EarScan.h"
#include "MelodySearchCore.h"
#include "ParallelReader.h"
#include "Options.h"

// True for --hum and --contour: hits are ranked by distance, best first.
bool IsEarSearch(const CSearchOptions& options);

// The distances of the hits found so far, for a search that prints only the
// best nTop: once nTop hits are d or less away, a file further than d can
// never be among them, and need not be scored to the end. Safe to use from
// several threads at once.
//
// A search may hope from the start that nTop hits lie within nHoped, when
// files scored no further cost a fraction of the rest: the cached files
// further are passed over as more than nHoped away, and should fewer than
// nTop hits be found that near, scored again after the search.
class CBestDistances {
public:
    CBestDistances(std::size_t nTop, int nMaxDistance, int nHoped);
    // The most a file may be away and still be among the best nTop, as far
    // as the hits added so far tell.
    int Most() const { return m_nMost.load(std::memory_order_relaxed); }
    // The most a file is scored to: Most(), or what is hoped for while that
    // is less.
    int Bound() const { return std::min(Most(), m_nHoped.load(std::memory_order_relaxed)); }
    // From now on files are scored to Most().
    void StopHoping() { m_nHoped.store(m_nMaxDistance, std::memory_order_relaxed); }
    void Add(int nDistance);

private:
    const std::size_t m_nTop;
    const int m_nMaxDistance;
    std::vector<std::atomic<std::size_t>> m_counts; // hits by distance
    std::atomic<int> m_nMost;
    std::atomic<int> m_nHoped;
};

// What Distance gives a file passed over as more than nMost away (while the
// hits found then told that no file further could be among the best), and
// back: -2 for more than 0, -3 for more than 1, ...
constexpr int PassedOverResult(int nMost)
{
    return -2 - nMost;
}
constexpr bool IsPassedOver(int nResult)
{
    return nResult <= -2;
}
constexpr int PassedOverMost(int nResult)
{
    return -2 - nResult;
}

// A query by ear, ready to match file codes.
struct CEarQuery {
    std::string strCode; // the melody code heard, or the contour
    bool bContour = false;
    int nMaxDistance = 0;
    std::shared_ptr<const CEarScanner> pScanner; // set by PrepareEarQuery
    // Set by PrepareEarQuery: the hits found so far, --top of them printed.
    std::shared_ptr<CBestDistances> pBest;

    // The file's distance from the query, -1 when it is too far to count,
    // or a PassedOverResult: given its ear code in letters (a file read),
    // or as pitch classes (cached, scored to pBest's Bound). Called on
    // several threads at once.
    int Distance(std::string_view fileCode) const;
    int DistanceOfClasses(std::string_view classes) const;
    // The distance in full, -1 when it is too far to count.
    int FullDistance(std::string_view fileCode) const;

private:
    int Counted(int nDistance, int nMost) const;
};

// Makes each column of hits, held side by side, the rows order names, in
// that order (rows left out are dropped).
template <class... Columns>
void ReorderHits(const std::vector<std::size_t>& order, std::vector<Columns>&... columns)
{
    auto reorder = [&order](auto& column) {
        std::remove_reference_t<decltype(column)> kept;
        kept.reserve(order.size());
        for (const std::size_t i : order)
            kept.push_back(std::move(column[i]));
        column = std::move(kept);
    };
    (reorder(columns), ...);
}

// Cuts the hits of a search by ear, held as columns side by side, to the
// best nTop: order gives the indices of all, best first. The hits kept stay
// in the order they were found. A search keeps no more than it prints.
template <class... Columns>
void KeepBestHits(std::vector<std::size_t> order, std::size_t nTop, std::vector<Columns>&... columns)
{
    if (order.size() <= nTop)
        return;
    order.resize(nTop);
    std::sort(order.begin(), order.end());
    ReorderHits(order, columns...);
}

// How many hits a search by ear keeps before it cuts them to the best nTop.
inline std::size_t HitsKeptAtMost(int nTop)
{
    return 2 * static_cast<std::size_t>(nTop) + 256;
}

// The files of a search by ear passed over as further than some distance
// (PassedOverMost of their result) that may yet be among the best nTop:
// those that fewer than nTop of the hits found are as near as. Passing over
// trusts the hits found while matching; a cached hit whose file is gone by
// the time the search reaches it is no hit, and the files passed over on its
// account are scored in full after the search. passedOver holds one result
// each; the indices into it are returned.
std::vector<std::size_t> PassedOverThatMayRank(const std::vector<int>& passedOver, const std::vector<int>& hitDistances,
                                               std::size_t nTop);

// The distance in full of a file a search by ear passed over (its ear code
// read again), -1 when it is too far to count or can no longer be read.
int FullEarDistance(CCachedCodeReader& reader, const std::string& strPath, const CEarQuery& query);

// Scores again the files of paths that a search by ear passed over, given
// the distances of the hits it found: each that is a hit goes to
// onHit(index into paths, distance). Many are searched as a search is,
// matched on the cached codes and read on the workers; those that search
// passes over in turn and may yet rank, and a few, one after another in
// full.
void ScorePassedOverAgain(const std::vector<std::string>& paths, std::vector<int> hitDistances, std::size_t nTop,
                          const CEarQuery& ear, const CSearchQuery& query, CCodeCache* pCache,
                          const std::function<bool()>& isStopped,
                          const std::function<void(std::size_t, int)>& onHit);

// The files a search by ear passed over, each with what its caller adds a
// hit by (a path, a tune), kept until the search ends.
template <class Key>
class CPassedOver {
public:
    // Whether the search passed over the file of result.
    static bool IsPassedOverFile(const CFileCodeResult& result)
    {
        return result.error.empty() && IsPassedOver(result.nWrongNotes);
    }
    // Keeps such a file's result and key.
    void Keep(int nResult, Key key)
    {
        m_results.push_back(nResult);
        m_keys.push_back(std::move(key));
    }

    // Where, in the order kept, the files stand that may yet be among the
    // best nTop (PassedOverThatMayRank over the hits' distances).
    std::vector<std::size_t> ThoseThatMayRank(const std::vector<int>& hitDistances, std::size_t nTop) const
    {
        return PassedOverThatMayRank(m_results, hitDistances, nTop);
    }
    const Key& KeyAt(std::size_t i) const { return m_keys[i]; }

    // After the search (which ear's hope no longer holds): the files that
    // may yet be among the best nTop are scored again (ScorePassedOverAgain),
    // the file of key at pathOf(key), and each that is a hit goes to
    // onHit(key, distance).
    template <class PathOf, class OnHit>
    void ScoreThoseThatMayRank(const std::vector<int>& hitDistances, std::size_t nTop, const CEarQuery& ear,
                               const CSearchQuery& query, CCodeCache* pCache, const std::function<bool()>& isStopped,
                               PathOf&& pathOf, OnHit&& onHit) const
    {
        const std::vector<std::size_t> mayRank = ThoseThatMayRank(hitDistances, nTop);
        std::vector<std::string> paths;
        paths.reserve(mayRank.size());
        for (const std::size_t i : mayRank)
            paths.push_back(pathOf(m_keys[i]));
        ScorePassedOverAgain(paths, hitDistances, nTop, ear, query, pCache, isStopped,
                             [&](std::size_t k, int nDistance) { onHit(m_keys[mayRank[k]], nDistance); });
    }

private:
    std::vector<int> m_results;
    std::deque<Key> m_keys; // as many as the files of a collection: kept in pieces
};

// Reads and transcribes the recording of --hum, or checks the code of
// --contour. 0 when the query is ready; else the exit status after a message
// on err: 2 for a recording that cannot be read or a contour that is no
// Parsons code, 1 when no tune was heard in the recording.
int PrepareEarQuery(const CSearchOptions& options, std::FILE* err, CEarQuery& query);

// --transcribe: START<TAB>DURATION<TAB>MIDI<TAB>NAME per note heard. 0 notes
// printed, 1 none heard, 2 the recording cannot be read.
int RunTranscription(const CSearchOptions& options, std::FILE* out, std::FILE* err);
