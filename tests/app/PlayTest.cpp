// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Record > Play and Stop, and Options > Choose SoundFont..., driven by keys and
// clicks on the real main window. The faults checked here are found before any
// audio output opens, so no sound device is needed.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStatusBar>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>
#include <memory>

#include "AppTestSupport.h"
#include "Clicks.h"
#include "MIDIApp.h"
#include "MIDIView.h"
#include "MainFrm.h"
#include "MidiWriter.h"
#include "SoundFont.h"
#include "TestCatalogue.h"
#include "TunePlayer.h"
#include "resource.h"

using namespace midi::test;

namespace {

QAction* FindByText(const QList<QAction*>& actions, const QString& text)
{
    for (QAction* pAction : actions) {
        if (pAction->text() == text)
            return pAction;
    }
    return nullptr;
}

class PlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QSettings(CMIDIApp::kRegistryKey, CMIDIApp::kAppName).clear();
        m_pDb = std::make_unique<TestCatalogue>();
    }
    void TearDown() override
    {
        CTunePlayer::Instance().Stop();
        m_pApp.reset();
        m_pDb.reset();
    }
    void Start()
    {
        m_pApp = std::make_unique<CMIDIApp>();
        ASSERT_TRUE(m_pApp->InitInstance({}));
        QMainWindow* pWindow = m_pApp->GetMainWnd();
        pWindow->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(pWindow));
    }
    QTreeView* List() { return m_pApp->GetView()->GetListCtrl(); }
    // Presses a key where the focus is, as a person does.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        QWidget* pFocus = QApplication::focusWidget();
        QTest::keyClick(pFocus ? pFocus : m_pApp->GetMainWnd(), key, modifiers);
    }

    std::unique_ptr<TestCatalogue> m_pDb;
    std::unique_ptr<CMIDIApp> m_pApp;
};

TEST_F(PlayTest, PlayAndStopAreLastInTheRecordMenuWithTheirKeys)
{
    Start();
    QMenu* pRecord = FindByText(m_pApp->GetMainWnd()->menuBar()->actions(), "&Record")->menu();
    const QList<QAction*> items = pRecord->actions();
    ASSERT_EQ(items.size(), 6);
    EXPECT_EQ(items[4]->text(), "&Play");
    EXPECT_EQ(items[4]->shortcut().toString(), "Ctrl+P");
    EXPECT_EQ(items[5]->text(), "&Stop");
    EXPECT_EQ(items[5]->shortcut().toString(), "Ctrl+.");
}

TEST_F(PlayTest, PlayWithoutARowAsksForOne)
{
    m_pDb->Exec("INSERT INTO Tune (TuneID, TuneTitle, FileName) VALUES (1, 'One', '/x/one.mid')");
    Start();
    BoxRecorder boxes;
    Press(Qt::Key_P, Qt::ControlModifier);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Select a row first");
    EXPECT_EQ(boxes.boxes[0].caption, "Play");
    EXPECT_FALSE(CTunePlayer::Instance().IsPlaying());
}

struct UnplayableCase {
    const char* name;
    const char* fileName;  // FileName of the tune; "@" stands for the test's folder
    const char* named;     // what the one box names ("@" as above)
};

void PrintTo(const UnplayableCase& c, std::ostream* pOut)
{
    *pOut << c.name;
}

class PlayUnplayable : public PlayTest, public ::testing::WithParamInterface<UnplayableCase> {};

