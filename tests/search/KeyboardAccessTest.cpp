// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The dialogs with the keyboard only and through the accessibility tree: Tab
// walks the controls in the order of the layout, every control has a name a
// screen reader can say, every label with an underlined letter leads to its
// field with Alt and that letter, and no two letters of a dialog clash.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "AboutDlg.h"
#include "Add.h"
#include "GetDirDlg.h"
#include "MelodySearchResultDirDlg.h"
#include "MelodySearchResultDlg.h"
#include "ModalScript.h"
#include "SingDlg.h"
#include "TestCatalogue.h"
#include "UserStringDlg.h"

namespace {

// The control that has the focus, named by the nearest widget (itself or a
// parent) with a control name.
std::string FocusedControl(QWidget* pDlg)
{
    for (QWidget* p = pDlg->focusWidget(); p && p != pDlg; p = p->parentWidget())
        if (p->objectName().startsWith(QLatin1String("ID")))
            return p->objectName().toStdString();
    return "?";
}

// The underlined letter of a text ("&Search": 's'), 0 when none.
QChar Mnemonic(const QString& text)
{
    const qsizetype n = text.indexOf(QLatin1Char('&'));
    return n >= 0 && n + 1 < text.size() ? text[n + 1].toLower() : QChar();
}

struct DialogCase {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
    std::vector<std::string> tabOrder; // from the first control, once round
    std::vector<QString> otherTexts{}; // texts a control shows at times, with their letters
};

void PrintTo(const DialogCase& c, std::ostream* os)
{
    *os << c.name;
}

class KeyboardAccessTest : public ::testing::TestWithParam<DialogCase> {
protected:
    midi::test::TestCatalogue db;
    std::vector<long> ids{1};
    std::vector<std::string> files;
    std::string text = "C D E ";
};

CMelodyPosition Start()
{
    CMelodyPosition pos;
    pos.bHasBar = true;
    pos.nBar = pos.nBeat = 1;
    pos.nTrack = pos.nChannel = 1;
    return pos;
}

TEST_P(KeyboardAccessTest, TabFollowsTheLayoutEveryControlIsNamedAndLabelsLeadToTheirFields)
{
    const DialogCase& c = GetParam();
    db.Exec("INSERT INTO Tune (TuneID, TuneTitle, FileName) VALUES (1, 'Tune', '/m/tune.mid')");
    std::unique_ptr<QWidget> pDlg = c.make();
    pDlg->show();
    QApplication::setActiveWindow(pDlg.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(pDlg.get()));

    // Tab, from the first control round to it again.
    pDlg->findChild<QWidget*>(QString::fromStdString(c.tabOrder.front()))->setFocus(Qt::TabFocusReason);
    std::vector<std::string> visited{FocusedControl(pDlg.get())};
    for (size_t i = 0; i < c.tabOrder.size(); ++i) {
        QTest::keyClick(pDlg->focusWidget(), Qt::Key_Tab);
        visited.push_back(FocusedControl(pDlg.get()));
    }
    std::vector<std::string> expected = c.tabOrder;
    expected.push_back(c.tabOrder.front());
    EXPECT_EQ(visited, expected);

    // Every control a person can reach has a name in the accessibility tree.
    for (QWidget* pWidget : pDlg->findChildren<QWidget*>()) {
        if (!pWidget->isVisible() || !(pWidget->focusPolicy() & Qt::TabFocus) || !pWidget->isEnabled()
            || !pWidget->objectName().startsWith(QLatin1String("ID")))
            continue;
        QAccessibleInterface* pAccessible = QAccessible::queryAccessibleInterface(pWidget);
        ASSERT_NE(pAccessible, nullptr) << pWidget->objectName().toStdString();
        EXPECT_FALSE(pAccessible->text(QAccessible::Name).trimmed().isEmpty()) << pWidget->objectName().toStdString();
    }

    // Underlined letters: each once in the dialog; a label's leads to its field.
    std::set<QChar> letters;
    std::vector<QString> texts = c.otherTexts;
    for (const QAbstractButton* pButton : pDlg->findChildren<QAbstractButton*>())
        texts.push_back(pButton->text());
    for (const QString& text : texts) {
        const QChar letter = Mnemonic(text);
        if (!letter.isNull()) {
            EXPECT_TRUE(letters.insert(letter).second) << text.toStdString();
        }
    }
    for (const QLabel* pLabel : pDlg->findChildren<QLabel*>()) {
        const QChar letter = Mnemonic(pLabel->text());
        if (letter.isNull())
            continue;
        EXPECT_TRUE(letters.insert(letter).second) << pLabel->text().toStdString();
        ASSERT_NE(pLabel->buddy(), nullptr) << pLabel->text().toStdString();
        pDlg->findChild<QWidget*>(QString::fromStdString(c.tabOrder.back()))->setFocus(Qt::TabFocusReason);
        QTest::keyClick(pDlg->focusWidget(), static_cast<char>(letter.toLatin1()), Qt::AltModifier);
        EXPECT_EQ(pDlg->focusWidget(), pLabel->buddy()->focusProxy() ? pLabel->buddy()->focusProxy() : pLabel->buddy())
            << pLabel->text().toStdString();
    }
}

std::vector<std::string> SearchMelodyOrder()
{
    std::vector<std::string> order;
    for (int i = 1; i <= UserStringDlg::kNoteBoxes; ++i)
        order.push_back("IDC_NOTE" + std::to_string(i));
    order.insert(order.end(), {"IDC_ALL_KEYS", "IDC_IGNORE_HARMONY", "IDC_SEARCH", "IDCANCEL", "IDC_WRONG_NOTES",
                               "IDC_SING", "IDC_CONTOUR", "IDC_SEARCH_CONTOUR", "IDC_KEYBOARD",
                               "IDC_MIDI_KEYBOARD"});
    return order;
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, KeyboardAccessTest,
    ::testing::Values(
        DialogCase{"SearchMelody",
                   [] {
                       static std::vector<long> ids;
                       static std::vector<std::string> files;
                       static std::string text;
                       return std::make_unique<UserStringDlg>(&ids, &text, false, &files);
                   },
                   SearchMelodyOrder()},
        DialogCase{"SearchDirectory",
                   [] {
                       static std::vector<std::string> files;
                       return std::make_unique<CGetDirDlg>(&files);
                   },
                   {"IDC_DIR_TREE", "IDC_DIR_SEARCH", "IDCANCEL"}},
        DialogCase{"ResultsDatabase",
                   [] {
                       auto pDlg = std::make_unique<CMelodySearchResultDlg>(std::vector<long>{1}, "C D E ");
                       pDlg->SetPositions({Start()}, {"ACE", false, false, 0});
                       return pDlg;
                   },
                   // Stop is enabled only while something plays.
                   {"IDC_RESULT_LIST", "IDC_FILE_PATH", "IDCANCEL", "IDC_PLAY"}},
        DialogCase{"ResultsDirectory",
                   [] {
                       auto pDlg = std::make_unique<CMelodySearchResultDirDlg>(
                           std::vector<std::string>{"/m/tune.mid"}, "C D E ");
                       pDlg->SetPositions({Start()}, {"ACE", false, false, 0});
                       return pDlg;
                   },
                   {"IDC_RESULT_LIST", "IDCANCEL", "IDC_PLAY"}},
        DialogCase{"AddEdit", [] { return std::make_unique<CAdd>(); },
                   {"IDC_TUNE_TITLE", "IDC_COMPOSER", "IDC_PATH", "IDC_BROWSE", "IDC_GENRE", "IDC_STYLE",
                    "IDC_COMMENTS", "IDOK", "IDCANCEL"}},
        // While it records, Record reads Stop; Try again and Search wait for a recording.
        DialogCase{"SingOrHum", [] { return std::make_unique<CSingDlg>(); },
                   {"IDC_RECORD", "IDC_OPEN_AUDIO", "IDCANCEL"},
                   {QCoreApplication::translate("CSingDlg", "Sto&p")}},
        DialogCase{"About", [] { return std::make_unique<CAboutDlg>(); }, {"IDOK"}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
