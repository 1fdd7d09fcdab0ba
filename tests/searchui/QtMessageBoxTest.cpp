// The application's message boxes as the desktop shows them.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <string>

#include "MessageBox.h"
#include "QtMessageBox.h"

namespace {

struct Shown {
    QString caption;
    int nWidth = 0;
    int nCaptionWidth = 0; // the caption's width in a bold title font
    int nLineHeight = 0;
};

// Shows a box through the installed handler and looks at it from inside its
// own loop before pressing its first button.
Shown ShowAndMeasure(const std::string& text, const std::string& caption, unsigned style)
{
    Shown shown;
    std::function<void()> poll = [&] {
        auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!pBox || !pBox->isVisible()) {
            QTimer::singleShot(10, poll);
            return;
        }
        QFont bold = pBox->font();
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        shown.caption = pBox->windowTitle();
        shown.nWidth = pBox->width();
        shown.nCaptionWidth = metrics.horizontalAdvance(pBox->windowTitle());
        shown.nLineHeight = metrics.height();
        pBox->buttons().front()->click();
    };
    QTimer::singleShot(10, poll);
    const MessageBoxHandler previous = SetMessageBoxHandler({});
    InstallQtMessageBoxHandler();
    MessageBox(nullptr, text, caption, style);
    SetMessageBoxHandler(previous);
    return shown;
}

TEST(QtMessageBox, NarrowBoxesAreWideEnoughForTheirCaption)
{
    const struct {
        const char* text;
        const char* caption;
    } cases[] = {
        {"Invalid Note", "Input Error"},
        {"Select a row first", "Edit"},
        {"C", "Melody Search Results Database"},
    };
    for (const auto& c : cases) {
        const Shown shown = ShowAndMeasure(c.text, c.caption, MB_OK);
        EXPECT_EQ(shown.caption, c.caption);
        // The title bar also holds the window's icon and its buttons.
        EXPECT_GE(shown.nWidth, shown.nCaptionWidth + 4 * shown.nLineHeight) << c.caption;
    }
}

} // namespace
