// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtMessageBox.h"

#include "MessageBox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QScreen>
#include <QSpacerItem>

namespace {

// A box is sized by its text and buttons; a short text would leave a long
// caption cut off in the title bar. Widens the box's layout so that the
// caption fits, with room for the title bar's icon and buttons.
void MakeRoomForCaption(QMessageBox& box)
{
    auto* pGrid = qobject_cast<QGridLayout*>(box.layout());
    if (!pGrid)
        return;
    QFont titleFont = box.font();
    titleFont.setBold(true); // title bars mostly use a bold font
    const QFontMetrics metrics(titleFont);
    const int nWidth = metrics.horizontalAdvance(box.windowTitle()) + 5 * metrics.height() + 40;
    pGrid->addItem(new QSpacerItem(nWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), pGrid->rowCount(), 0, 1,
                   pGrid->columnCount());
}

// A box grows with its text up to a part of the screen and wraps its lines
// between words from there; a word wider than that, as a long path is, would
// be cut off, so it is shown shortened in the middle, where a path's folders
// are, and the whole text goes into the box's details. The text can be
// selected and copied either way.
void ShowText(QMessageBox& box, const QString& text)
{
    const QScreen* pScreen = box.screen();
    const int nLimit = pScreen ? pScreen->availableGeometry().width() * 3 / 5 : 600;
    const QFontMetrics metrics(box.font());
    QStringList lines = text.split(QLatin1Char('\n'));
    bool bShortened = false;
    for (QString& line : lines) {
        QStringList words = line.split(QLatin1Char(' '));
        for (QString& word : words) {
            if (metrics.horizontalAdvance(word) <= nLimit)
                continue;
            word = metrics.elidedText(word, Qt::ElideMiddle, nLimit);
            bShortened = true;
        }
        line = words.join(QLatin1Char(' '));
    }
    box.setTextFormat(Qt::PlainText);
    box.setText(lines.join(QLatin1Char('\n')));
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    if (bShortened)
        box.setDetailedText(text);
}

int ShowBox(QWidget* parent, const std::string& text, const std::string& caption, unsigned style)
{
    QMessageBox box(parent ? parent : QApplication::activeWindow());
    box.setWindowTitle(QString::fromLocal8Bit(caption));
    ShowText(box, QString::fromLocal8Bit(text));
    switch (style & MB_ICONMASK) {
    case MB_ICONSTOP: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case MB_YESNOCANCEL:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case MB_YESNO:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
        break;
    }
    MakeRoomForCaption(box);
    switch (box.exec()) {
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    case QMessageBox::Cancel: return IDCANCEL;
    default: return IDOK;
    }
}

} // namespace

void InstallQtMessageBoxHandler()
{
    SetMessageBoxHandler(ShowBox);
}
