#pragma once
// Acting on widgets as a person does: mouse clicks on a row's or a header
// section's place on the screen, so that the widget's own handling (current
// row, selection, clickable sections) takes part as it does for a user, and
// typing with key events.

#include <Qt>

class QString;
class QTreeWidget;
class QWidget;

namespace miditest {

// Clicks the middle of row nRow's first cell (the row must be on screen).
void ClickRow(QTreeWidget* pList, int nRow, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Clicks the middle of the header section of column nColumn.
void ClickHeader(QTreeWidget* pList, int nColumn);

// Types text into pWidget a key at a time, letters outside ASCII too (which
// QTest::keyClicks cannot type).
void TypeText(QWidget* pWidget, const QString& text);

} // namespace miditest
