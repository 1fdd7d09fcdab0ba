// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "CatalogueSearch.h"

#include <map>
#include <mutex>
#include <vector>

#include "DBException.h"
#include "EarSearch.h"
#include "ExitStatus.h"
#include "HitOrder.h"
#include "MelodySearch.h"
#include "MessageBox.h"
#include "MelodySearchCommand.h"
#include "MelodyPosition.h"
#include "OutputWriter.h"
#include "SearchCache.h"
#include "SearchFlags.h"
#include "TuneSet.h"

namespace {

// Stops the run after the current file once Ctrl-C was pressed.
class CConsoleStrip : public IStatusStrip {
public:
    void SetProgressPos(int) override {}
    bool IsCancelled() const override { return g_bStopRequested.load(); }
};

// The run's window without a window: options from the command line, the note
// boxes' first message kept, database reports printed.
class CConsoleSearchHost : public IMelodySearchHost {
public:
    CConsoleSearchHost(const CSearchOptions& options, std::FILE* err) : m_options(options), m_err(err) {}

    void ShowMessage(const std::string& text, const std::string&) override
    {
        if (m_strNoteMessage.empty())
            m_strNoteMessage = text;
    }
    void FocusFirstBox() override {}
    bool IsEveryKeyChecked() override { return m_options.bEveryKey; }
    bool IsIgnoreHarmonyChecked() override { return m_options.bIgnoreHarmony; }
    CRefPtr<IStatusStrip> CreateStatusStrip() override { return CRefPtr<IStatusStrip>(new CConsoleStrip); }
    int RunSearchDirectoryDialog(std::vector<std::string>*, std::vector<std::string>&) override { return IDOK; }
    int ShowMessageBox(const std::string& text, const std::string&, unsigned) override
    {
        std::fprintf(m_err, "midisearch: %s\n", EscapeControls(text, true).c_str());
        m_bDatabaseFailed = true;
        return IDOK;
    }

    std::string m_strNoteMessage;
    bool m_bDatabaseFailed = false;

private:
    const CSearchOptions& m_options;
    std::FILE* m_err;
};

// The Tune table of the chosen data source.
class CCatalogueTuneSet : public CTuneSet {
public:
    explicit CCatalogueTuneSet(std::string strConnect) : m_strConnect(std::move(strConnect)) {}
    std::string GetDefaultConnect() override { return m_strConnect; }

private:
    std::string m_strConnect;
};

// While it lives, each box the run shows (a tune's file that cannot be read)
// is a line on err and is counted.
class CFileErrorCount {
public:
    explicit CFileErrorCount(std::FILE* err)
        : m_previous(SetMessageBoxHandler([this, err](QWidget*, const std::string& text, const std::string&, unsigned) {
              std::lock_guard lock(m_mutex);
              ++m_nErrors;
              std::fprintf(err, "midisearch: %s\n", EscapeControls(text).c_str());
              return IDOK;
          }))
    {
    }
    ~CFileErrorCount() { SetMessageBoxHandler(m_previous); }
    CFileErrorCount(const CFileErrorCount&) = delete;
    CFileErrorCount& operator=(const CFileErrorCount&) = delete;

    std::size_t Count()
    {
        std::lock_guard lock(m_mutex);
        return m_nErrors;
    }

private:
    std::mutex m_mutex;
    std::size_t m_nErrors = 0;
    MessageBoxHandler m_previous;
};

} // namespace

