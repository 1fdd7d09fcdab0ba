// Record > Import Folders of the catalogue view: the folder tree picks the
// files, the catalogue's import adds them, the view shows the progress and the
// summary and fills its list again.

#include "MIDIView.h"

#include <QRect>

#include "DBException.h"
#include "FolderImport.h"
#include "GetDirDlg.h"
#include "MessageBox.h"
#include "ProgressTracker.h"
#include "SearchFlags.h"
#include "StatusControl.h"

void CMIDIView::OnRecordImportFolders()
{
    // The strip's steps let the menu in: one import at a time.
    if (m_bImporting)
        return;

    std::vector<std::string> files;
    std::vector<std::pair<std::string, int>> unreadableFolders;
    {
        std::vector<std::string> noFiles;
        CGetDirDlg dlg(&noFiles, this);
        dlg.SetTexts(QStringLiteral("Import Folders"), QStringLiteral("Import"));
        if (dlg.DoModal() != IDCANCEL || g_bSearchAborted == 1 || !dlg.m_pFileList)
            return;
        files = *dlg.m_pFileList; // the list belongs to the dialog's tree
        unreadableFolders = dlg.m_tree.m_unreadableFolders;
    }

    m_bImporting = true;
    CImportSummary summary;
    long nAddedBeforeError = 0;
    std::string strError;
    bool bDone = false;
    {
        CStatusControlPtr pStatusCtrl = new CStatusControl; // owned by the counted references
        pStatusCtrl->Create("STATUS", CStatusControl::WS_CHILD | CStatusControl::WS_VISIBLE, QRect(0, 0, 210, 22),
                            this, 0);
        CProgressTracker progress;
        pStatusCtrl->BeginProgress(static_cast<int>(files.size()), progress);
        CFolderImport import;
        try {
            summary = import.Import(files, [&](std::size_t, std::size_t) {
                progress.Step();
                return progress.IsCancelled();
            });
            bDone = true;
        } catch (const CDBException& e) {
            strError = e.GetErrorMessage();
            nAddedBeforeError = import.Added();
        }
        progress.Detach();
    }
    m_bImporting = false;
    for (const auto& [strFolder, nError] : unreadableFolders)
        summary.AddUnreadableFolder(strFolder, nError);
    if (bDone) {
        MessageBox(this, summary.Text(), "Import Folders", MB_OK | MB_ICONINFORMATION);
    } else {
        MessageBox(this,
                   strError + "\n\nThe import stopped: " + std::to_string(nAddedBeforeError)
                       + (nAddedBeforeError == 1 ? " tune was" : " tunes were") + " added before the error.",
                   "Import Folders", MB_OK | MB_ICONEXCLAMATION);
    }
    // Batches written before a failure stay: the list shows them too.
    OnInitialUpdate();
}
