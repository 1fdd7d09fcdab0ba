// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "MelodySearchCommand.h"

#include "EarMatch.h"
#include "EarSearch.h"
#include "ExitStatus.h"
#include "HitOrder.h"
#include "MelodyPosition.h"
#include "MidiFileWalk.h"
#include "NoteEntry.h"
#include "OutputWriter.h"
#include "MelodySearchCore.h"
#include "ParallelReader.h"
#include "ProgressLine.h"
#include "SearchCache.h"

#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

std::atomic<bool> g_bStopRequested{false};

namespace {

// Collects the note boxes' messages; midisearch prints the first.
class CConsoleNoteHost : public INoteEntryHost {
public:
    void ShowMessage(const std::string& text, const std::string&) override
    {
        if (m_strMessage.empty())
            m_strMessage = text;
    }
    void FocusFirstBox() override {}
    std::string m_strMessage;
};

bool IsFolder(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

void PrintFileError(COutputWriter& writer, std::FILE* err, CProgressLine& progress, const std::string& strMessage)
{
    progress.Clear();
    writer.Flush();
    std::fprintf(err, "midisearch: %s\n", EscapeControls(strMessage).c_str());
}

bool CountResult(const CFileCodeResult& result, COutputWriter& writer, std::FILE* err, CProgressLine& progress,
                 std::size_t& nErrors, std::size_t& nFound)
{
    if (!result.error.empty()) {
        ++nErrors;
        PrintFileError(writer, err, progress, result.error);
    }
    if (result.bMatch)
        ++nFound;
    return result.bMatch;
}

std::string WhereFields(const std::string& strPath, const std::string& strMelodyCode, bool bEveryKey,
                        bool bIgnoreHarmony, int nWrongNotes)
{
    const auto position = FindHitPosition(strPath, {strMelodyCode, bEveryKey, bIgnoreHarmony, nWrongNotes});
    return position ? FormatPosition(*position) : std::string("\t\t\t");
}

int PrepareMelodyQuery(const CSearchOptions& options, std::FILE* err, CEarQuery& ear, CSearchQuery& query)
{
    query = CSearchQuery{};
    query.bEveryKey = options.bEveryKey;
    query.bIgnoreHarmony = options.bIgnoreHarmony;
    query.nWrongNotes = options.nWrongNotes;
    if (IsEarSearch(options)) {
        if (const int nStatus = PrepareEarQuery(options, err, ear))
            return nStatus;
        query.matchFileCode = [&ear](const std::string& code) { return ear.Distance(code); };
        query.matchFileClasses = [&ear](std::string_view classes) { return ear.DistanceOfClasses(classes); };
        query.bEarCode = true;
        return 0;
    }
    std::vector<std::pair<std::string, int>> boxes;
    if (!MelodyNoteBoxes(options.strMelody, err, boxes))
        return 2;
    CConsoleNoteHost host;
    std::string strMelodyText;
    CNoteEntry entry(&host, &strMelodyText);
    if (entry.ValidateEntryBoxes(boxes) >= 0 || !entry.ValidateWrongNotes(options.nWrongNotes)) {
        std::fprintf(err, "midisearch: %s\n", host.m_strMessage.c_str());
        return 2;
    }
    query.strMelodyCode = entry.m_strMelodyCode;
    return 0;
}

int RunMelodySearch(const CSearchOptions& options, std::FILE* out, std::FILE* err)
{
    // A search by ear matches its own query and ranks every hit by distance.
    const bool bEar = IsEarSearch(options);
    CEarQuery ear;
    CSearchQuery query;
    if (const int nStatus = PrepareMelodyQuery(options, err, ear, query))
        return nStatus;

    // With --wrong-notes the hits are kept and printed ranked at the end.
    const bool bRanked = options.bWrongNotesGiven || bEar;
    std::vector<std::string> hits;
    std::vector<int> hitWrongNotes;
    std::vector<std::optional<CMelodyPosition>> hitWhere; // with --where
    CPassedOver<std::string> passedOver; // by ear, files too far to be among the best
    COutputWriter writer(out, options.format, "midisearch");
    std::size_t nErrors = 0; // files and folders that could not be read
    auto stopped = [&writer] { return g_bStopRequested.load() || writer.Failed(); };
    // A hit's record: its wrong notes when ranked, its path, where it is.
    auto writeHit = [&](int nWrongNotes, const std::string& path, const std::optional<CMelodyPosition>& where) {
        COutputRecord record;
        if (bRanked)
            record.push_back(NumberField("distance", nWrongNotes));
        record.push_back(TextField("path", path));
        if (options.bWhere)
            AppendPositionFields(record, where);
        writer.Write(record);
    };

    std::vector<bool> isFolder;
    for (const std::string& path : options.paths)
        isFolder.push_back(IsFolder(path));

    // The folders walked to their end, whose vanished files' entries are
    // dropped after the search.
    std::vector<std::string> walkedFolders;

    std::unique_ptr<CCodeCache> pCache = OpenSearchCache(options, err);
    CProgressLine progress(err);
    std::size_t nFound = 0;
    CMelodySearchCore search(
        query, pCache.get(),
        [&](CFileCodeResult& result) {
            if (bEar && passedOver.IsPassedOverFile(result)) {
                passedOver.Keep(result.nWrongNotes, std::move(result.path));
                return;
            }
            if (!CountResult(result, writer, err, progress, nErrors, nFound))
                return;
            // The hit's position: its file read once more (by ear, only for
            // the hits printed).
            std::optional<CMelodyPosition> where;
            if (options.bWhere && !bEar)
                where = FindHitPosition(result.path, query);
            if (bRanked) {
                hits.push_back(std::move(result.path));
                hitWrongNotes.push_back(result.nWrongNotes);
                hitWhere.push_back(std::move(where));
                if (bEar && hits.size() >= HitsKeptAtMost(options.nTop))
                    KeepBestHits(FoundFileOrder(hits, hitWrongNotes), static_cast<std::size_t>(options.nTop), hits,
                                 hitWrongNotes, hitWhere);
                return;
            }
            progress.Clear();
            writeHit(0, result.path, where);
            if (progress.IsShown())
                writer.Flush();
        },
        stopped);
    // The cached codes of the folders and files given are matched while the
    // folders are walked.
    {
        std::vector<std::string> folders;
        std::vector<std::string> files;
        for (std::size_t i = 0; i < options.paths.size(); ++i)
            (isFolder[i] ? folders : files).push_back(options.paths[i]);
        search.MatchCachedCodes(std::move(folders), std::move(files));
    }
    auto addFile = [&](const std::string& path) {
        search.Add(path);
        progress.Update(search.Delivered(), search.Added(), nFound);
    };

    // One walk over all folders given: a folder reached from two of them
    // (inside the other, or through a symbolic link) is walked once.
    CMidiFileWalk walk(
        [&](const std::string& file) {
            if (!stopped())
                addFile(file);
        },
        stopped);
    // With the cache the walk looks at each file it finds from its folder:
    // the stamp decides whether the cached result holds.
    if (pCache)
        walk.SetStampedFileCallback([&](const std::string& file, bool bStamp, const CFileStamp& stamp) {
            if (stopped())
                return;
            search.Add(file, bStamp, stamp);
            progress.Update(search.Delivered(), search.Added(), nFound);
        });
    walk.SetFolderErrorCallback([&](const std::string& folder, int nError) {
        ++nErrors;
        PrintFileError(writer, err, progress, QuoteField(folder) + ": " + std::strerror(nError));
    });
    for (std::size_t i = 0; i < options.paths.size(); ++i) {
        const std::string& path = options.paths[i];
        if (stopped())
            break;
        if (isFolder[i]) {
            if (walk.Walk(path) && !stopped())
                walkedFolders.push_back(path);
        } else if (walk.TakeFile(path)) {
            addFile(path); // a file is searched as given, whatever its name
        }
    }
    search.Finish();
    progress.Clear();
    if (!stopped())
        passedOver.ScoreThoseThatMayRank(
            hitWrongNotes, static_cast<std::size_t>(options.nTop), ear, query, pCache.get(), stopped,
            [](const std::string& path) { return path; },
            [&](const std::string& path, int nDistance) {
                hits.push_back(path);
                hitWrongNotes.push_back(nDistance);
                hitWhere.emplace_back();
                ++nFound;
            });
    search.DropVanished(walkedFolders);
    writer.Flush();
    CloseSearchCache(pCache, err);
    if (bRanked) {
        std::size_t nPrinted = 0;
        for (const std::size_t i : FoundFileOrder(hits, hitWrongNotes)) {
            if (bEar && nPrinted++ == static_cast<std::size_t>(options.nTop))
                break;
            if (bEar && options.bWhere)
                hitWhere[i] = EarPosition(hits[i], ear, hitWrongNotes[i]);
            writeHit(hitWrongNotes[i], hits[i], hitWhere[i]);
        }
    }
    return EndOfSearchStatus(writer, err, nErrors != 0, nFound != 0);
}

int EndOfSearchStatus(COutputWriter& writer, std::FILE* err, bool bUnreadable, bool bFound)
{
    // A write cut short by the signal that stopped the run is no failure.
    if (g_bStopRequested) {
        writer.Flush();
        return kExitInterrupted;
    }
    const bool bWriteFailed = writer.ReportFailure(err);
    if (bWriteFailed || bUnreadable)
        return kExitTrouble;
    return bFound ? kExitDone : kExitNothing;
}

std::optional<CMelodyPosition> EarPosition(const std::string& strPath, const CEarQuery& query, int nDistance)
{
    return FindHitPosition(strPath, EarHitQuery(query.strCode, query.bContour, nDistance));
}

int RunCodeListing(const CSearchOptions& options, std::FILE* out, std::FILE* err)
{
    CProgressLine progress(err);
    COutputWriter writer(out, options.format, "midisearch");
    std::size_t nErrors = 0;
    CParallelReader reader(options.bIgnoreHarmony, true, {}, [&](CFileCodeResult& result) {
        if (!result.error.empty()) {
            ++nErrors;
            PrintFileError(writer, err, progress, result.error);
        }
        writer.Write({TextField("code", result.code), TextField("path", result.path)});
    });
    for (const std::string& path : options.paths) {
        if (g_bStopRequested || writer.Failed())
            break;
        reader.Add(path);
        progress.Update(reader.Delivered(), options.paths.size());
    }
    reader.Finish();
    progress.Clear();
    // A write cut short by the signal that stopped the run is no failure.
    if (g_bStopRequested) {
        writer.Flush();
        return kExitInterrupted;
    }
    const bool bWriteFailed = writer.ReportFailure(err);
    return bWriteFailed || nErrors ? kExitTrouble : kExitDone;
}
