#pragma once
// The catalogue view: a report list of every tune (title, file name, comments,
// genre, style, composer) filled from the database, with the Record and View
// commands, sorting by a clicked column, and the two Search commands.

#include <QString>
#include <QWidget>

#include <string>
#include <unordered_map>
#include <vector>

#include "MelodyPosition.h"

#include "TuneSet.h"

class QTreeWidget;

class CMIDIView : public QWidget {
    Q_OBJECT
public:
    explicit CMIDIView(QWidget* pParent = nullptr);
    ~CMIDIView() override;

    // Fills the list from the Tune, Genre and Style tables. Runs at start-up
    // and again after New and Open, each time from an empty list.
    void OnInitialUpdate();
    // Size notification: the first three share out the column widths, every
    // later one makes the list cover the view.
    void OnSize(int nType, int cx, int cy);
    int GetColumnCount() const;
    void SetColumnWidths(int nColumns);
    void OnViewResizeColumns();
    // Sorts the rows ascending by the clicked column (header click).
    void OnColumnClick(int nColumn);
    // Compares two rows by their TuneIDs for the sort in progress: the keys
    // of column nColumn, read once at the start of the sort, compared without
    // regard to letter case.
    int CompareTunes(long nTuneID1, long nTuneID2, int nColumn) const;
    void OnRecordAdd();
    void OnRecordEdit();
    void OnRecordDelete();
    // Record > Import Folders: the folder tree under the caption "Import
    // Folders", then every new MIDI file found becomes a tune (with a
    // progress strip on the view and Cancel), a box sums up, and the list is
    // filled again.
    void OnRecordImportFolders();
    // Record > Play: plays the selected tune's file from its start ("Select a
    // row first" when none is); the player reports a file that cannot play.
    void OnRecordPlay();
    // Record > Stop: stops whatever plays.
    void OnRecordStop();
    // Double-click or Enter on a row: plays that row's tune as Record > Play.
    void OnRowActivated(int nRow);
    void OnSearchMelodyDatabase();
    void OnSearchMelodyDirectory();
    // Adds a row with identifier 0 and no name to an empty Genre or Style table.
    void EnsureDefaultGenreAndStyle();

    // The part of a path after its last "/".
    static std::string StripPath(const std::string& strPath);
    // Case-insensitive comparison of two sort keys: negative, 0 or positive.
    static int CompareKeys(const std::string& strKey1, const std::string& strKey2);

    QTreeWidget* GetListCtrl() const { return m_List; }

    CTuneSet m_TuneSet;
    QTreeWidget* m_List; // control IDC_TUNE_LIST, a child of the view
    long m_lTuneID = 0;
    int m_nSel = 0;
    std::vector<long> m_TuneIDs;
    std::string m_strMelodyText;
    bool m_bDirectory = false;
    bool m_bImporting = false;  // an import runs (its strip lets other commands in)
    std::vector<std::string> m_FoundFiles;
    // After a search with wrong notes allowed, each hit's number of wrong
    // notes beside m_TuneIDs or m_FoundFiles; empty after an exact search.
    std::vector<int> m_WrongNotes;
    // Each hit's position beside m_TuneIDs or m_FoundFiles, and what the last
    // search looked for.
    std::vector<std::optional<CMelodyPosition>> m_Positions;
    CMelodyQuery m_Query;

    // Size notifications received since the process started.
    static int s_nSizeCount;

protected:
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    void LoadSortKeys(int nColumn);
    // Plays the tune of row nRow from its start.
    void PlayRow(int nRow);
    // Activation of rows, and the play mark on the row of the tune that plays.
    void ConnectPlayback();
    void MarkPlayingRow();
    void ResizeParentToFit();
    QSize FormSize() const;

    // Keys of the sort in progress by TuneID, already folded for comparison.
    std::unordered_map<long, QString> m_SortKeys;
};
