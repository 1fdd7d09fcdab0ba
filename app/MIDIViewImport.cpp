// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Record > Import Folders of the catalogue view: the folder tree picks the
// files, the catalogue's import adds them, the view shows the progress and the
// summary and fills its list again.

#include "MIDIView.h"

#include <QRect>
#include <QSettings>
#include <QTreeWidgetItemIterator>

#include "DBException.h"
#include "FolderImport.h"
#include "GetDirDlg.h"
#include "MIDIApp.h"
#include "MessageBox.h"
#include "ProgressTracker.h"
#include "SearchFlags.h"
#include "StatusControl.h"

namespace {

// The folder of the last import's first ticked folder, in the settings.
const char* const kLastImportFolderKey = "Settings/LastImportFolder";

// The first ticked folder of the tree, top to bottom, or "".
std::string FirstTickedFolder(CDirTreeCtrl& tree)
{
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
        if (CDirTreeCtrl::IsChecked(*it))
            return CDirTreeCtrl::GetItemPath(*it);
    }
    return {};
}

// Opens the tree down to a folder, as clicks from the volume down would: each
// folder on the way is selected (which loads its subfolders) and expanded;
// the folder itself, or the deepest one that still exists, ends selected.
void RevealFolder(CDirTreeCtrl& tree, std::string strFolder)
{
    if (strFolder.empty())
        return;
    if (strFolder.back() != '/')
        strFolder += '/';
    QTreeWidgetItem* pParent = nullptr;
    for (;;) {
        QTreeWidgetItem* pNext = nullptr;
        std::size_t nBest = 0;
        const int nCount = pParent ? pParent->childCount() : tree.topLevelItemCount();
        for (int i = 0; i < nCount; ++i) {
            QTreeWidgetItem* pItem = pParent ? pParent->child(i) : tree.topLevelItem(i);
            const std::string strPath = CDirTreeCtrl::GetItemPath(pItem);
            if (strFolder.starts_with(strPath) && strPath.size() > nBest) {
                pNext = pItem;
                nBest = strPath.size();
            }
        }
        if (!pNext)
            break;
        tree.setCurrentItem(pNext);
        tree.LoadSelectedChildren();
        if (nBest == strFolder.size())
            break;
        tree.expandItem(pNext);
        pParent = pNext;
    }
    if (QTreeWidgetItem* pCurrent = tree.currentItem())
        tree.scrollToItem(pCurrent);
}

} // namespace

void CMIDIView::OnRecordImportFolders()
{
    // The strip's steps let the menu in: one import at a time.
    if (m_bImporting || RefuseWhileReadOnly(tr("Import Folders")))
        return;

    std::vector<std::string> files;
    std::vector<std::pair<std::string, int>> unreadableFolders;
    {
        std::vector<std::string> noFiles;
        CGetDirDlg dlg(&noFiles, this);
        dlg.SetTexts(tr("Import Folders"), tr("Import"));
        // The tree opens at the folder of the last import.
        QSettings settings(CMIDIApp::kRegistryKey, CMIDIApp::kAppName);
        dlg.OnInitDialog();
        RevealFolder(dlg.m_tree, settings.value(kLastImportFolderKey).toString().toLocal8Bit().toStdString());
        if (dlg.DoModal() != IDCANCEL || g_bSearchAborted == 1 || !dlg.m_pFileList)
            return;
        files = *dlg.m_pFileList; // the list belongs to the dialog's tree
        if (const std::string strTicked = FirstTickedFolder(dlg.m_tree); !strTicked.empty())
            settings.setValue(kLastImportFolderKey, QString::fromLocal8Bit(strTicked));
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
        MessageBox(this, summary.Text(), tr("Import Folders").toStdString(), MB_OK | MB_ICONINFORMATION);
    } else {
        const QString strStopped = nAddedBeforeError == 1
                                       ? tr("The import stopped: 1 tune was added before the error.")
                                       : tr("The import stopped: %1 tunes were added before the error.")
                                             .arg(nAddedBeforeError);
        MessageBox(this, strError + "\n\n" + strStopped.toStdString(), tr("Import Folders").toStdString(),
                   MB_OK | MB_ICONEXCLAMATION);
    }
    // Batches written before a failure stay: the list shows them too.
    OnInitialUpdate();
}
