#pragma once
// The parts the two melody search results dialogs share: the result list, the
// melody label, the first step of filling them, and the order of their texts.

#include <string>

class QLabel;
class QRect;
class QString;
class QTreeWidget;
class QWidget;

// Case-insensitive comparison of two texts, byte by byte with ASCII letters
// folded to lower case; a text that is a prefix of the other sorts first.
// Negative, 0 or positive as a sorts before, with or after b.
int CompareNoCase(const std::string& a, const std::string& b);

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
