// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Add/Edit tune dialog: title, composer, path (chosen with Browse),
// comments, genre and style. OK writes the tune (and any new genre or style)
// and changes the catalogue list's rows itself.

#include <QDialog>

#include <functional>
#include <string>

#include "TuneSet.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeView;

class CAdd : public QDialog {
    Q_OBJECT
public:
    explicit CAdd(QWidget* pParent = nullptr);
    ~CAdd() override;

    // Runs the dialog over the view's list: Add mode when bAdd, else Edit mode
    // for the selected row ("Select a row first" when there is none). Returns 0.
    virtual int RunModal(QTreeView* pList, bool bAdd);

    // Fills the fields in Edit mode. Returns true; a tune that could not be
    // read leaves m_bInitFailed set and the dialog is not shown.
    bool OnInitDialog();
    void OnBnClickedOk();
    void OnBnClickedCancel();
    void OnBnClickedBrowse();
    // The Add-mode work of OK.
    void AddTune();

    // The part of a path after its last "/".
    static std::string StripPath(const std::string& strPath);

    // The folder Browse opens in: that of the path in the box, else that of
    // the last file chosen with Browse (kept in the settings), else "".
    QString BrowseFolder() const;
    static constexpr const char* kLastBrowseFolderKey = "Settings/LastBrowseFolder";

    // Esc and the close box go through OnBnClickedCancel.
    void reject() override;

protected:
    // A dialog larger than the screen is fitted to it.
    void showEvent(QShowEvent* pEvent) override;

public:

    // The file dialog of Browse; returns the chosen path or "" when cancelled.
    // Tests replace it.
    using BrowseHook = std::function<std::string(QWidget* pParent)>;
    static BrowseHook s_browse;
    // When set, runs in place of the modal loop once the dialog is set up (tests
    // fill the fields and press buttons through it); returns the result code.
    using ModalHook = std::function<int(CAdd& dlg)>;
    static ModalHook s_modal;

    bool m_bAdd = false;
    QTreeView* m_pList = nullptr;
    CTuneSet m_TuneSet;
    std::string m_strPath;
    int m_nItem = 0;
    long m_nTuneID = 0;
    bool m_bInitFailed = false;

private:
    // Drops a pending change and closes the set, after a command stopped on
    // an error, so that nothing goes on with a half-done row.
    void AbandonTuneSet();

    QLineEdit* m_pTitle;
    QLineEdit* m_pComposer;
    QLineEdit* m_pPathEdit;
    QPlainTextEdit* m_pComments;
    QPushButton* m_pOK;
    QPushButton* m_pCancel;
    QPushButton* m_pBrowse;
    QLineEdit* m_pGenre;
    QLineEdit* m_pStyle;
};
