// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Melody Search Results Database": the catalogue tunes whose files hold the
// melody, with their titles and file names, sortable by either column, and the
// full path of a row on request. After a search with wrong notes allowed, a
// column shows each tune's number of wrong notes, the tunes are ranked by it,
// fewest first and in the search's order among as many, and a click on that
// column's header ranks them again. Given the hits' positions, a column shows
// where the melody is in each tune's file, sortable by time.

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

// Compares the tunes id1 and id2 by the key of column nColumn (0: title, 1: file
// name after the last separator), case-insensitively, reading both rows from the
// Tune table. Negative when id1 sorts first, 0 when equal or for any other
// column. A TuneID that names no row has an empty key; a table that cannot be
// opened is reported and gives 0.
int CompareResults(long id1, long id2, long nColumn);

class CMelodySearchResultDlg : public CDialogBase, private CResultRows {
    Q_OBJECT
public:
    CMelodySearchResultDlg(std::vector<long> TuneIDs, std::string strMelodyText, QWidget* pParent = nullptr);
    // WrongNotes holds each hit's number of wrong notes, in the order of
    // TuneIDs; empty for an exact search.
    CMelodySearchResultDlg(std::vector<long> TuneIDs, std::vector<int> WrongNotes, std::string strMelodyText,
                           QWidget* pParent = nullptr);
    ~CMelodySearchResultDlg() override;

    // What the search looked for and each hit's position, in the order of
    // TuneIDs, or none: the list then has a position column, whose positions
    // not given are found as their rows come into view. Call before exec.
    void SetPositions(std::vector<std::optional<CMelodyPosition>> Positions, CMelodyQuery query);

    QTreeWidget* m_List;
    std::vector<long> m_TuneIDs;
    std::vector<int> m_WrongNotes;
    std::string m_strMelodyText;

    // Runs before the dialog first shows: the label, the columns and the rows.
    // Returns false when there was nothing to list.
    bool OnInitDialog() override;

    // The File Path button: the full path of the first selected row.
    void OnFilePath();

    // A click on a column header: sorts the rows ascending by that column
    // (rows with equal keys keep their order); titles and file names as
    // CompareResults orders them, from the texts read when the dialog opened;
    // the position column by time, then track, rows without a position last
    // (once every row's position is known: see CPositionColumn::FindAll).
    void OnColumnClick(int nColumn);

    // The part of a path after its last separator; the whole text when there
    // is none, empty when the path ends with one.
    static std::string StripPath(const std::string& strPath);

    // The Play button: plays the selected hit's file from the start of the
    // bar holding the melody's first note. The Stop button stops it.
    // Double-click or Enter on a row plays that row as Play does.
    void OnPlay();
    void OnStop();

    // Closing the dialog stops what it plays.
    void done(int nResult) override;

private:
    void AddPlayButtons();
    void PlayRow(const QTreeWidgetItem* pRow);

    // A row's cells, made as the list shows them.
    QVariant RowData(std::size_t nRow, int nColumn, int nRole) const override;

    // The Tune rows of the hits, read when the dialog opened.
    struct Tune {
        long nTuneID;
        std::string strTitle;
        std::string strFileName;
    };
    std::vector<Tune> m_Tunes;
    // What each row of the list shows and sorts by, at the row's index
    // (RowIndex).
    struct Row {
        size_t nHit;              // the hit's index in the search's lists
        size_t nTune;             // its Tune row in m_Tunes
        std::string strTitleKey;  // the title, letter case folded
        std::string strFileKey;   // the file name after the last separator, folded
    };
    std::vector<Row> m_Rows;
    int m_nWrongNotesColumn = -1; // the wrong-notes column, -1 when none
    int m_nPositionColumn = -1;   // the position column, -1 when none
    bool m_bPositions = false; // SetPositions was called
    std::vector<std::optional<CMelodyPosition>> m_Positions;
    CMelodyQuery m_Query;
    CPositionColumn* m_pPositions = nullptr; // owned by the list
    QLabel* m_pMelodyLabel;
    QHBoxLayout* m_pButtonRow;
    QPushButton* m_pFilePath;
    QPushButton* m_pCancel;
    QPushButton* m_pPlay = nullptr;
    QPushButton* m_pStop = nullptr;
    QLabel* m_pNowPlaying = nullptr;
};
