// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Searching by ear in Search Melody: the recording dialog with a recording
// taken from a file and without a sound input, and the on-screen keyboard,
// all by clicks and keys.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <tuple>

#include <unistd.h>

#include <RtMidi.h>

#include <QApplication>
#include <QAudioDevice>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QTest>
#include <QTreeWidget>

#include "MIDIView.h"
#include "CatalogueSearch.h"
#include "MelodySearchCommand.h"
#include "Clicks.h"
#include "MidiWriter.h"
#include "ModalScript.h"
#include "NoteKeyboard.h"
#include "PositionColumn.h"
#include "Options.h"
#include "SearchFlags.h"
#include "SingDlg.h"
#include "SungVoice.h"
#include "TestCatalogue.h"
#include "TunePlayer.h"
#include "UserStringDlg.h"

using namespace miditest;
using searchtest::Child;
using searchtest::ModalScript;

namespace {

void Click(QWidget* pDlg, const char* name)
{
    auto* pButton = Child<QPushButton>(pDlg, name);
    ASSERT_TRUE(pButton->isEnabled()) << name;
    QTest::mouseClick(pButton, Qt::LeftButton);
}

std::vector<std::string> BoxTexts(QWidget* pDlg)
{
    std::vector<std::string> texts;
    for (int i = 1; i <= UserStringDlg::kNoteBoxes; ++i)
        texts.push_back(Child<QComboBox>(pDlg, ("IDC_NOTE" + std::to_string(i)).c_str())->currentText().toStdString());
    return texts;
}

// The Position of a results list's first row, once it is found.
std::string FirstRowPosition(QTreeWidget* pList)
{
    int nPosition = -1;
    for (int i = 0; i < pList->columnCount(); ++i)
        if (pList->headerItem()->text(i) == "Position")
            nPosition = i;
    if (nPosition < 0)
        return "(no Position column)";
    EXPECT_TRUE(miditest::RunUntil(
        [&] { return pList->topLevelItem(0)->text(nPosition) != QString::fromUtf8(kPositionPending); }));
    return pList->topLevelItem(0)->text(nPosition).toStdString();
}

class EarWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_bSearchCancelled = 0;
        g_bSearchAborted = 0;
        AddTune(1, "scale", {60, 62, 64, 65, 67, 69, 71, 72, 74, 76});
        AddTune(2, "twinkle", {60, 60, 67, 67, 69, 69, 67, 65, 65, 64, 64, 62, 62, 60});
        AddTune(3, "mary", {64, 62, 60, 62, 64, 64, 64, 62, 62, 62, 64, 67, 67});
        listentest::Voice voice;
        voice.dDetune = -0.3;
        voice.dSnrDb = 25;
        std::vector<listentest::SungNote> notes;
        for (const int key : {55, 55, 62, 62, 64, 65, 62, 60, 60, 59}) // twinkle a fifth lower, one note wrong
            notes.push_back({0.3, key, 0.04});
        listentest::WriteWav(dir / "hum.wav", listentest::Sing(notes, voice));
        listentest::WriteWav(dir / "quiet.wav", CRecording{std::vector<float>(16000, 0.0f), 16000});
        CTunePlayer::Instance().SetSynthOverrides({{"audio.driver", "file"}, {"audio.file.name", dir / "out.raw"}});
    }
    void TearDown() override
    {
        CTunePlayer::Instance().Stop();
        CTunePlayer::Instance().SetSynthOverrides({});
        CSingDlg::s_chooseAudioFile = {};
        CSingDlg::s_inputDevice = [] { return QAudioDevice(); };
    }
    void AddTune(long id, const std::string& title, std::initializer_list<int> keys)
    {
        const std::string strPath = dir / (title + ".mid");
        WriteFile(strPath, BuildFile({Melody(keys)}));
        db.Exec("INSERT INTO Tune (TuneID, TuneTitle, FileName) VALUES (" + std::to_string(id) + ", '" + title +
                "', '" + strPath + "')");
    }

    midi::test::TestCatalogue db;
    TempDir dir;
    ModalScript script;
    CMIDIView view;
};

} // namespace

