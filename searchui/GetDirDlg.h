// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The modal dialog "Search Directory": the user ticks volumes and folders in
// the tree and presses Search; the tree walks the ticked folders for ".mid"
// files, the dialog closes and its caller reads the found files through
// m_pFileList and g_bSearchAborted:
//
//   how it closed                         result    g_bSearchAborted  m_pFileList
//   Search, walk completed                IDCANCEL  0                 the tree's found files
//   Search, abandoned or cancelled        IDCANCEL  1                 unchanged
//   "Cancel", Escape, close box           IDCANCEL  1                 unchanged
//   Enter outside the buttons             IDOK      unchanged         unchanged
//
// The found files belong to the dialog's tree: copy them before the dialog
// is destroyed.

#include "DirTreeCtrl.h"

#include <QDialog>

#include <string>
#include <vector>

class QPushButton;
class QCloseEvent;
class QKeyEvent;
class QResizeEvent;
class QShowEvent;

class CGetDirDlg : public QDialog {
    Q_OBJECT
public:
    CGetDirDlg(std::vector<std::string>* pFileList, QWidget* pParent = nullptr);
    ~CGetDirDlg() override;

    // The same dialog for another walk: its caption and the text of its
    // Search button ("Import Folders" and "Import" for the import).
    void SetTexts(const QString& strCaption, const QString& strAction);

    // Shows the dialog modally and returns IDOK or IDCANCEL.
    int DoModal();

    // Fills the tree with the volumes and their first level of folders; runs
    // once, before the dialog is first shown.
    bool OnInitDialog();

    CDirTreeCtrl m_tree;
    std::vector<std::string>* m_pFileList;

    QPushButton* m_btnCancel;
    QPushButton* m_btnSearch;

public slots:
    void OnSelchangedTree();
    void OnSearch();
    // "Cancel", Escape and the close box.
    virtual void OnCancel();

protected:
    void reject() override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void showEvent(QShowEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    // Places the tree and the buttons for the dialog's size.
    void PlaceControls();

    bool m_bInitialised = false;
    bool m_bSearching = false;
};

// The tree of the dialog whose Search ran last; null at start and once that
// dialog is gone.
extern CDirTreeCtrl* g_pDirTree;
