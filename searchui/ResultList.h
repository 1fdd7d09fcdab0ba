#pragma once
// The parts the two melody search results dialogs share: the result list, the
// melody label, the first step of filling them, and the column of wrong notes.
// The order of their texts (CompareNoCase, PathLess) is the engine's.

#include <optional>
#include <string>

#include "HitOrder.h"
#include "MelodyPosition.h"

class QLabel;
class QRect;
class QString;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// The report list "IDC_RESULT_LIST" at rect (pixels): flat rows, whole rows
// selected, several at a time, no columns yet; its header's sections neither
// stretch nor move.
QTreeWidget* CreateResultList(QWidget* pParent, const QRect& rect);

// The label for the melody text, named strId, at rect (pixels).
QLabel* CreateMelodyLabel(QWidget* pParent, const QString& strId, const QRect& rect);

// The first step of a results dialog's OnInitDialog: shows the melody text in
// its label and, when there is nothing to list, says "No Results Found".
// Returns bAnyResult.
bool ShowMelodyText(QWidget* pDlg, QLabel* pLabel, const std::string& strMelodyText, bool bAnyResult);

// Adds the column "Wrong Notes" after the list's columns and shows it first,
// so that the other columns keep their numbers. Returns its column number.
int AddWrongNotesColumn(QTreeWidget* pList);

// Sets a row's cell of the wrong-notes column: the number, kept as the cell's
// data too for sorting.
void SetWrongNotes(QTreeWidgetItem* pItem, int nColumn, int nWrongNotes);

// Adds the column "Position" after the list's columns, as wide as its widest
// text can be. Returns its column number.
int AddPositionColumn(QTreeWidget* pList);

// Sets a row's cell of the position column ("bar 17 beat 3 · 0:42.5 · track 2
// ch 1"; empty when there is no position) and keeps nHit, the hit's index in
// the search's lists, as the cell's data.
void SetPosition(QTreeWidgetItem* pItem, int nColumn, const std::optional<CMelodyPosition>& position, size_t nHit);

// The index in the search's lists of the hit a row shows (SetPosition).
size_t HitOfRow(const QTreeWidgetItem* pItem, int nColumn);

// The first selected row in the list's order, null when none is.
QTreeWidgetItem* FirstSelectedRow(const QTreeWidget* pList);
