#include "QtMessageBox.h"

#include "MessageBox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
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

int ShowBox(QWidget* parent, const std::string& text, const std::string& caption, unsigned style)
{
    QMessageBox box(parent ? parent : QApplication::activeWindow());
    box.setWindowTitle(QString::fromLocal8Bit(caption));
    box.setText(QString::fromLocal8Bit(text));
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
