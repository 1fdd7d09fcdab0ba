#include "CatalogueSearch.h"

#include <map>
#include <vector>

#include "DBException.h"
#include "EarSearch.h"
#include "HitOrder.h"
#include "MelodySearch.h"
#include "MelodySearchCommand.h"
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
        std::fprintf(m_err, "midisearch: %s\n", text.c_str());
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

// The file name of a hit's line TUNEID<TAB>TITLE<TAB>FILENAME.
std::string LineFileName(const std::string& line)
{
    const std::size_t nTab = line.rfind('\t');
    return nTab == std::string::npos ? std::string() : line.substr(nTab + 1);
}

} // namespace

std::string Field(std::string s)
{
    for (char& c : s)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    return s;
}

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
        std::fprintf(err, "%s\n", host.m_strNoteMessage.c_str());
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

    // Each hit's line in the run's order; with --wrong-notes they are printed
    // ranked, each after its number of wrong notes.
    std::vector<std::string> lines;
    std::map<long, int> seen;
    const std::string& strMelodyCode = search.m_strMelodyCode;
    for (const long nTuneID : tuneIDs) {
        auto [first, last] = records.equal_range(nTuneID);
        for (int k = seen[nTuneID]++; k > 0 && first != last; --k)
            ++first;
        std::string line = std::to_string(nTuneID) + "\t";
        if (first != last)
            line += Field(first->second.first) + "\t" + Field(first->second.second);
        else
            line += "\t";
        // The hit's position: its file read once more.
        if (options.bWhere && !bEar) {
            line += "\t";
            if (first != last)
                line += WhereFields(first->second.second, strMelodyCode, options.bEveryKey, options.bIgnoreHarmony,
                                    options.nWrongNotes);
            else
                line += "\t\t\t";
        }
        lines.push_back(std::move(line));
    }
    const bool bRanked = options.bWrongNotesGiven || bEar;
    std::size_t nPrinted = 0;
    for (const std::size_t i : RankedOrder(lines.size(), bRanked ? wrongNotes : std::vector<int>{})) {
        if (bEar && nPrinted++ == static_cast<std::size_t>(options.nTop))
            break;
        // By ear, only the hits printed are read again for their positions.
        if (bEar && options.bWhere)
            lines[i] += "\t" + EarWhereFields(LineFileName(lines[i]), ear, wrongNotes[i]);
        if (bRanked)
            std::fprintf(out, "%d\t", wrongNotes[i]);
        std::fwrite(lines[i].data(), 1, lines[i].size(), out);
        std::fputc('\n', out);
    }
    std::fflush(out);
    if (g_bSearchCancelled)
        return 130;
    return tuneIDs.empty() ? 1 : 0;
}