bool IsValidDataSourceName(const std::string& strDsn)
{
    return !strDsn.empty() && strDsn.find_first_of(";{}=") == std::string::npos;
}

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
    std::vector<std::pair<std::string, int>> boxes;
    if (bEar) {
        if (const int nStatus = PrepareEarQuery(options, err, ear))
            return nStatus;
    } else if (!MelodyNoteBoxes(options.strMelody, err, boxes)) {
        return 2;
    }

    CConsoleSearchHost host(options, err);
    std::vector<long> tuneIDs;
    std::vector<std::string> foundFiles;
    std::string strMelodyText;
    std::vector<int> wrongNotes;
    CMelodySearch search(&tuneIDs, &strMelodyText, false, &foundFiles, &host);
    if (bEar) {
        search.m_matchFileCode = [&ear](const std::string& code) { return ear.Distance(code); };
    } else if (search.ValidateEntryBoxes(boxes) >= 0 || !search.ValidateWrongNotes(options.nWrongNotes)) {
        std::fprintf(err, "midisearch: %s\n", host.m_strNoteMessage.c_str());
        return 2;
    }
    search.m_nWrongNotes = options.nWrongNotes;
    search.m_pWrongNotes = &wrongNotes;
    const std::string strConnect = "ODBC;DSN=" + options.strDsn;
    search.SetConnect(strConnect);

    // The titles and file names of the hits: the k-th hit with a TuneID is the
    // k-th record with it in the table's order.
    std::multimap<long, std::pair<std::string, std::string>> records;
    std::unique_ptr<CCodeCache> pCache = OpenSearchCache(options, err);
    search.SetCodeCache(pCache.get());
    CFileErrorCount fileErrors(err);
    try {
        search.SearchCatalogue();
        search.SetCodeCache(nullptr);
        CloseSearchCache(pCache, err);
        if (host.m_bDatabaseFailed)
            return 3;
        if (!tuneIDs.empty()) {
            CCatalogueTuneSet set(strConnect);
            set.Open();
            for (; !set.IsEOF(); set.MoveNext())
                records.emplace(set.m_TuneID, std::make_pair(set.m_TuneTitle, set.m_FileName));
        }
    } catch (const CDBException& e) {
        std::fprintf(err, "midisearch: %s\n", e.GetErrorMessage().c_str());
        return 3;
    }

    // Each hit's record in the run's order; with --wrong-notes they are
    // printed ranked, each after its number of wrong notes.
    const bool bRanked = options.bWrongNotesGiven || bEar;
    std::vector<COutputRecord> hits;
    std::vector<std::string> hitPaths; // by ear, for the positions of the hits printed
    std::map<long, int> seen;
    const std::string& strMelodyCode = search.m_strMelodyCode;
    for (std::size_t i = 0; i < tuneIDs.size(); ++i) {
        const long nTuneID = tuneIDs[i];
        auto [first, last] = records.equal_range(nTuneID);
        for (int k = seen[nTuneID]++; k > 0 && first != last; --k)
            ++first;
        const bool bKnown = first != last;
        COutputRecord record;
        if (bRanked)
            record.push_back(NumberField("distance", i < wrongNotes.size() ? wrongNotes[i] : 0));
        record.push_back(NumberField("tune_id", nTuneID));
        record.push_back(TextField("title", bKnown ? first->second.first : std::string()));
        record.push_back(TextField("path", bKnown ? first->second.second : std::string()));
        // The hit's position: its file read once more.
        hitPaths.push_back(bKnown ? first->second.second : std::string());
        if (options.bWhere && !bEar)
            AppendPositionFields(record, bKnown ? FindMelodyPositionInFile(first->second.second, strMelodyCode,
                                                                           options.bEveryKey, options.bIgnoreHarmony,
                                                                           options.nWrongNotes)
                                                : std::nullopt);
        hits.push_back(std::move(record));
    }
    COutputWriter writer(out, options.format, "midisearch");
    std::size_t nPrinted = 0;
    for (const std::size_t i : RankedOrder(hits.size(), bRanked ? wrongNotes : std::vector<int>{})) {
        if (bEar && nPrinted++ == static_cast<std::size_t>(options.nTop))
            break;
        // By ear, only the hits printed are read again for their positions.
        if (bEar && options.bWhere)
            AppendPositionFields(hits[i], hitPaths[i].empty() ? std::nullopt
                                                              : EarPosition(hitPaths[i], ear, wrongNotes[i]));
        writer.Write(hits[i]);
    }
    // A write cut short by the signal that stopped the run is no failure.
    if (g_bSearchCancelled) {
        writer.Flush();
        return kExitInterrupted;
    }
    const bool bWriteFailed = writer.ReportFailure(err);
    if (bWriteFailed || fileErrors.Count())
        return kExitTrouble;
    return tuneIDs.empty() ? kExitNothing : kExitDone;
}
