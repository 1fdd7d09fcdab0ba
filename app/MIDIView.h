// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The catalogue view: a report list of every tune (title, file name, comments,
// genre, style, composer) filled from the database, with the Record and View
// commands, sorting by a clicked column, and the two Search commands.

#include <QString>
#include <QWidget>

#include <string>
#include <vector>

#include "MelodyPosition.h"

#include "TuneSet.h"

class CTuneListModel;
class QLineEdit;
class QTreeView;

class CMIDIView : public QWidget {
    Q_OBJECT
public:
    explicit CMIDIView(QWidget* pParent = nullptr);
    ~CMIDIView() override;

    // Fills the list from the Tune, Genre and Style tables. Runs at start-up
    // and again after New, Open and Import, each time from an empty list; the
    // sort and the filter in force stay. The first fill shrinks the frame to
    // the form (unless the frame's size came from the settings).
    void OnInitialUpdate();
    // Size notification: the first three share out the column widths, every
    // later one makes the list cover the view.
    void OnSize(int nType, int cx, int cy);
    int GetColumnCount() const;
    void SetColumnWidths(int nColumns);
    void OnViewResizeColumns();
    // Sorts the rows ascending by the clicked column (header click), letter
    // case ignored, genre and style by name; later fills keep that order.
    void OnColumnClick(int nColumn);
    // Narrows the list to the tunes whose title, file, comments or composer
    // hold the text (the filter box).
    void SetFilterText(const QString& strText);
    // The filter box; the frame puts it in its tool bar.
    QLineEdit* GetFilterEdit() const { return m_pFilter; }
    // Column widths in the list's order, and the widths the first sizing
    // gives the columns instead of equal shares (from the settings).
    QList<int> GetColumnWidths() const;
    void SetSavedColumnWidths(const QList<int>& widths) { m_SavedWidths = widths; }
    // Shrinks the frame so that the view is no larger than the form (what
    // the first fill does).
    void FitFrameToForm() { ResizeParentToFit(); }
    // The frame's size came from the settings: the first fill keeps it, and
    // the list covers the view from the first size notification on.
    void KeepFrameSize() { m_bFrameSized = m_bSizeRestored = true; }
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
    // Looks again whether the catalogue can be written; while it cannot, the
    // window's title and status bar say so. Connections made in the other
    // state are let go.
    void UpdateCatalogueAccess();
    // A command that would write the catalogue: while it is read-only, one box
    // (captioned strCaption) says so and true is returned.
    bool RefuseWhileReadOnly(const QString& strCaption);
    // Why the catalogue cannot be written ("" when it can), as last looked at.
    const std::string& ReadOnlyText() const { return m_strReadOnly; }

    // The part of a path after its last "/".
    static std::string StripPath(const std::string& strPath);
    // Case-insensitive comparison of two sort keys: negative, 0 or positive.
    static int CompareKeys(const std::string& strKey1, const std::string& strKey2);

    QTreeView* GetListCtrl() const { return m_List; }
    CTuneListModel* GetListModel() const { return m_pModel; }
    // The TuneID of a shown row, or 0.
    long TuneIDAt(int nRow) const;

    CTuneSet m_TuneSet;
    CTuneListModel* m_pModel; // the rows, owned by the view
    QTreeView* m_List; // control IDC_TUNE_LIST, a child of the view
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
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    // Plays the tune of row nRow from its start.
    void PlayRow(int nRow);
    // Activation of rows, and the play mark on the row of the tune that plays.
    void ConnectPlayback();
    void MarkPlayingRow();
    void ResizeParentToFit();
    void ShareColumnWidths(int nColumns);
    QSize FormSize() const;

    QLineEdit* m_pFilter;
    std::string m_strReadOnly;
    QList<int> m_SavedWidths;
    bool m_bFrameSized = false;
    bool m_bSizeRestored = false;
};
