// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The application's message boxes as the desktop shows them.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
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
    QString text;         // as the box shows it
    QString detailedText; // behind Show Details
    int nScreenWidth = 0; // the available width of the box's screen
    Qt::TextInteractionFlags textFlags;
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
        shown.text = pBox->text();
        shown.detailedText = pBox->detailedText();
        shown.nScreenWidth = pBox->screen()->availableGeometry().width();
        shown.textFlags = pBox->textInteractionFlags();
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

TEST(QtMessageBox, LongPathsAreShortenedInTheMiddleLongTextsWrapTheWholeTextSelectable)
{
    QString folders;
    while (folders.size() < 600)
        folders += QStringLiteral("/a_folder_with_a_long_name");
    const QString path = folders + QStringLiteral("/tune.mid");
    const struct {
        QString text;
        bool bShortened;
    } cases[] = {
        {QStringLiteral("/home/u/short.mid was not found."), false},
        {QStringLiteral("A long message of many short words, which wraps between them. ").repeated(12), false},
        {path + QStringLiteral(" was not found."), true},
        {QStringLiteral("Added 3 tunes.\n") + path + QStringLiteral(": not a Standard MIDI File"), true},
    };
    for (const auto& c : cases) {
        const Shown shown = ShowAndMeasure(c.text.toStdString(), "MIDI", MB_OK | MB_ICONEXCLAMATION);
        EXPECT_TRUE(shown.textFlags & Qt::TextSelectableByMouse);
        EXPECT_LE(shown.nWidth, shown.nScreenWidth) << c.text.toStdString();
        if (!c.bShortened) {
            EXPECT_EQ(shown.text, c.text);
            EXPECT_TRUE(shown.detailedText.isEmpty());
            continue;
        }
        // The start and the end stay, the middle gives way.
        EXPECT_NE(shown.text, c.text);
        EXPECT_TRUE(shown.text.contains(QStringLiteral("/a_folder")));
        EXPECT_TRUE(shown.text.contains(QStringLiteral("tune.mid")));
        EXPECT_TRUE(shown.text.contains(QChar(0x2026)));
        EXPECT_EQ(shown.detailedText, c.text);
    }
}

} // namespace