TEST_F(EarWindowTest, SungRecordingFromAFileIsShownThenSearchedRankedByDistance)
{
    std::vector<std::string> opened;
    CSingDlg::s_chooseAudioFile = [&](QWidget*) {
        opened.push_back(opened.empty() ? dir / "quiet.wav" : dir / "hum.wav");
        return QString::fromStdString(opened.back());
    };
    script.Then("IDD_SEARCH_MELODY", [](QWidget* pDlg) { Click(pDlg, "IDC_SING"); })
        .Then("IDD_SING",
              [&](QWidget* pDlg) {
                  EXPECT_FALSE(Child<QPushButton>(pDlg, "IDC_SEARCH")->isEnabled());
                  // A recording without a tune: said so, nothing to search.
                  Click(pDlg, "IDC_OPEN_AUDIO");
                  EXPECT_TRUE(Child<QLabel>(pDlg, "IDC_HEARD")->text().startsWith("No tune was heard"));
                  EXPECT_FALSE(Child<QPushButton>(pDlg, "IDC_SEARCH")->isEnabled());
                  Click(pDlg, "IDC_OPEN_AUDIO");
                  EXPECT_EQ(Child<QLabel>(pDlg, "IDC_HEARD")->text(),
                            "Heard 10 notes: G3 G3 D4 D4 E4 F4 D4 C4 C4 B3");
                  Click(pDlg, "IDC_SEARCH");
              })
        .Then("IDD_RESULTS_DATABASE", [&](QWidget* pDlg) {
            auto* pList = Child<QTreeWidget>(pDlg, "IDC_RESULT_LIST");
            ASSERT_EQ(pList->topLevelItemCount(), 1);
            // The first three columns as shown.
            std::vector<std::string> header;
            std::vector<std::string> row;
            for (int i = 0; i < 3; ++i) {
                const int nColumn = pList->header()->logicalIndex(i);
                header.push_back(pList->headerItem()->text(nColumn).toStdString());
                row.push_back(pList->topLevelItem(0)->text(nColumn).toStdString());
            }
            EXPECT_EQ(header, (std::vector<std::string>{"Wrong Notes", "TuneTitle", "FileName"}));
            EXPECT_EQ(row, (std::vector<std::string>{"1", "twinkle", "twinkle.mid"}));
            QTest::keyClick(pDlg, Qt::Key_Escape);
        });
    view.OnSearchMelodyDatabase();
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(script.boxes.empty());
    EXPECT_EQ(view.m_TuneIDs, (std::vector<long>{2}));
    EXPECT_EQ(view.m_WrongNotes, (std::vector<int>{1}));
    EXPECT_EQ(view.m_strMelodyText, "G G D D E F D C C B");
}

// Twinkle as the lowest voice under chords in its own channel, each chord
// written before the melody's note: the sung melody finds it as before, and
// the Position is where it starts on that line.
TEST_F(EarWindowTest, SungMelodyUnderChordsInItsChannelIsFound)
{
    WriteFile(dir / "twinkle.mid",
              BuildFile({MelodyWithChords({60, 60, 67, 67, 69, 69, 67, 65, 65, 64, 64, 62, 62, 60}, true)}));
    CSingDlg::s_chooseAudioFile = [&](QWidget*) { return QString::fromStdString(dir / "hum.wav"); };
    script.Then("IDD_SEARCH_MELODY", [](QWidget* pDlg) { Click(pDlg, "IDC_SING"); })
        .Then("IDD_SING",
              [&](QWidget* pDlg) {
                  Click(pDlg, "IDC_OPEN_AUDIO");
                  Click(pDlg, "IDC_SEARCH");
              })
        .Then("IDD_RESULTS_DATABASE", [&](QWidget* pDlg) {
            auto* pList = Child<QTreeWidget>(pDlg, "IDC_RESULT_LIST");
            ASSERT_EQ(pList->topLevelItemCount(), 1);
            EXPECT_EQ(FirstRowPosition(pList), "bar 1 beat 1 · 0:00.0 · track 1 ch 1");
            QTest::keyClick(pDlg, Qt::Key_Escape);
        });
    view.OnSearchMelodyDatabase();
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(view.m_TuneIDs, (std::vector<long>{2}));
    EXPECT_EQ(view.m_WrongNotes, (std::vector<int>{1}));
}

