// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "GetDirDlg.h"

#include "DialogBase.h"
#include "DialogUnits.h"
#include "MessageBox.h"
#include "SearchFlags.h"
#include "resource.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>

CDirTreeCtrl* g_pDirTree = nullptr;

CGetDirDlg::CGetDirDlg(std::vector<std::string>* pFileList, QWidget* pParent)
    : QDialog(pParent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowCloseButtonHint),
      m_tree(this), m_pFileList(pFileList)
{
    setObjectName(QStringLiteral("IDD_SEARCH_DIRECTORY"));
    setProperty("controlId", IDD_SEARCH_DIRECTORY);
    setWindowTitle(tr("Search Directory"));

    // Controls in template (tab) order: Cancel, the tree, Search. Neither
    // button is a default button.
    m_btnCancel = new QPushButton(tr("Cancel"), this); // owned by the dialog
    m_btnCancel->setObjectName(QStringLiteral("IDCANCEL"));
    m_btnCancel->setProperty("controlId", IDCANCEL);
    m_btnSearch = new QPushButton(tr("Search"), this); // owned by the dialog
    m_btnSearch->setObjectName(QStringLiteral("IDC_DIR_SEARCH"));
    m_btnSearch->setProperty("controlId", IDC_DIR_SEARCH);
    for (QPushButton* pButton : {m_btnCancel, m_btnSearch}) {
        pButton->setAutoDefault(false);
        pButton->setDefault(false);
    }
    // The tab order follows the layout: the tree, then Search and Cancel
    // under it, from left to right.
    setTabOrder(&m_tree, m_btnSearch);
    setTabOrder(m_btnSearch, m_btnCancel);
    m_tree.setAccessibleName(tr("Folders"));

    // The controls keep to their edges as the dialog is resized (ResizeEvent);
    // a screen too small for the whole dialog gets a smaller one.
    const CDialogUnits du(this);
    setMinimumSize(du.Size(160, 120));
    resize(du.Size(216, 361));
    PlaceControls();

    connect(m_btnCancel, &QPushButton::clicked, this, &CGetDirDlg::reject);
    connect(m_btnSearch, &QPushButton::clicked, this, &CGetDirDlg::OnSearch);
    connect(&m_tree, &QTreeWidget::currentItemChanged, this, &CGetDirDlg::OnSelchangedTree);
}

CGetDirDlg::~CGetDirDlg()
{
    if (g_pDirTree == &m_tree)
        g_pDirTree = nullptr;
}

bool CGetDirDlg::OnInitDialog()
{
    if (m_bInitialised)
        return true;
    m_bInitialised = true;
    m_tree.InitImageLists();
    m_tree.InsertDrives();
    m_btnCancel->setFocus(Qt::OtherFocusReason);
    return true;
}

void CGetDirDlg::SetTexts(const QString& strCaption, const QString& strAction)
{
    setWindowTitle(strCaption);
    m_btnSearch->setText(strAction);
}

int CGetDirDlg::DoModal()
{
    OnInitDialog();
    return exec();
}

void CGetDirDlg::PlaceControls()
{
    // The tree fills the dialog above the buttons, which keep their distance
    // from its bottom edge.
    const CDialogUnits du(this);
    const int nWider = width() - du.X(216);
    const int nTaller = height() - du.Y(361);
    m_tree.setGeometry(du.X(7), du.Y(7), du.X(202) + nWider, du.Y(313) + nTaller);
    m_btnSearch->setGeometry(du.X(20), du.Y(334) + nTaller, du.X(50), du.Y(14));
    m_btnCancel->setGeometry(du.X(95), du.Y(334) + nTaller, du.X(50), du.Y(16));
}

void CGetDirDlg::resizeEvent(QResizeEvent* pEvent)
{
    QDialog::resizeEvent(pEvent);
    PlaceControls();
}

void CGetDirDlg::showEvent(QShowEvent* pEvent)
{
    OnInitDialog();
    if (!pEvent->spontaneous())
        FitToScreen(this);
    QDialog::showEvent(pEvent);
}

void CGetDirDlg::OnSelchangedTree()
{
    m_tree.LoadSelectedChildren();
}

void CGetDirDlg::OnSearch()
{
    // A Search delivered by the walk's own progress steps is ignored: the walk
    // reads the folder list that a second Search would clear.
    if (m_bSearching)
        return;
    m_bSearching = true;
    m_btnSearch->setEnabled(false);
    g_pDirTree = &m_tree;
    m_tree.SearchCheckedFolders(g_pDirTree);
    m_btnSearch->setEnabled(true);
    m_bSearching = false;
    if (g_bSearchAborted != 1)
        m_pFileList = &m_tree.m_midiFiles;
    // Closed with the plain cancel: g_bSearchAborted keeps what the search left.
    done(IDCANCEL);
}

void CGetDirDlg::OnCancel()
{
    g_bSearchAborted = 1;
    // During a walk the dialog stays until the walk has stopped; Search then
    // closes it as abandoned.
    if (m_bSearching)
        return;
    done(IDCANCEL);
}

void CGetDirDlg::reject()
{
    OnCancel();
}

void CGetDirDlg::keyPressEvent(QKeyEvent* pEvent)
{
    if (IsPlainEnter(pEvent)) {
        // Enter presses a focused button, and otherwise gives the platform's
        // OK (the dialog has no OK button). Not while a walk runs.
        pEvent->accept();
        if (m_bSearching)
            return;
        if (ClickFocusedButton(this))
            return;
        done(IDOK);
        return;
    }
    QDialog::keyPressEvent(pEvent);
}
