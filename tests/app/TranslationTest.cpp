// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The window in German: started with LANGUAGE=de (see CMakeLists.txt), the
// menus, the filter box and the boxes speak German.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QSettings>

#include "AppTestSupport.h"
#include "MIDIApp.h"
#include "MIDIView.h"
#include "MainFrm.h"
#include "TestCatalogue.h"
#include "Translations.h"
#include "resource.h"

using namespace midi::test;

namespace {

TEST(Translation, WindowStartedInGermanShowsGermanCaptions)
{
    ASSERT_STREQ(std::getenv("LANGUAGE"), "de");
    InstallTranslations(*QCoreApplication::instance());
    QSettings(CMIDIApp::kRegistryKey, CMIDIApp::kAppName).clear();
    TestCatalogue db;
    CMIDIApp app;
    ASSERT_TRUE(app.InitInstance({}));

    QStringList menus;
    for (const QAction* pMenu : app.GetMainWnd()->menuBar()->actions())
        menus << pMenu->text();
    EXPECT_EQ(menus.join(" ").toStdString(), "&Datei &Ansicht Da&tensatz &Suche &Optionen &Hilfe");
    EXPECT_EQ(app.GetMainWnd()->FindCommand(ID_RECORD_IMPORTFOLDERS)->text().toStdString(), "Ordner &importieren...");
    EXPECT_EQ(app.GetView()->GetFilterEdit()->placeholderText().toStdString(),
              "Filter: Titel, Datei, Kommentare, Komponist");
    // The window's title is the program's name in every language.
    EXPECT_EQ(app.GetMainWnd()->windowTitle(), "MIDI");

    BoxRecorder boxes;
    app.GetMainWnd()->FindCommand(ID_RECORD_DELETE)->trigger();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Bitte zuerst eine Zeile auswählen");
    EXPECT_EQ(boxes.boxes[0].caption, "Löschen");
}

} // namespace