TEST_F(EarWindowTest, RecordWithoutASoundInputSaysSoOnce)
{
    CSingDlg::s_inputDevice = [] { return QAudioDevice(); };
    script.Then("IDD_SEARCH_MELODY", [](QWidget* pDlg) { Click(pDlg, "IDC_SING"); })
        .Then("IDD_SING", [&](QWidget* pDlg) {
            Click(pDlg, "IDC_RECORD");
            ASSERT_EQ(script.boxes.size(), 1u);
            EXPECT_NE(script.boxes[0].text.find("No sound input was found"), std::string::npos);
            EXPECT_EQ(Child<QPushButton>(pDlg, "IDC_RECORD")->text(), "&Record");
            Click(pDlg, "IDCANCEL");
        })
        .Then("IDD_SEARCH_MELODY", [](QWidget* pDlg) { Click(pDlg, "IDCANCEL"); });
    view.OnSearchMelodyDatabase();
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(script.boxes.size(), 1u);
}

TEST_F(EarWindowTest, KeyboardClicksEnterAndSoundNotesBackspaceTakesTheLastBack)
{
    script.Then("IDD_SEARCH_MELODY", [](QWidget* pDlg) {
        auto* pKeys = Child<CNoteKeyboard>(pDlg, "IDC_KEYBOARD");
        for (const int key : {64, 61, 62, 72, 83}) // E4, the black key C#4, D4, C5, B5
            QTest::mouseClick(pKeys, Qt::LeftButton, Qt::NoModifier, pKeys->KeyRect(key).center() + QPoint(0, 2));
        EXPECT_TRUE(CTunePlayer::Instance().IsPlaying());
        // The now-playing line names the note, not the file that holds it.
        const QString strNow = CTunePlayer::Instance().NowPlayingText();
        EXPECT_TRUE(strNow.endsWith(" B5")) << strNow.toStdString();
        EXPECT_TRUE(RunUntil([] { return CTunePlayer::Instance().NowPlayingText() == "Playing: B5"; }))
            << CTunePlayer::Instance().NowPlayingText().toStdString();
        EXPECT_EQ(BoxTexts(pDlg), (std::vector<std::string>{"E", "C#", "D", "C", "B", "", "", "", "", "", "", ""}));
        ASSERT_EQ(pDlg->focusWidget(), pKeys);
        QTest::keyClick(pDlg->focusWidget(), Qt::Key_Backspace);
        QTest::keyClick(pDlg->focusWidget(), Qt::Key_Backspace);
        EXPECT_EQ(BoxTexts(pDlg), (std::vector<std::string>{"E", "C#", "D", "", "", "", "", "", "", "", "", ""}));
        // The melody played is searched as if typed.
        Click(pDlg, "IDC_SEARCH");
    });
    view.OnSearchMelodyDatabase();
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(view.m_strMelodyText, "E C# D ");
}

