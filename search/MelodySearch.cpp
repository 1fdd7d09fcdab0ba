// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "MelodySearch.h"

#include "CachedCodeReader.h"
#include "CodeCache.h"
#include "DBException.h"
#include "MIDIFileReader.h"
#include "MelodyMatcher.h"
#include "MessageBox.h"
#include "NearMatcher.h"
#include "SearchFlags.h"
#include "TuneSet.h"

#include <unordered_set>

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

void CMelodySearch::SetCodeCache(CCodeCache* pCache)
{
    if (pCache)
        m_pCodeReader = std::make_unique<CCachedCodeReader>(pCache);
    else
        m_pCodeReader.reset();
}

void CMelodySearch::ReadFileCode(const std::string& path)
{
    const bool bIgnoreHarmony = m_pSearchHost->IsIgnoreHarmonyChecked();
    if (!m_pCodeReader) {
        CMIDIFileReader reader;
        m_strFileCode = reader.ReadNotes(path, bIgnoreHarmony);
        return;
    }
    // The same box as ReadNotes shows for a file that cannot be read.
    try {
        m_pCodeReader->ReadCode(path, bIgnoreHarmony, m_strFileCode);
    } catch (const CFileException& e) {
        m_strFileCode.clear();
        AfxMessageBox(e.GetErrorMessage(), MB_OK | MB_ICONEXCLAMATION);
    }
}

bool CMelodySearch::MatchMelody()
{
    return ::MatchMelody(m_strMelodyCode, m_strFileCode, m_pSearchHost->IsEveryKeyChecked());
}

int CMelodySearch::MatchWrongNotes()
{
    if (m_matchFileCode)
        return m_matchFileCode(m_strFileCode);
    return ::MatchWrongNotes(m_strMelodyCode, m_strFileCode, m_pSearchHost->IsEveryKeyChecked(), m_nWrongNotes);
}

bool CMelodySearch::MatchHit(const std::string& path)
{
    const int nWrongNotes = MatchWrongNotes();
    if (nWrongNotes < 0)
        return false;
    if (m_pWrongNotes)
        m_pWrongNotes->push_back(nWrongNotes);
    if (m_pPositions && m_findHitPosition)
        m_pPositions->push_back(m_findHitPosition(path, nWrongNotes));
    else if (m_pPositions)
        m_pPositions->push_back(FindMelodyPositionInFile(path, m_strMelodyCode, m_pSearchHost->IsEveryKeyChecked(),
                                                         m_pSearchHost->IsIgnoreHarmonyChecked(), m_nWrongNotes));
    return true;
}

void CMelodySearch::SearchCatalogue()
{
    CSearchTuneSet set(m_strConnect);
    try {
        if (set.IsOpen())
            set.Close();
        set.Open();
    } catch (const CDBException& e) {
        set.Close();
        m_pSearchHost->ShowMessageBox(e.GetErrorMessage(), kAppTitle, MB_OK | MB_ICONEXCLAMATION);
        g_bSearchCancelled = 0;
        return;
    }

    // Count the records first so that the bar knows how far it has to go.
    int nRecords = 0;
    while (!set.IsEOF()) {
        ++nRecords;
        set.MoveNext();
    }
    if (nRecords > 0)
        set.MoveFirst();

    CRefPtr<IStatusStrip> pStatusCtrl = m_pSearchHost->CreateStatusStrip();
    CProgressTracker progress;
    progress.Begin(nRecords, pStatusCtrl.get());

    g_bSearchCancelled = 0;

    while (!set.IsEOF()) {
        // A record without a file costs no step and no cancel check.
        if (!set.m_FileName.empty()) {
            ReadFileCode(set.m_FileName);
            if (MatchHit(set.m_FileName)) {
                m_nTuneID = set.m_TuneID;
                m_pTuneIDs->push_back(m_nTuneID);
            }
            progress.Step();
            if (progress.IsCancelled()) {
                g_bSearchCancelled = 1;
                break;
            }
        }
        set.MoveNext();
    }
    set.Close();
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

    for (const std::string& path : m_arrFiles) {
        ReadFileCode(path);
        if (MatchHit(path))
            m_pFoundFiles->push_back(path);
        progress.Step();
        if (progress.IsCancelled()) {
            g_bSearchCancelled = 1;
            break;
        }
    }
    if (!g_bSearchCancelled)
        DropVanishedEntries();
}

void CMelodySearch::DropVanishedEntries()
{
    CCodeCache* const pCache = m_pCodeReader ? m_pCodeReader->GetCache() : nullptr;
    if (!pCache)
        return;
    const std::vector<std::string> folders = m_pSearchHost->SearchedFolders();
    if (folders.empty())
        return;
    // The dialog walked these folders to their end and handed out every file
    // below them that it found: an entry below them for any other path whose
    // file is gone is of no more use.
    std::unordered_set<std::string> walked;
    walked.reserve(m_arrFiles.size());
    for (const std::string& path : m_arrFiles)
        walked.insert(CCodeCache::AbsolutePath(path));
    for (const std::string& folder : folders)
        pCache->DropVanished(CCodeCache::AbsolutePath(folder), walked);
}
