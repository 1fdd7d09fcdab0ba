// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "CatalogueSearch.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "DBException.h"
#include "EarSearch.h"
#include "ExitStatus.h"
#include "HitOrder.h"
#include "MelodySearch.h"
#include "MelodySearchCore.h"
#include "MelodySearchCommand.h"
#include "MelodyPosition.h"
#include "OutputWriter.h"
#include "ProgressLine.h"
#include "SearchCache.h"

bool IsValidDataSourceName(const std::string& strDsn)
{
    return !strDsn.empty() && strDsn.find_first_of(";{}=") == std::string::npos;
}

namespace {

// Puts the hits back in the order of their tunes.
void InTableOrder(std::vector<COutputRecord>& hits, std::vector<int>& wrongNotes, std::vector<std::size_t>& hitTunes)
{
    std::vector<std::size_t> order(hits.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return hitTunes[a] < hitTunes[b]; });
    ReorderHits(order, hits, wrongNotes, hitTunes);
}

} // namespace

int RunCatalogueSearch(const CSearchOptions& options, std::FILE* out, std::FILE* err)
{
    if (!IsValidDataSourceName(options.strDsn)) {
        std::fprintf(err, "midisearch: invalid data source name \"%s\": it must not be empty or contain ';', "
                          "'{', '}' or '='\n",
                     options.strDsn.c_str());
        return 2;
    }
    // A search by ear matches its own query and ranks every hit by distance.
    const bool bEar = IsEarSearch(options);
    CEarQuery ear;
    CSearchQuery query;
    if (const int nStatus = PrepareMelodyQuery(options, err, ear, query))
        return nStatus;

    // The tunes with a file, in the table's order: read once the search has
    // begun matching the cached codes.
    CCatalogueFiles tunes;

    // Each hit's record in the table's order, printed as it is found; with
    // --wrong-notes they are printed ranked at the end, each after its number
    // of wrong notes.
    const bool bRanked = options.bWrongNotesGiven || bEar;
    COutputWriter writer(out, options.format, "midisearch");
    std::vector<COutputRecord> hits;
    std::vector<int> wrongNotes;
    std::vector<std::size_t> hitTunes; // by ear, for the positions of the hits printed
    std::size_t nFound = 0;
    std::size_t nErrors = 0;
    std::size_t nNext = 0; // the tune whose result comes next
    CPassedOver<std::size_t> passedOver; // by ear, tunes too far to be among the best
    auto stopped = [&writer] { return g_bStopRequested.load() || writer.Failed(); };
    std::unique_ptr<CCodeCache> pCache = OpenSearchCache(options, err);
    CProgressLine progress(err);
    // A hit's record, printed now or kept to be ranked.
    auto addHit = [&](std::size_t nTune, int nWrongNotes) {
        const std::string strFileName(tunes.FileName(nTune));
        COutputRecord record;
        if (bRanked)
            record.push_back(NumberField("distance", nWrongNotes));
        record.push_back(NumberField("tune_id", tunes.TuneID(nTune)));
        record.push_back(TextField("title", std::string(tunes.Title(nTune))));
        record.push_back(TextField("path", strFileName));
        // The hit's position: its file read once more.
        if (options.bWhere && !bEar)
            AppendPositionFields(record, FindHitPosition(strFileName, query));
        if (!bRanked) {
            progress.Clear();
            writer.Write(record);
            if (progress.IsShown())
                writer.Flush();
            return;
        }
        hits.push_back(std::move(record));
        wrongNotes.push_back(nWrongNotes);
        hitTunes.push_back(nTune);
        if (bEar && hits.size() >= HitsKeptAtMost(options.nTop))
            KeepBestHits(RankedOrder(hits.size(), wrongNotes), static_cast<std::size_t>(options.nTop), hits, wrongNotes,
                         hitTunes);
    };
    CMelodySearchCore search(
        query, pCache.get(),
        [&](CFileCodeResult& result) {
            const std::size_t nTune = nNext++;
            if (bEar && passedOver.IsPassedOverFile(result)) {
                passedOver.Keep(result.nWrongNotes, nTune);
                return;
            }
            if (!CountResult(result, writer, err, progress, nErrors, nFound))
                return;
            addHit(nTune, result.nWrongNotes);
        },
        stopped);
    // The cached codes are matched while the catalogue is read.
    search.MatchCachedCodesOfFilesToCome();
    try {
        int nRecords = 0;
        tunes = ReadCatalogueFiles("ODBC;DSN=" + options.strDsn, nRecords);
    } catch (const CDBException& e) {
        std::fprintf(err, "midisearch: %s\n", EscapeControls(e.GetErrorMessage(), true).c_str());
        return 3;
    }
    search.FilesToCome(tunes.size(), [&tunes](std::size_t i) { return tunes.FileName(i); });
    for (std::size_t i = 0; i < tunes.size(); ++i) {
        if (stopped())
            break;
        search.Add(std::string(tunes.FileName(i)));
        progress.Update(search.Delivered(), tunes.size(), nFound);
    }
    search.Finish();
    progress.Clear();
    if (!stopped()) {
        // The tunes passed over that may yet rank go in among the hits in
        // the table's order, which ranks hits as near.
        bool bAdded = false;
        passedOver.ScoreThoseThatMayRank(
            wrongNotes, static_cast<std::size_t>(options.nTop), ear, query, pCache.get(), stopped,
            [&](std::size_t nTune) { return std::string(tunes.FileName(nTune)); },
            [&](std::size_t nTune, int nDistance) {
                addHit(nTune, nDistance);
                ++nFound;
                bAdded = true;
            });
        if (bAdded)
            InTableOrder(hits, wrongNotes, hitTunes);
    }
    CloseSearchCache(pCache, err);

    std::size_t nPrinted = 0;
    for (const std::size_t i : RankedOrder(hits.size(), wrongNotes)) {
        if (bEar && nPrinted++ == static_cast<std::size_t>(options.nTop))
            break;
        // By ear, only the hits printed are read again for their positions.
        if (bEar && options.bWhere)
            AppendPositionFields(hits[i], EarPosition(std::string(tunes.FileName(hitTunes[i])), ear, wrongNotes[i]));
        writer.Write(hits[i]);
    }
    return EndOfSearchStatus(writer, err, nErrors != 0, nFound != 0);
}