// The keyboard without a mouse: Tab from Search Contour reaches it and goes
// on to MIDI Keyboard; the arrow keys, Home and End move the focused key
// (shown framed, said to a screen reader), and Space and Enter play it as a
// click does: Enter there plays rather than searches.
TEST_F(EarWindowTest, KeyboardIsPlayedWithTabArrowsSpaceAndEnter)
{
    script.Then("IDD_SEARCH_MELODY", [](QWidget* pDlg) {
        QApplication::setActiveWindow(pDlg); // the focus marks are drawn in the active window
        ASSERT_TRUE(QTest::qWaitForWindowActive(pDlg));
        auto* pKeys = Child<CNoteKeyboard>(pDlg, "IDC_KEYBOARD");
        EXPECT_EQ(pKeys->accessibleName(), "Keyboard");
        Child<QWidget>(pDlg, "IDC_SEARCH_CONTOUR")->setFocus(Qt::TabFocusReason);
        QTest::keyClick(pDlg->focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(pDlg->focusWidget(), pKeys);
        EXPECT_EQ(pKeys->accessibleDescription(), "C4");

        // The focused key wears a frame in the highlight colour; the others none.
        const QColor highlight = pKeys->palette().highlight().color();
        auto framed = [&](int nMidi) {
            const QRect key = pKeys->KeyRect(nMidi);
            return pKeys->grab().toImage().pixelColor(key.left() + 2, key.top() + key.height() * 8 / 10) == highlight;
        };
        EXPECT_TRUE(framed(60));
        EXPECT_FALSE(framed(64));

        struct Step {
            std::vector<Qt::Key> keys; // pressed on the focused control
            const char* szFocusKey;    // said to a screen reader after them
        } steps[] = {
            {{Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Space}, "E4"},
            {{Qt::Key_Up, Qt::Key_Left, Qt::Key_Return}, "D#5"},
            {{Qt::Key_Left, Qt::Key_Down, Qt::Key_Down, Qt::Key_Enter}, "C4"}, // kept on the keyboard
            {{Qt::Key_End, Qt::Key_Right, Qt::Key_Space}, "B5"},
            {{Qt::Key_Home, Qt::Key_Left, Qt::Key_Space, Qt::Key_Backspace}, "C4"},
        };
        for (const Step& step : steps) {
            for (const Qt::Key key : step.keys)
                QTest::keyClick(pDlg->focusWidget(), key);
            EXPECT_EQ(pKeys->accessibleDescription(), step.szFocusKey);
        }
        EXPECT_TRUE(framed(60));
        EXPECT_FALSE(framed(64));
        EXPECT_EQ(BoxTexts(pDlg), (std::vector<std::string>{"E", "D#", "C", "B", "", "", "", "", "", "", "", ""}));
        EXPECT_TRUE(CTunePlayer::Instance().IsPlaying());
        QTest::keyClick(pDlg->focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(pDlg->focusWidget()->objectName(), "IDC_MIDI_KEYBOARD");
        Click(pDlg, "IDC_SEARCH");
    });
    view.OnSearchMelodyDatabase();
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(view.m_strMelodyText, "E D# C B ");
}

TEST_F(EarWindowTest, KeyboardWithoutSoundSaysWhyOnceAndStillEntersNotes)
{
    CTunePlayer::Instance().SetSynthOverrides({{"audio.driver", "alsa"}, {"audio.alsa.device", "hw:CARD=NoSuchCardHere"}});
    script.Then("IDD_SEARCH_MELODY", [&](QWidget* pDlg) {
        auto* pKeys = Child<CNoteKeyboard>(pDlg, "IDC_KEYBOARD");
        for (const int key : {60, 62, 64}) {
            QTest::mouseClick(pKeys, Qt::LeftButton, Qt::NoModifier, pKeys->KeyRect(key).center() + QPoint(0, 2));
            EXPECT_TRUE(miditest::RunUntil([] { return !CTunePlayer::Instance().IsPlaying(); }));
        }
        EXPECT_EQ(BoxTexts(pDlg)[2], "E");
        Click(pDlg, "IDCANCEL");
    });
    view.OnSearchMelodyDatabase();
    EXPECT_TRUE(script.Done());
    ASSERT_EQ(script.boxes.size(), 1u);
    EXPECT_EQ(script.boxes[0].text.rfind("The keyboard's notes cannot be heard: no audio output could be opened", 0), 0u)
        << script.boxes[0].text;
}

// A contour typed in Search Melody: a code that is none is refused with its
// reason and the dialog stays; a good one lists the tunes ranked by distance,
// with the place where the steps start, and plays them from there.
TEST_F(EarWindowTest, ContourTypedIsSearchedRankedByDistance)
{
    script.Then("IDD_SEARCH_MELODY", [&](QWidget* pDlg) {
              auto* pContour = Child<QLineEdit>(pDlg, "IDC_CONTOUR");
              QTest::mouseClick(pContour, Qt::LeftButton);
              ASSERT_EQ(pDlg->focusWidget(), pContour);
              QTest::keyClicks(pDlg->focusWidget(), "*ddux");
              QTest::keyClick(pDlg->focusWidget(), Qt::Key_Return);
              ASSERT_EQ(script.boxes.size(), 1u);
              EXPECT_EQ(script.boxes[0].text, "A contour holds only U (up), D (down) and R (repeat), after an "
                                              "optional *; \"x\" is none of them.");
              // The code stands selected for typing anew.
              EXPECT_EQ(pDlg->focusWidget(), pContour);
              EXPECT_EQ(pContour->selectedText(), "*ddux");
              // Mary's first ten steps, the last one wrong (up for repeat).
              QTest::keyClicks(pDlg->focusWidget(), "*dduurrdrru");
              Click(pDlg, "IDC_SEARCH_CONTOUR");
          })
        .Then("IDD_RESULTS_DATABASE", [&](QWidget* pDlg) {
            auto* pList = Child<QTreeWidget>(pDlg, "IDC_RESULT_LIST");
            ASSERT_GE(pList->topLevelItemCount(), 1);
            const int nWrong = pList->header()->logicalIndex(0);
            EXPECT_EQ(pList->headerItem()->text(nWrong), "Wrong Notes");
            EXPECT_EQ(pList->topLevelItem(0)->text(nWrong), "0");
            EXPECT_EQ(pList->topLevelItem(0)->text(pList->header()->logicalIndex(1)), "mary");
            for (int i = 1; i < pList->topLevelItemCount(); ++i)
                EXPECT_GE(pList->topLevelItem(i)->text(nWrong).toInt(), 1);
            // Where the steps start, as for a melody.
            EXPECT_EQ(FirstRowPosition(pList), "bar 1 beat 1 · 0:00.0 · track 1 ch 1");
            ClickRow(pList, 0);
            Click(pDlg, "IDC_PLAY");
            EXPECT_TRUE(CTunePlayer::Instance().IsPlaying());
            QTest::keyClick(pDlg, Qt::Key_Escape);
        });
    view.OnSearchMelodyDatabase();
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(script.boxes.size(), 1u);
    EXPECT_EQ(view.m_strMelodyText, "*DDUURRDRRU");
    EXPECT_TRUE(view.m_Query.bContour);
    EXPECT_EQ(view.m_TuneIDs.front(), 3);
    EXPECT_EQ(view.m_WrongNotes.front(), 0);
}

namespace {

// A JACK server of the test's own on the dummy driver (no sound hardware
// needed), made the default server of this process while it runs.
class JackServer {
public:
    JackServer() : m_strName("midi-test-" + std::to_string(::getpid()))
    {
        m_process.setProgram(QStringLiteral("jackd"));
        m_process.setArguments({"--no-realtime", "-n", QString::fromStdString(m_strName), "-d", "dummy", "-r", "48000",
                                "-p", "256"});
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start();
        if (!m_process.waitForStarted(5000)) {
            m_strWhy = "jackd did not start (" + m_process.errorString().toStdString() + "; package jackd2)";
            return;
        }
        for (int i = 0; i < 50 && !m_bRunning; ++i) {
            if (m_process.state() != QProcess::Running)
                break;
            QProcess probe;
            probe.setStandardOutputFile(QProcess::nullDevice());
            probe.setStandardErrorFile(QProcess::nullDevice());
            probe.start(QStringLiteral("jack_lsp"), {"-s", QString::fromStdString(m_strName)});
            m_bRunning = probe.waitForFinished(5000) && probe.exitStatus() == QProcess::NormalExit &&
                         probe.exitCode() == 0;
            if (!m_bRunning)
                QThread::msleep(100);
        }
        if (!m_bRunning) {
            m_strWhy = "jackd -d dummy did not come up: " + m_process.readAll().toStdString();
            return;
        }
        ::setenv("JACK_DEFAULT_SERVER", m_strName.c_str(), 1);
    }
    ~JackServer()
    {
        ::unsetenv("JACK_DEFAULT_SERVER");
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(1000);
    }
    bool Running() const { return m_bRunning; }
    const std::string& Why() const { return m_strWhy; }
    // Waits until strPort is connected to some other port: what is sent on a
    // port before its connection is made is lost, and a loaded machine makes
    // the connection late.
    bool WaitForConnection(const std::string& strPort)
    {
        for (int i = 0; i < 100; ++i) {
            QProcess probe;
            probe.start(QStringLiteral("jack_lsp"), {"-s", QString::fromStdString(m_strName), "-c",
                                                    QString::fromStdString(strPort)});
            if (probe.waitForFinished(5000) && probe.exitCode() == 0 &&
                probe.readAllStandardOutput().trimmed().count('\n') >= 1)
                return true;
            QThread::msleep(50);
        }
        return false;
    }

private:
    std::string m_strName;
    QProcess m_process;
    bool m_bRunning = false;
    std::string m_strWhy;
};

} // namespace

// A MIDI keyboard through JACK: the dialog takes the first keyboard it finds
// by itself, and each key pressed enters its name in the next empty box (a
// key let go, or a note-on of velocity 0, enters nothing).
TEST_F(EarWindowTest, MidiKeyboardThroughJackEntersNotes)
{
    JackServer jack;
    if (!jack.Running())
        GTEST_SKIP() << "no JACK server for the test: " << jack.Why();
    RtMidiOut keyboard(RtMidi::UNIX_JACK, "Test Keyboard");
    keyboard.openVirtualPort("keys");
    script.Then("IDD_SEARCH_MELODY", [&](QWidget* pDlg) {
        EXPECT_EQ(Child<QLabel>(pDlg, "IDC_MIDI_INPUT")->text(), "MIDI keyboard: Test Keyboard:keys (Jack)");
        EXPECT_TRUE(jack.WaitForConnection("Test Keyboard:keys"));
        const std::vector<std::vector<unsigned char>> messages{
            {0x90, 64, 100}, {0x80, 64, 0}, {0x91, 62, 90}, {0x91, 62, 0}, {0xB0, 7, 100}, {0x90, 72, 1}};
        for (std::vector<unsigned char> message : messages)
            keyboard.sendMessage(&message);
        EXPECT_TRUE(RunUntil([&] { return BoxTexts(pDlg)[2] == "C"; }));
        QTest::qWait(100);
        EXPECT_EQ(BoxTexts(pDlg), (std::vector<std::string>{"E", "D", "C", "", "", "", "", "", "", "", "", ""}));
        // The notes sound as the keys on screen do.
        EXPECT_TRUE(CTunePlayer::Instance().IsPlaying());
        Click(pDlg, "IDC_SEARCH");
    });
    view.OnSearchMelodyDatabase();
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(view.m_strMelodyText, "E D C ");
}

// midisearch --hum and --contour over the catalogue: the same ranking, each
// line the hit's distance and its TuneID, title and file.
TEST_F(EarWindowTest, CatalogueSearchByEarFromTheCommandLine)
{
    struct Case {
        std::vector<std::string> args;
        int nStatus;
        std::string strOut;
    } cases[] = {
        {{"--hum", dir / "hum.wav"}, 0, "1\t2\ttwinkle\t" + (dir / "twinkle.mid") + "\n"},
        {{"--contour", "DDUURRDRRUUR", "--top", "1"}, 0, "0\t3\tmary\t" + (dir / "mary.mid") + "\n"},
        {{"--hum", dir / "quiet.wav"}, 1, ""},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv{"midisearch", "--catalogue"};
        for (const std::string& arg : c.args)
            argv.push_back(arg.c_str());
        const CSearchOptions options = ParseOptions(static_cast<int>(argv.size()), argv.data());
        char* pText = nullptr;
        std::size_t nSize = 0;
        std::FILE* pOut = open_memstream(&pText, &nSize);
        const int nStatus = RunCatalogueSearch(options, pOut, stderr);
        std::fclose(pOut);
        EXPECT_EQ(nStatus, c.nStatus) << c.args[0];
        EXPECT_EQ(std::string(pText, nSize), c.strOut);
        std::free(pText);
    }
}

// The best hit of the catalogue is printed even when a tune nearer in the
// cache turns out to be gone: the tunes passed over on its account are
// scored in full after the search.
TEST_F(EarWindowTest, CatalogueSearchByEarPrintsTheBestWhenACachedHitIsGone)
{
    AddTune(4, "gone", {60, 59, 58, 57, 56, 55});     // DDDDD: distance 0
    AddTune(5, "near", {60, 59, 58, 59, 57, 56, 55}); // DDUDDD: distance 1
    auto run = [](std::vector<const char*> argv, int (*search)(const CSearchOptions&, std::FILE*, std::FILE*)) {
        const CSearchOptions options = ParseOptions(static_cast<int>(argv.size()), argv.data());
        char* pText = nullptr;
        std::size_t nSize = 0;
        std::FILE* pOut = open_memstream(&pText, &nSize);
        char* pErrText = nullptr;
        std::size_t nErrSize = 0;
        std::FILE* pErr = open_memstream(&pErrText, &nErrSize);
        const int nStatus = search(options, pOut, pErr);
        std::fclose(pOut);
        std::fclose(pErr);
        const std::string strOut(pText, nSize);
        const std::string strErr(pErrText, nErrSize);
        std::free(pText);
        std::free(pErrText);
        return std::make_tuple(nStatus, strOut, strErr);
    };
    // The gone tune's file alone goes into the cache first.
    const std::string strGone = dir / "gone.mid";
    const auto [nCached, strCached, strCachedErr] = run({"midisearch", "--contour", "DDDDD", strGone.c_str()}, RunMelodySearch);
    EXPECT_EQ(strCached, "0\t" + strGone + "\n") << strCachedErr;
    std::filesystem::remove(strGone);
    const auto [nStatus, strOut, strErr] =
        run({"midisearch", "--catalogue", "--contour", "DDDDD", "--top", "1"}, RunCatalogueSearch);
    EXPECT_EQ(nStatus, 2); // the gone file could not be read
    EXPECT_NE(strErr.find("gone.mid"), std::string::npos) << strErr;
    EXPECT_EQ(strOut, "1\t5\tnear\t" + (dir / "near.mid") + "\n");
}

// However few tunes lie near the recording, the best N printed are the first
// N of the whole ranking, once reading the files and once from the cache:
// the tunes passed over as further than the search first hoped the best
// would be are scored again after it.
TEST_F(EarWindowTest, CatalogueSearchByEarPrintsTheFirstOfTheWholeRanking)
{
    std::mt19937 rng(11);
    constexpr int kScale[] = {60, 62, 64, 65, 67, 69};
    for (int i = 0; i < 120; ++i) {
        std::vector<Event> events;
        const int nNotes = std::uniform_int_distribution<int>(8, 60)(rng);
        for (int n = 0; n < nNotes; ++n) {
            const int nKey = kScale[std::uniform_int_distribution<std::size_t>(0, 5)(rng)];
            events.push_back(NoteOn(0, nKey, 64, 0));
            events.push_back(NoteOff(96, nKey, 0, 0));
        }
        const std::string strName = "random" + std::to_string(i);
        WriteFile(dir / (strName + ".mid"), BuildFile({events}));
        db.Exec("INSERT INTO Tune (TuneID, TuneTitle, FileName) VALUES (" + std::to_string(10 + i) + ", '" + strName +
                "', '" + (dir / (strName + ".mid")) + "')");
    }
    auto search = [&](const char* szTop) {
        const std::string strHum = dir / "hum.wav";
        std::vector<const char*> argv{"midisearch", "--catalogue", "--hum", strHum.c_str(), "--top", szTop};
        const CSearchOptions options = ParseOptions(static_cast<int>(argv.size()), argv.data());
        char* pText = nullptr;
        std::size_t nSize = 0;
        std::FILE* pOut = open_memstream(&pText, &nSize);
        EXPECT_EQ(RunCatalogueSearch(options, pOut, stderr), 0) << szTop;
        std::fclose(pOut);
        std::string strOut(pText, nSize);
        std::free(pText);
        return strOut;
    };
    auto firstLines = [](const std::string& text, std::size_t n) {
        std::size_t nEnd = 0;
        for (std::size_t i = 0; i < n; ++i)
            nEnd = text.find('\n', nEnd) + 1;
        return text.substr(0, nEnd);
    };
    for (int nRun = 0; nRun < 2; ++nRun) {
        SCOPED_TRACE(nRun == 0 ? "reading the files" : "from the cache");
        const std::string strAll = search("5000");
        ASSERT_GT(std::count(strAll.begin(), strAll.end(), '\n'), 20);
        EXPECT_EQ(strAll.substr(0, strAll.find('\n')), "1\t2\ttwinkle\t" + (dir / "twinkle.mid"));
        for (const std::size_t nTop : {1, 4, 20})
            EXPECT_EQ(search(std::to_string(nTop).c_str()), firstLines(strAll, nTop)) << nTop;
    }
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
