// The Search commands of the catalogue view: the Search Melody dialog in the
// right mode, then "No Matching Tunes" or the results dialog of that mode.

#include "MIDIView.h"

#include "MelodySearchResultDirDlg.h"
#include "MelodySearchResultDlg.h"
#include "MessageBox.h"
#include "SearchFlags.h"
#include "UserStringDlg.h"

void CMIDIView::OnSearchMelodyDatabase()
{
    m_strMelodyText.clear();
    m_TuneIDs.clear();
    m_bDirectory = false;
    m_FoundFiles.clear();

    {
        UserStringDlg dlg(&m_TuneIDs, &m_strMelodyText, m_bDirectory, &m_FoundFiles, this);
        // Nothing is shown after Cancel or after a run cancelled on its strip.
        if (dlg.exec() == IDCANCEL || g_bSearchCancelled)
            return;
    }
    if (m_TuneIDs.empty()) {
        MessageBox(this, "No Matching Tunes", "Result", MB_OK);
        return;
    }
    CMelodySearchResultDlg results(m_TuneIDs, m_strMelodyText, this);
    results.exec();
}

void CMIDIView::OnSearchMelodyDirectory()
{
    m_strMelodyText.clear();
    m_TuneIDs.clear();
    m_bDirectory = true;
    m_FoundFiles.clear();

    {
        UserStringDlg dlg(&m_TuneIDs, &m_strMelodyText, m_bDirectory, &m_FoundFiles, this);
        if (dlg.exec() == IDCANCEL || g_bSearchCancelled)
            return;
    }
    if (m_FoundFiles.empty()) {
        MessageBox(this, "No Matching Tunes", "Result", MB_OK);
        return;
    }
    CMelodySearchResultDirDlg results(m_FoundFiles, m_strMelodyText, this);
    results.exec();
}
