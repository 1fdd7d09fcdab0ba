// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The Search commands of the catalogue view: the Search Melody dialog in the
// right mode, then "No Matching Tunes" or the results dialog of that mode.

#include "MIDIView.h"

#include <memory>

#include <QTimer>

#include "CodeCache.h"
#include "MIDIApp.h"
#include "Memory.h"
#include "MelodySearchResultDirDlg.h"
#include "MelodySearchResultDlg.h"
#include "MessageBox.h"
#include "SearchFlags.h"
#include "UserStringDlg.h"

namespace {

// The cache of file codes for one search while Options > Use Search Cache is
// checked; null when it is not, or when the cache cannot be used: the search
// then reads every file, and the windows say nothing of it.
std::unique_ptr<CCodeCache> OpenSearchCache()
{
    const CMIDIApp* pApp = AfxGetApp();
    if (pApp && !pApp->IsSearchCacheUsed())
        return nullptr;
    // The search matches the cached codes where they lie: nothing is loaded.
    std::string strProblem;
    CCodeCache::COpenOptions options;
    options.bLoadEntries = false;
    return CCodeCache::Open(CCodeCache::DefaultPath(), strProblem, options);
}

// Once the events queued by the dialogs closing have run (widgets deleted
// later among them), and the dialogs left: the memory a search or its
// results held goes back to the system.
void ReturnFreedMemoryLater()
{
    QTimer::singleShot(0, [] { ReturnFreedMemory(); });
}

// Clears the view's results of the last search and runs the Search Melody
// dialog in the given mode on them. True when a search ran and its results are
// to be shown: nothing is shown after Cancel or after a run cancelled on its
// strip.
bool RunSearchMelodyDialog(CMIDIView& view, bool bDirectory)
{
    view.m_strMelodyText.clear();
    view.m_TuneIDs.clear();
    view.m_bDirectory = bDirectory;
    view.m_FoundFiles.clear();
    view.m_WrongNotes.clear();

    const std::unique_ptr<CCodeCache> pCache = OpenSearchCache();
    UserStringDlg dlg(&view.m_TuneIDs, &view.m_strMelodyText, view.m_bDirectory, &view.m_FoundFiles, &view);
    dlg.m_pWrongNotes = &view.m_WrongNotes;
    dlg.SetCodeCache(pCache.get());
    const int nResult = dlg.exec();
    ReturnFreedMemoryLater(); // what the run held while it searched
    view.m_Query = {dlg.m_strMelodyCode, dlg.IsEveryKeyChecked(), dlg.IsIgnoreHarmonyChecked(), dlg.m_nWrongNotes,
                    dlg.IsContourSearch(), dlg.IsEarSearch()};
    // An exact search's hits are listed as ever, without wrong notes.
    if (dlg.m_nWrongNotes == 0)
        view.m_WrongNotes.clear();
    return !(nResult == IDCANCEL || g_bSearchCancelled);
}

void ShowNoMatchingTunes(CMIDIView& view)
{
    MessageBox(&view, CMIDIView::tr("No Matching Tunes").toStdString(), CMIDIView::tr("Result").toStdString(), MB_OK);
}

} // namespace

void CMIDIView::OnSearchMelodyDatabase()
{
    if (!RunSearchMelodyDialog(*this, false))
        return;
    if (m_TuneIDs.empty()) {
        ShowNoMatchingTunes(*this);
        return;
    }
    {
        CMelodySearchResultDlg results(m_TuneIDs, m_WrongNotes, m_strMelodyText, this);
        results.SetPositions({}, m_Query);
        results.exec();
    }
    ReturnFreedMemoryLater(); // the rows of the results
}

void CMIDIView::OnSearchMelodyDirectory()
{
    if (!RunSearchMelodyDialog(*this, true))
        return;
    if (m_FoundFiles.empty()) {
        ShowNoMatchingTunes(*this);
        return;
    }
    {
        CMelodySearchResultDirDlg results(m_FoundFiles, m_WrongNotes, m_strMelodyText, this);
        results.SetPositions({}, m_Query);
        results.exec();
    }
    ReturnFreedMemoryLater(); // the rows of the results
}
