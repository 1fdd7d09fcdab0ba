// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "MelodySearch.h"

#include <algorithm>

#include "CachedCodeReader.h"
#include "CodeCache.h"
#include "DBException.h"
#include "MelodySearchCore.h"
#include "MessageBox.h"
#include "SearchFlags.h"
#include "TuneSet.h"

namespace {

// The columns of the Tune table a search needs, optionally over another data
// source than the default one.
class CSearchTuneSet : public CTuneSet {
public:
    explicit CSearchTuneSet(std::string strConnect) : m_strConnect(std::move(strConnect)) {}

    std::string GetDefaultConnect() override
    {
        return m_strConnect.empty() ? CTuneSet::GetDefaultConnect() : m_strConnect;
    }

    void DoFieldExchange(CFieldExchange* pFX) override
    {
        pFX->SetFieldType(CFieldExchange::outputColumn);
        RFX_Long(pFX, "[TuneID]", m_TuneID);
        RFX_Text(pFX, "[TuneTitle]", m_TuneTitle);
        RFX_Text(pFX, "[FileName]", m_FileName);
    }

private:
    std::string m_strConnect;
};

// The size of a block of CCatalogueFiles' texts (a record's texts, at most
// 255 characters each, always fit in one).
constexpr std::size_t kTextBlock = 1 << 20;

} // namespace

std::string_view CCatalogueFiles::Title(std::size_t i) const
{
    const CRecord& r = m_records[i];
    return std::string_view(m_blocks[r.nBlock]).substr(r.nOffset, r.nTitle);
}

std::string_view CCatalogueFiles::FileName(std::size_t i) const
{
    const CRecord& r = m_records[i];
    return std::string_view(m_blocks[r.nBlock]).substr(r.nOffset + r.nTitle, r.nFileName);
}

void CCatalogueFiles::Add(long nTuneID, std::string_view title, std::string_view fileName)
{
    const std::size_t nText = title.size() + fileName.size();
    if (m_blocks.empty() || m_blocks.back().capacity() - m_blocks.back().size() < nText) {
        m_blocks.emplace_back();
        m_blocks.back().reserve(std::max(kTextBlock, nText));
    }
    std::string& block = m_blocks.back();
    m_records.push_back({nTuneID, static_cast<std::uint32_t>(m_blocks.size() - 1),
                         static_cast<std::uint32_t>(block.size()), static_cast<std::uint32_t>(title.size()),
                         static_cast<std::uint32_t>(fileName.size())});
    block += title;
    block += fileName;
}

CCatalogueFiles ReadCatalogueFiles(const std::string& strConnect, int& nRecords)
{
    CSearchTuneSet set(strConnect);
    nRecords = 0;
    CCatalogueFiles files;
    set.ReadEach([&] {
        ++nRecords;
        if (!set.m_FileName.empty())
            files.Add(set.m_TuneID, set.m_TuneTitle, set.m_FileName);
        return true;
    });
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

bool CMelodySearch::SearchFiles(std::size_t nPaths, const std::function<std::string_view(std::size_t)>& pathOf,
                                const std::vector<std::string>& folders, CProgressTracker& progress,
                                const std::function<void(std::size_t)>& onHit)
{
    // The files are read and matched ahead with the options checked when the
    // run starts.
    // A search by ear (m_matchFileCode) matches each file's ear code.
    const CSearchQuery query{{m_strMelodyCode, m_pSearchHost->IsEveryKeyChecked(),
                              m_pSearchHost->IsIgnoreHarmonyChecked(), m_nWrongNotes, m_matchFileCode && m_bContour,
                              m_matchFileCode != nullptr},
                             m_matchFileCode,
                             m_matchFileCode != nullptr,
                             m_matchFileClasses};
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
            if (m_pPositions)
                m_pPositions->push_back(FindHitPosition(result.path, now));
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
    std::vector<std::string> files; // without folders, the paths whose cached codes are matched
    if (folders.empty() && m_pCodeCache) {
        files.reserve(nPaths);
        for (std::size_t i = 0; i < nPaths; ++i)
            files.emplace_back(pathOf(i));
    }
    core.MatchCachedCodes(folders, std::move(files));
    for (std::size_t i = 0; i < nPaths; ++i) {
        if (core.IsStopped())
            break;
        core.Add(std::string(pathOf(i)));
    }
    core.Finish();
    if (!bCancelled)
        core.DropVanished(folders);
    return !bCancelled;
}

void CMelodySearch::SearchCatalogue()
{
    int nRecords = 0;
    CCatalogueFiles files;
    try {
        files = ReadCatalogueFiles(m_strConnect, nRecords);
    } catch (const CDBException& e) {
        m_pSearchHost->ShowMessageBox(e.GetErrorMessage(), kAppTitle, MB_OK | MB_ICONEXCLAMATION);
        g_bSearchCancelled = 0;
        return;
    }

    // Records without a file cost no step: the bar counts every record.
    CRefPtr<IStatusStrip> pStatusCtrl = m_pSearchHost->CreateStatusStrip();
    CProgressTracker progress;
    progress.Begin(nRecords, pStatusCtrl.get());

    g_bSearchCancelled = 0;
    auto pathOf = [&files](std::size_t i) { return files.FileName(i); };
    SearchFiles(files.size(), pathOf, {}, progress, [&](std::size_t i) {
        m_nTuneID = files.TuneID(i);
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
    auto pathOf = [this](std::size_t i) { return std::string_view(m_arrFiles[i]); };
    SearchFiles(m_arrFiles.size(), pathOf, m_pSearchHost->SearchedFolders(), progress,
                [this](std::size_t i) { m_pFoundFiles->push_back(m_arrFiles[i]); });
}
