// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "MelodySearch.h"

#include "CachedCodeReader.h"
#include "CodeCache.h"
#include "DBException.h"
#include "MelodySearchCore.h"
#include "MessageBox.h"
#include "SearchFlags.h"
#include "TuneSet.h"

namespace {

// The Tune table, optionally over another data source than the default one.
class CSearchTuneSet : public CTuneSet {
public:
    explicit CSearchTuneSet(std::string strConnect) : m_strConnect(std::move(strConnect)) {}

    std::string GetDefaultConnect() override
    {
        return m_strConnect.empty() ? CTuneSet::GetDefaultConnect() : m_strConnect;
    }

private:
    std::string m_strConnect;
};

} // namespace

std::vector<CCatalogueFile> ReadCatalogueFiles(const std::string& strConnect, int& nRecords)
{
    CSearchTuneSet set(strConnect);
    set.Open();
    nRecords = 0;
    std::vector<CCatalogueFile> files;
    for (; !set.IsEOF(); set.MoveNext()) {
        ++nRecords;
        if (!set.m_FileName.empty())
            files.push_back({set.m_TuneID, set.m_TuneTitle, set.m_FileName});
    }
    set.Close();
    return files;
}

CMelodySearch::CMelodySearch(std::vector<long>* pTuneIDs, std::string* pMelodyText, bool bDirectory,
                             std::vector<std::string>* pFoundFiles, IMelodySearchHost* pHost)
    : CNoteEntry(pHost, pMelodyText),
      m_pTuneIDs(pTuneIDs),
      m_pFoundFiles(pFoundFiles),
      m_bDirectory(bDirectory),
      m_pSearchHost(pHost)
{
}

CMelodySearch::~CMelodySearch() = default;

bool CMelodySearch::SearchFiles(const std::vector<std::string>& paths, const std::vector<std::string>& folders,
                                CProgressTracker& progress, const std::function<void(std::size_t)>& onHit)
{
    // The files are read and matched ahead with the options checked when the
    // run starts.
    // A search by ear (m_matchFileCode) matches each file's ear code.
    const CSearchQuery query{
        {m_strMelodyCode, m_pSearchHost->IsEveryKeyChecked(), m_pSearchHost->IsIgnoreHarmonyChecked(), m_nWrongNotes},
        m_matchFileCode,
        m_matchFileCode != nullptr};
    CCachedCodeReader reader(m_pCodeCache); // for the files decided again
    std::size_t nNext = 0;                  // the index of the path whose result comes next
    bool bCancelled = false;
    CMelodySearchCore* pCore = nullptr; // stopped from its own results
    CMelodySearchCore core(query, m_pCodeCache, [&](CFileCodeResult& result) {
        const std::size_t nIndex = nNext++;
        // An option changed while the run works counts from the next file
        // on: such a file is decided again, read with the options now.
        CSearchQuery now = query;
        now.bEveryKey = m_pSearchHost->IsEveryKeyChecked();
        now.bIgnoreHarmony = m_pSearchHost->IsIgnoreHarmonyChecked();
        if (result.error.empty() && (now.bEveryKey != query.bEveryKey || now.bIgnoreHarmony != query.bIgnoreHarmony)) {
            std::string code;
            try {
                if (now.matchFileCode && now.bEarCode)
                    reader.ReadEarCode(result.path, code);
                else
                    reader.ReadCode(result.path, now.bIgnoreHarmony, code);
            } catch (const CFileException& e) {
                result.error = e.GetErrorMessage();
            }
            result.nWrongNotes = now.Match(code);
            result.bMatch = result.nWrongNotes >= 0;
        }
        // The same box as a file that cannot be read always gave.
        if (!result.error.empty())
            AfxMessageBox(result.error, MB_OK | MB_ICONEXCLAMATION);
        if (result.bMatch) {
            if (m_pWrongNotes)
                m_pWrongNotes->push_back(result.nWrongNotes);
            if (m_pPositions && m_findHitPosition)
                m_pPositions->push_back(m_findHitPosition(result.path, result.nWrongNotes));
            else if (m_pPositions)
                m_pPositions->push_back(FindMelodyPositionInFile(result.path, now.strMelodyCode, now.bEveryKey,
                                                                 now.bIgnoreHarmony, now.nWrongNotes));
            onHit(nIndex);
        }
        progress.Step();
        if (!bCancelled && progress.IsCancelled()) {
            bCancelled = true;
            g_bSearchCancelled = 1;
            pCore->Stop();
        }
    });
    pCore = &core;
    core.MatchCachedCodes(folders, folders.empty() ? paths : std::vector<std::string>{});
    for (const std::string& path : paths) {
        if (core.IsStopped())
            break;
        core.Add(path);
    }
    core.Finish();
    if (!bCancelled)
        core.DropVanished(folders);
    return !bCancelled;
}

void CMelodySearch::SearchCatalogue()
{
    int nRecords = 0;
    std::vector<CCatalogueFile> files;
    try {
        files = ReadCatalogueFiles(m_strConnect, nRecords);
    } catch (const CDBException& e) {
        m_pSearchHost->ShowMessageBox(e.GetErrorMessage(), kAppTitle, MB_OK | MB_ICONEXCLAMATION);
        g_bSearchCancelled = 0;
        return;
    }
    std::vector<std::string> paths;
    paths.reserve(files.size());
    for (const CCatalogueFile& file : files)
        paths.push_back(file.strFileName);

    // Records without a file cost no step: the bar counts every record.
    CRefPtr<IStatusStrip> pStatusCtrl = m_pSearchHost->CreateStatusStrip();
    CProgressTracker progress;
    progress.Begin(nRecords, pStatusCtrl.get());

    g_bSearchCancelled = 0;
    SearchFiles(paths, {}, progress, [&](std::size_t i) {
        m_nTuneID = files[i].nTuneID;
        m_pTuneIDs->push_back(m_nTuneID);
    });
}

void CMelodySearch::SearchDirectories()
{
    std::vector<std::string> handedOver;
    const int nResult = m_pSearchHost->RunSearchDirectoryDialog(&m_arrFiles, handedOver);
    // The dialog ends with IDCANCEL both after a completed and after an
    // abandoned search; anything else (its OK command) searches nothing.
    if (nResult != IDCANCEL)
        return;
    if (g_bSearchAborted) {
        m_strMelodyCode.clear();
        if (m_pMelodyText)
            m_pMelodyText->clear();
        return;
    }

    m_arrFiles = std::move(handedOver);
    const int nFiles = static_cast<int>(m_arrFiles.size());

    CRefPtr<IStatusStrip> pStatusCtrl = m_pSearchHost->CreateStatusStrip();
    CProgressTracker progress;
    progress.Begin(nFiles, pStatusCtrl.get());

    g_bSearchCancelled = 0;
    // The dialog walked the ticked folders to their end and handed out every
    // file below them: their cached codes are matched, and after a completed
    // run the entries of files gone from them are dropped.
    SearchFiles(m_arrFiles, m_pSearchHost->SearchedFolders(), progress,
                [this](std::size_t i) { m_pFoundFiles->push_back(m_arrFiles[i]); });
}
