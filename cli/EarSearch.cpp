// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "EarSearch.h"

#include "AudioFile.h"
#include "EarMatch.h"
#include "Transcriber.h"

#include <numeric>
#include <stdexcept>

namespace {

// A hummed query needs this many notes: fewer stand almost everywhere.
constexpr std::size_t kMinHeardNotes = 3;

// Files passed over that are scored again one after another rather than
// searched for again.
constexpr std::size_t kScoredOneByOne = 32;

// The transcription of a recording, or an exit status after a message.
int TranscribeFile(const std::string& strPath, std::FILE* err, CTranscription& heard)
{
    // Only CAudioError becomes a message and status 2; other exceptions pass through to the
    // caller. On that error heard keeps its old value, as the assignment is never reached.
    try {
        heard = Transcribe(ReadAudioFile(strPath));
    } catch (const CAudioError& e) {
        std::fprintf(err, "midisearch: %s\n", e.what());
        return 2;
    }
    return 0;
}

} // namespace

bool IsEarSearch(const CSearchOptions& options)
{
    // The flag is tested, not the contour's text, so an empty --contour still counts as a search
    // by ear and goes to ParseContour.
    return !options.strHumFile.empty() || options.bContourGiven;
}

CBestDistances::CBestDistances(std::size_t nTop, int nMaxDistance, int nHoped)
    : m_nTop(nTop), m_nMaxDistance(nMaxDistance), m_counts(static_cast<std::size_t>(nMaxDistance) + 1),
      m_nMost(nMaxDistance), m_nHoped(nHoped)
{
}

void CBestDistances::Add(int nDistance)
{
    if (nDistance < 0 || nDistance >= Most())
        return; // a hit as far as the most allowed leaves it as it is
    m_counts[static_cast<std::size_t>(nDistance)].fetch_add(1, std::memory_order_relaxed);
    std::size_t nHits = 0;
    for (int d = 0; d < Most(); ++d) {
        nHits += m_counts[static_cast<std::size_t>(d)].load(std::memory_order_relaxed);
        if (nHits >= m_nTop) {
            // Another thread may have lowered it further meanwhile.
            int nMost = Most();
            while (d < nMost && !m_nMost.compare_exchange_weak(nMost, d, std::memory_order_relaxed)) {
            }
            return;
        }
    }
}

int CEarQuery::Counted(int nDistance, int nMost) const
{
    if (nDistance >= 0) {
        if (pBest)
            pBest->Add(nDistance);
        return nDistance;
    }
    return nMost < nMaxDistance ? PassedOverResult(nMost) : -1;
}

int CEarQuery::Distance(std::string_view fileCode) const
{
    // A file read costs far more than its scan: it is not passed over on a
    // hope, to be read once more should the hope fail.
    const int nMost = pBest ? pBest->Most() : nMaxDistance;
    return Counted(pScanner->DistanceOfLetters(fileCode, nMost), nMost);
}

int CEarQuery::DistanceOfClasses(std::string_view classes) const
{
    const int nMost = pBest ? pBest->Bound() : nMaxDistance;
    return Counted(pScanner->DistanceOfClasses(classes, nMost), nMost);
}

int CEarQuery::FullDistance(std::string_view fileCode) const
{
    return pScanner->DistanceOfLetters(fileCode, nMaxDistance);
}

int FullEarDistance(CCachedCodeReader& reader, const std::string& strPath, const CEarQuery& query)
{
    std::string code;
    try {
        reader.ReadEarCode(strPath, code);
    } catch (const CFileException&) {
        return -1; // gone or changed since it was matched
    }
    return query.FullDistance(code);
}

