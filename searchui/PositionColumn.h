// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Position" column of a results list: where the melody is in each row's
// file. Positions not given in advance are found as the rows come into view
// (opening, scrolling, resizing, sorting), off the window's thread, each file
// read once; until then the cell shows kPositionPending. Sorting by the column
// needs them all: FindAll finds the rest under a progress strip with Cancel.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>

#include "MelodyPosition.h"

class CHitPositionFinder;
class CResultRowItem;
class QString;
class QTreeWidget;

// The text of a cell whose position is being found, before translation
// (context "PositionColumn").
extern const char kPositionPending[];

class CPositionColumn : public QObject {
public:
    // The positions of pList's rows added with AddRow, for the column that
    // shows them (Text): the row whose index (RowIndex) is k shows where
    // query is found in the file paths[k] (FindHitPosition). Known holds
    // every row's position in advance, or is empty: the positions are then
    // found as rows come into view.
    CPositionColumn(QTreeWidget* pList, std::vector<std::string> paths, CMelodyQuery query,
                    std::vector<std::optional<CMelodyPosition>> known);
    ~CPositionColumn() override;

    // Makes pItem, a row with an index below paths.size(), one whose cell is
    // shown anew when its position is found. Call once for each row, before
    // or after it joins the list.
    void AddRow(CResultRowItem* pItem);

    // The text of the position cell of the row with index nRow: the
    // position, or that it is being found.
    QString Text(std::size_t nRow) const;

    // The position of the row with index nRow: empty while not known or when
    // there is none.
    const std::optional<CMelodyPosition>& Position(std::size_t nRow) const { return m_positions[nRow]; }

    // Finds every position not known yet, with a progress strip and Cancel on
    // the list's window. True when all are known; false after Cancel, when
    // the window closed meanwhile, or while an earlier call still runs.
    bool FindAll();

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    // Asks for the rows in view (and a page below them) soon.
    void ScheduleWanted();
    void AskForRowsInView();
    // Shows the positions found since the last call; returns how many.
    std::size_t ShowFound();

    QTreeWidget* m_pList;
    // By row index:
    std::vector<std::optional<CMelodyPosition>> m_positions;
    std::vector<bool> m_known;
    std::vector<CResultRowItem*> m_rows;
    std::size_t m_nKnown = 0;
    bool m_bScheduled = false;
    bool m_bFindingAll = false;
    std::unique_ptr<CHitPositionFinder> m_pFinder; // null when every position was given
};
