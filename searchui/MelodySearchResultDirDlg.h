// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Melody Search Results Directory": the full paths of the matching MIDI files,
// listed in ascending order of their text; a click on a column header sorts
// the rows by that column (paths ascending, wrong notes fewest first, then
// path, positions by time). After a search with wrong notes
// allowed, a column shows each file's number of wrong notes and the files are
// ranked by it, fewest first, in ascending order among as many. Given the
// hits' positions, a column shows where the melody is in each file.

#include <optional>
#include <string>
#include <vector>

#include "MelodyPosition.h"

#include "DialogBase.h"
#include "ResultList.h"

class CPositionColumn;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CMelodySearchResultDirDlg : public CDialogBase, private CResultRows {
    Q_OBJECT
public:
    CMelodySearchResultDirDlg(std::vector<std::string> FoundFiles, std::string strMelodyText,
                              QWidget* pParent = nullptr);
    // WrongNotes holds each found file's number of wrong notes, in the same
    // order; empty for an exact search.
    CMelodySearchResultDirDlg(std::vector<std::string> FoundFiles, std::vector<int> WrongNotes,
                              std::string strMelodyText, QWidget* pParent = nullptr);
    ~CMelodySearchResultDirDlg() override;

    // What the search looked for and each found file's position, in the order
    // of FoundFiles, or none: the list then has a position column, whose
    // positions not given are found as their rows come into view. Call
    // before exec.
    void SetPositions(std::vector<std::optional<CMelodyPosition>> Positions, CMelodyQuery query);

    std::vector<std::string> m_FoundFiles;
    std::vector<int> m_WrongNotes;
    QTreeWidget* m_List;
    std::string m_strMelodyText;

    // Runs before the dialog first shows: the label, the column and the rows.
    // Returns false when there was nothing to list.
    bool OnInitDialog() override;

    // The Play button: plays the selected file from the start of the bar
    // holding the melody's first note. The Stop button stops it.
    // Double-click or Enter on a row plays that row as Play does.
    void OnPlay();
    void OnStop();

    // A click on a column header: sorts the rows ascending by that column;
    // rows with equal keys keep their order.
    void OnColumnClick(int nColumn);

    // Closing the dialog stops what it plays.
    void done(int nResult) override;

private:
    // A row's cells, made as the list shows them.
    QVariant RowData(std::size_t nRow, int nColumn, int nRole) const override;

    void PlayRow(const QTreeWidgetItem* pRow);

    int m_nPositionColumn = -1;   // the position column, -1 when none
    int m_nWrongNotesColumn = -1; // the wrong-notes column, -1 when none
    std::vector<std::string> m_PathKeys; // each found file's path, letter case folded
    bool m_bPositions = false; // SetPositions was called
    std::vector<std::optional<CMelodyPosition>> m_Positions;
    CMelodyQuery m_Query;
    CPositionColumn* m_pPositions = nullptr; // owned by the list
    QHBoxLayout* m_pButtonRow;
    QLabel* m_pMelodyLabel;
    QPushButton* m_pCancel;
    QPushButton* m_pPlay = nullptr;
    QPushButton* m_pStop = nullptr;
    QLabel* m_pNowPlaying = nullptr;
};