void ScorePassedOverAgain(const std::vector<std::string>& paths, std::vector<int> hitDistances, std::size_t nTop,
                          const CEarQuery& ear, const CSearchQuery& query, CCodeCache* pCache,
                          const std::function<bool()>& isStopped, const std::function<void(std::size_t, int)>& onHit)
{
    if (ear.pBest)
        ear.pBest->StopHoping();
    auto stopped = [&isStopped] { return isStopped && isStopped(); };
    CCachedCodeReader reader(pCache);
    auto scoreInFull = [&](const std::vector<std::size_t>& indices) {
        for (const std::size_t i : indices) {
            if (stopped())
                return;
            if (const int nDistance = FullEarDistance(reader, paths[i], ear); nDistance >= 0)
                onHit(i, nDistance);
        }
    };
    if (paths.size() <= kScoredOneByOne) {
        std::vector<std::size_t> all(paths.size());
        std::iota(all.begin(), all.end(), std::size_t{0});
        scoreInFull(all);
        return;
    }
    CPassedOver<std::size_t> passedOver; // by their indices into paths
    std::size_t nNext = 0;
    CMelodySearchCore search(
        query, pCache,
        [&](CFileCodeResult& result) {
            const std::size_t i = nNext++;
            if (!result.error.empty())
                return; // gone or changed since it was matched: no hit
            if (passedOver.IsPassedOverFile(result)) {
                passedOver.Keep(result.nWrongNotes, i);
            } else if (result.bMatch) {
                hitDistances.push_back(result.nWrongNotes);
                onHit(i, result.nWrongNotes);
            }
        },
        isStopped);
    search.MatchCachedCodes({}, paths);
    for (const std::string& path : paths) {
        if (stopped())
            break;
        search.Add(path);
    }
    search.Finish();
    std::vector<std::size_t> again;
    for (const std::size_t k : passedOver.ThoseThatMayRank(hitDistances, nTop))
        again.push_back(passedOver.KeyAt(k));
    scoreInFull(again);
}

std::vector<std::size_t> PassedOverThatMayRank(const std::vector<int>& passedOver, const std::vector<int>& hitDistances,
                                               std::size_t nTop)
{
    std::vector<std::size_t> nearer; // nearer[d]: the hits d or less away
    for (const int nDistance : hitDistances) {
        if (nDistance < 0)
            continue;
        if (nearer.size() <= static_cast<std::size_t>(nDistance))
            nearer.resize(static_cast<std::size_t>(nDistance) + 1, 0);
        ++nearer[static_cast<std::size_t>(nDistance)];
    }
    for (std::size_t d = 1; d < nearer.size(); ++d)
        nearer[d] += nearer[d - 1];
    std::vector<std::size_t> mayRank;
    for (std::size_t i = 0; i < passedOver.size(); ++i) {
        const auto nMost = static_cast<std::size_t>(PassedOverMost(passedOver[i]));
        const std::size_t nAsNear = nearer.empty() ? 0 : nearer[std::min(nMost, nearer.size() - 1)];
        if (nAsNear < nTop)
            mayRank.push_back(i);
    }
    return mayRank;
}

int PrepareEarQuery(const CSearchOptions& options, std::FILE* err, CEarQuery& query)
{
    if (options.bContourGiven) {
        try {
            query.strCode = ParseContour(options.strContour);
        } catch (const std::invalid_argument& e) {
            std::fprintf(err, "midisearch: %s\n", e.what());
            return 2;
        }
        query.bContour = true;
    } else {
        CTranscription heard;
        if (const int nStatus = TranscribeFile(options.strHumFile, err, heard))
            return nStatus;
        if (heard.notes.size() < kMinHeardNotes) {
            std::fprintf(err, "midisearch: %s: %s\n", options.strHumFile.c_str(),
                         heard.notes.empty() ? "no tune was heard (silence, noise or no steady pitch)"
                                             : "too few notes were heard to search with (at least three)");
            return 1;
        }
        query.strCode = MelodyCodeOfNotes(heard.notes);
    }
    query.nMaxDistance = MaxEarDistance(query.strCode.size());
    query.pScanner = std::make_shared<const CEarScanner>(query.strCode, query.bContour);
    // Where the scan can pass over files further than some distance cheaply,
    // the search hopes from the start that the best lie that near.
    const int nHoped = query.pScanner->MostLookedForInPieces();
    query.pBest = std::make_shared<CBestDistances>(static_cast<std::size_t>(options.nTop), query.nMaxDistance,
                                                   nHoped > 0 ? nHoped : query.nMaxDistance);
    return 0;
}

int RunTranscription(const CSearchOptions& options, std::FILE* out, std::FILE* err)
{
    CTranscription heard;
    if (const int nStatus = TranscribeFile(options.strTranscribeFile, err, heard))
        return nStatus;
    for (const CHeardNote& note : heard.notes)
        std::fprintf(out, "%.3f\t%.3f\t%d\t%s\n", note.dStart, note.dDuration, note.nMidi, NoteName(note.nMidi).c_str());
    // midisearch's output buffer goes before the exit's own flush would run.
    std::fflush(out);
    // One or two notes are a success here, unlike in PrepareEarQuery.
    if (heard.notes.empty()) {
        std::fprintf(err, "midisearch: %s: no tune was heard (silence, noise or no steady pitch)\n",
                     options.strTranscribeFile.c_str());
        return 1;
    }
    return 0;
}