TEST_P(PlayUnplayable, IsOneBoxNamingTheTuneOrItsFile)
{
    const UnplayableCase& c = GetParam();
    const auto at = [&](const char* sz) {
        QString s = sz;
        return s.replace("@", QString::fromStdString(m_pDb->Folder().string())).toStdString();
    };
    m_pDb->Exec("INSERT INTO Tune (TuneID, TuneTitle, FileName) VALUES (1, 'Kesh Jig', '" + at(c.fileName) + "')");
    Start();
    SelectRow(List(), 0);
    BoxRecorder boxes;
    ASSERT_TRUE(miditest::ClickMenuItem(m_pApp->GetMainWnd(), "&Record", "&Play"));
    ASSERT_TRUE(miditest::RunUntil([&] { return !boxes.boxes.empty() && !CTunePlayer::Instance().IsPlaying(); }));
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.find(at(c.named)), std::string::npos) << boxes.boxes[0].text;
    EXPECT_EQ(boxes.boxes[0].caption, "Play");
    EXPECT_EQ(boxes.boxes[0].parent, m_pApp->GetView());
    // The window goes on: the row stays selected and Stop does nothing more.
    EXPECT_EQ(SelectedRows(List()), std::vector<int>{0});
    Press(Qt::Key_Period, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.boxes.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Play, PlayUnplayable,
                         ::testing::Values(UnplayableCase{"FileGone", "@/gone.mid", "@/gone.mid"},
                                           UnplayableCase{"NoFileName", "", "\"Kesh Jig\" has no file name"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Double-click or Enter on a row plays its tune; while it plays the status bar
// names it with its time, Record > Stop is enabled and the row is marked.
// FluidSynth's file output plays in real time, as a sound card does.
TEST_F(PlayTest, DoubleClickOrEnterPlaysARowWhichTheWindowShowsUntilItEnds)
{
    const auto folder = m_pDb->Folder();
    // 192 ticks a second: about 1.5 s, and ten minutes.
    miditest::WriteFile(folder / "short.mid", miditest::BuildFile({{miditest::NoteOn(0, 60), miditest::NoteOff(288, 60)}}));
    miditest::WriteFile(folder / "long.mid", miditest::BuildFile({{miditest::NoteOn(0, 60), miditest::NoteOff(192 * 600, 60)}}));
    m_pDb->Exec("INSERT INTO Tune (TuneID, TuneTitle, FileName) VALUES (1, 'Kesh Jig', '" + (folder / "short.mid").string() + "')");
    m_pDb->Exec("INSERT INTO Tune (TuneID, TuneTitle, FileName) VALUES (2, 'Morrison', '" + (folder / "long.mid").string() + "')");
    CTunePlayer::Instance().SetSynthOverrides({{"audio.driver", "file"}, {"audio.file.name", (folder / "out.raw").string()}});
    Start();
    QMainWindow* pWindow = m_pApp->GetMainWnd();
    QAction* pStop = static_cast<CMainFrame*>(pWindow)->FindCommand(ID_RECORD_STOP);
    auto* pLine = pWindow->statusBar()->findChild<QLabel*>("IDC_NOW_PLAYING");
    ASSERT_NE(pLine, nullptr);
    EXPECT_TRUE(pLine->isVisible());
    EXPECT_FALSE(pStop->isEnabled());
    const auto marked = [&] {
        std::vector<int> rows;
        for (int i = 0; i < RowCount(List()); ++i)
            if (!List()->model()->index(i, 0).data(Qt::DecorationRole).isNull())
                rows.push_back(i);
        return rows;
    };
    ASSERT_EQ(Rows(List())[1].rfind("Morrison|", 0), 0u);

    miditest::DoubleClickRow(List(), 1);
    EXPECT_EQ(CTunePlayer::Instance().PlayingTuneID(), 2);
    EXPECT_TRUE(pStop->isEnabled());
    EXPECT_EQ(marked(), std::vector<int>{1});
    ASSERT_TRUE(miditest::RunUntil([&] {
        return pLine->text().startsWith("Playing: Morrison  0:0") && pLine->text().endsWith(" / 10:00");
    }))
        << pLine->text().toStdString();

    // Up, then Enter on the list, which the double-click gave the focus.
    ASSERT_EQ(QApplication::focusWidget(), List());
    Press(Qt::Key_Up, Qt::NoModifier);
    Press(Qt::Key_Return, Qt::NoModifier);
    EXPECT_EQ(CTunePlayer::Instance().PlayingTuneID(), 1);
    EXPECT_EQ(marked(), std::vector<int>{0});
    ASSERT_TRUE(miditest::RunUntil([&] { return pLine->text() == "Playing: Kesh Jig  0:01 / 0:01"; }))
        << pLine->text().toStdString();
    ASSERT_TRUE(miditest::RunUntil([&] { return !CTunePlayer::Instance().IsPlaying(); }));
    EXPECT_EQ(pLine->text(), "Ended: Kesh Jig");
    EXPECT_FALSE(pStop->isEnabled());
    EXPECT_TRUE(marked().empty());
}

// Picks strPath in the file dialog that the next modal loop shows: the path
// goes into the dialog's file name box at once, as when pasted (typed a key at
// a time, the box would complete each folder on the way), and Enter accepts.
void PickInFileDialog(const QString& strPath, QStringList* pFilters)
{
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [=] {
        auto* pFiles = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        auto* pName = pFiles ? pFiles->findChild<QLineEdit*>("fileNameEdit") : nullptr;
        if (!pName || !pFiles->isVisible()) {
            QTimer::singleShot(10, *poll);
            return;
        }
        *pFilters = pFiles->nameFilters();
        pName->setFocus();
        pName->setText(strPath);
        QTest::keyClick(pName, Qt::Key_Return);
    };
    QTimer::singleShot(10, *poll);
}

TEST_F(PlayTest, ChoosingASoundFontKeepsTheSettingWhenThePickedFileDoesNotLoad)
{
    Start();
    miditest::TempDir dir;
    miditest::WriteFile(dir / "broken.sf2", miditest::Bytes{'n', 'o', 't', ' ', 's', 'f', '2'});
    const QString strBroken = QString::fromStdString(dir / "broken.sf2");
    const QString strGood = QString::fromStdString(DefaultSoundFont());
    CTunePlayer::SetSoundFont("/old/choice.sf2");

    BoxRecorder boxes;
    QStringList filters;
    PickInFileDialog(strBroken, &filters);
    ASSERT_TRUE(miditest::ClickMenuItem(m_pApp->GetMainWnd(), "&Options", "Choose &SoundFont..."));
    EXPECT_EQ(filters.value(0), "SoundFont files (*.sf2 *.sf3)");
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.find(strBroken.toStdString()), std::string::npos) << boxes.boxes[0].text;
    EXPECT_EQ(boxes.boxes[0].caption, "Choose SoundFont");
    EXPECT_EQ(CTunePlayer::SoundFont(), "/old/choice.sf2");

    // A SoundFont that loads becomes the setting.
    PickInFileDialog(strGood, &filters);
    ASSERT_TRUE(miditest::ClickMenuItem(m_pApp->GetMainWnd(), "&Options", "Choose &SoundFont..."));
    EXPECT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(CTunePlayer::SoundFont(), strGood);
}

} // namespace
