// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The window in German: started with LANGUAGE=de (see CMakeLists.txt), the
// menus, the filter box, the boxes and the search dialogs speak German.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTranslator>
#include <QTreeWidget>

#include "Add.h"
#include "AppTestSupport.h"
#include "MIDIApp.h"
#include "MIDIView.h"
#include "MainFrm.h"
#include "MelodySearchResultDirDlg.h"
#include "TestCatalogue.h"
#include "SingDlg.h"
#include "Translations.h"
#include "UserStringDlg.h"
#include "resource.h"

using namespace midi::test;

namespace {

// Starts the whole application in German and compares its captions with fixed texts; the later
// tests do the same for single dialogs without a main window. Most tests install the translations
// first, because captions are looked up while windows are built. Text and Mnemonics read captions
// back from a dialog's child widgets. The last test puts its own translator in place to see that
// one particular text goes through translation at all.
TEST(Translation, WindowStartedInGermanShowsGermanCaptions)
{
    ASSERT_STREQ(std::getenv("LANGUAGE"), "de");
    // Must precede the CMIDIApp object and its InitInstance, or the menus would be built with the
    // untranslated captions.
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

// Finds a child by object name and returns its caption, trying buttons first, which covers check
// boxes too, and then labels. An unknown name gives "(no IDC_X)" instead of a null pointer, so a
// comparison fails with a readable text.
QString Text(const QWidget& dlg, const char* pszName)
{
    if (const auto* pButton = dlg.findChild<QAbstractButton*>(pszName))
        return pButton->text();
    const auto* pLabel = dlg.findChild<QLabel*>(pszName);
    return pLabel ? pLabel->text() : QStringLiteral("(no %1)").arg(pszName);
}

// The Alt letters of a dialog's buttons, check boxes and labels, lower case.
QStringList Mnemonics(const QWidget& dlg)
{
    QStringList letters;
    // The search goes through nested children and includes hidden ones. Widgets that are neither
    // button nor label leave the text empty and add nothing.
    for (const QWidget* pWidget : dlg.findChildren<QWidget*>()) {
        QString strText;
        if (const auto* pButton = qobject_cast<const QAbstractButton*>(pWidget))
            strText = pButton->text();
        else if (const auto* pLabel = qobject_cast<const QLabel*>(pWidget))
            strText = pLabel->text();
        // The letter is the one after the first ampersand: "Sin&gen oder Summen..." has it at
        // index 3 and yields "g". "Abbrechen" has none and is skipped, as is a text that ends in
        // an ampersand.
        const qsizetype nAmp = strText.indexOf('&');
        if (nAmp >= 0 && nAmp + 1 < strText.size())
            letters << strText.mid(nAmp + 1, 1).toLower();
    }
    return letters;
}

TEST(Translation, GermanDialogsTakeEachAltLetterOnce)
{
    InstallTranslations(*QCoreApplication::instance());
    // The dialog is given the addresses of these three, so they are declared before it and outlive
    // it.
    std::vector<long> tuneIDs;
    std::string strMelody;
    std::vector<std::string> foundFiles;
    UserStringDlg search(&tuneIDs, &strMelody, false, &foundFiles);
    CAdd add;
    CSingDlg sing;
    auto* pRecord = sing.findChild<QPushButton*>("IDC_RECORD");
    // The number is a lower limit for the letters found, including the extra one. Without it a
    // dialog whose captions had lost their letters would pass, as an empty list has no duplicates.
    const struct {
        const QWidget* pDialog;
        QString strExtra; // a text the dialog shows at times, with its letter
        int nLetters;
    } cases[] = {
        {&search, {}, 5},
        {&add, {}, 7},
        // While recording, Record reads Stop beside Search.
        {&sing, QCoreApplication::translate("CSingDlg", "Sto&p"), 5},
    };
    for (const auto& c : cases) {
        QStringList letters = Mnemonics(*c.pDialog);
        // A button has one caption at a time, so the letter of its other caption is added by hand
        // and must differ from the rest as well.
        if (!c.strExtra.isEmpty())
            letters << c.strExtra.mid(c.strExtra.indexOf('&') + 1, 1).toLower();
        const QString strAll = letters.join(' ');
        EXPECT_GE(letters.size(), c.nLetters) << c.pDialog->objectName().toStdString() << ": " << strAll.toStdString();
        // removeDuplicates returns how many entries it removed, so 0 means that each letter occurs
        // once. Lower case makes "S" and "s" count as the same key.
        EXPECT_EQ(letters.removeDuplicates(), 0) << c.pDialog->objectName().toStdString() << ": " << strAll.toStdString();
    }
    // Shows that the button had its idle caption during the count, so both of its letters were
    // compared.
    EXPECT_EQ(pRecord->text(), "&Aufnehmen");
}

TEST(Translation, SearchDialogsShowGermanCaptions)
{
    InstallTranslations(*QCoreApplication::instance());

    std::vector<long> tuneIDs;
    std::string strMelody;
    std::vector<std::string> foundFiles;
    UserStringDlg search(&tuneIDs, &strMelody, false, &foundFiles);
    search.show();
    EXPECT_EQ(search.windowTitle(), "Melodie suchen");
    EXPECT_EQ(Text(search, "IDC_ALL_KEYS"), "In &jeder Tonart versuchen");
    EXPECT_EQ(Text(search, "IDC_IGNORE_HARMONY"), "&Begleitnoten ignorieren");
    EXPECT_EQ(Text(search, "IDC_SEARCH"), "&Suchen");
    EXPECT_EQ(Text(search, "IDCANCEL"), "Abbrechen");
    EXPECT_EQ(Text(search, "IDC_SING"), "Sin&gen oder Summen...");
    // Enter with no note typed: the note entry's box, in German too.
    QApplication::setActiveWindow(&search);
    // Without an active window there is no focus widget, and the key press below would have
    // nowhere to go.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&search));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    BoxRecorder boxes;
    // Sent to the widget that has the focus, not to the dialog, so Enter takes the way it takes
    // for a person who has just opened the window.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Bitte eine Melodie eingeben");
    EXPECT_EQ(boxes.boxes[0].caption, "Keine Eingabe");
    search.reject();

    CMelodySearchResultDirDlg results({"/music/a.mid"}, {1}, "C D E");
    results.show();
    EXPECT_EQ(results.windowTitle(), "Ergebnisse der Melodiesuche in Ordnern");
    const QTreeWidgetItem* pHeader = results.findChild<QTreeWidget*>("IDC_RESULT_LIST")->headerItem();
    EXPECT_EQ(pHeader->text(0), "Pfad der MIDI-Datei");
    EXPECT_EQ(pHeader->text(1), "Falsche Noten");
    EXPECT_EQ(Text(results, "IDCANCEL"), "Abbrechen");
    results.reject();
}

// The cell of a position still being found shows the translation's text for
// it: a stand-in translator's here, as German keeps the ellipsis.
TEST(Translation, PositionBeingFoundIsTranslated)
{
    class Translator : public QTranslator {
    public:
        QString translate(const char* context, const char* source, const char*, int) const override
        {
            // Both the context and the source text must match. For anything else the null string
            // tells Qt that this translator has no answer, so other captions keep their usual
            // text.
            return QLatin1String(context) == QLatin1String("PositionColumn") && QString::fromUtf8(source) == "\u2026"
                       ? QStringLiteral("(wird gesucht)")
                       : QString();
        }
        // A QTranslator without a loaded file calls itself empty; this one has a text to offer
        // although it loads none.
        bool isEmpty() const override { return false; }
    } translator;
    // Installed before the dialog is built, so the text is available whenever the cell is filled.
    QCoreApplication::installTranslator(&translator);
    CMelodySearchResultDirDlg results({"/music/a.mid"}, "C D E");
    results.SetPositions({}, CMelodyQuery{"ceg"});
    results.show();
    // Found only once the window's events run again: the cell waits.
    const QTreeWidget* pList = results.findChild<QTreeWidget*>("IDC_RESULT_LIST");
    // An ASSERT, because the next check reads column 1 and needs it to exist.
    ASSERT_EQ(pList->columnCount(), 2);
    EXPECT_EQ(pList->topLevelItem(0)->text(1), "(wird gesucht)");
    results.reject();
    // The application keeps a plain pointer to this local object, so it is taken out before the
    // object goes out of scope.
    QCoreApplication::removeTranslator(&translator);
}

} // namespace
