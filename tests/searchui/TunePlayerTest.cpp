// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The windows' player: its news comes back to the GUI thread, a failure is one
// box over the window that started the tune, and a window stops only its own
// tune. No audio device is needed: tests name an output that cannot open, or
// FluidSynth's file output, which plays in real time into a file.

#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QWidget>

#include <string>
#include <utility>

#include "BoxRecorder.h"
#include "MessageBox.h"
#include "Clicks.h"
#include "MidiWriter.h"
#include "SoundFont.h"
#include "TunePlayer.h"

using namespace miditest;

namespace {

Bytes HeldNote(std::uint32_t nTicks)
{
    return BuildFile({{NoteOn(0, 60, 100), NoteOff(nTicks, 60)}});
}

class TunePlayerTest : public ::testing::Test {
protected:
    void SetUp() override { QSettings(CTunePlayer::kRegistryKey, CTunePlayer::kAppName).clear(); }
    void TearDown() override
    {
        Player().Stop();
        Player().SetSynthOverrides({});
    }
    static CTunePlayer& Player() { return CTunePlayer::Instance(); }
    TempDir m_Dir;
};

TEST_F(TunePlayerTest, NoAudioOutputIsOneBoxOverTheWindowThatPlayed)
{
    WriteFile(m_Dir / "tune.mid", HeldNote(96));
    Player().SetSynthOverrides({{"audio.driver", "alsa"}, {"audio.alsa.device", "hw:CARD=NoSuchCardHere"}});
    QWidget mainWindow;
    QWidget dialog;
    BoxRecorder boxes;
    QSignalSpy changes(&Player(), &CTunePlayer::PlayingChanged);
    Player().Play(&dialog, QString::fromStdString(m_Dir / "tune.mid"), 0);
    EXPECT_TRUE(Player().IsPlaying()); // starting: the window does not wait
    EXPECT_EQ(Player().Owner(), &dialog);
    ASSERT_TRUE(RunUntil([&] { return !boxes.boxes.empty(); }));
    // Nothing more comes once the failure is in.
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].parent, &dialog);
    EXPECT_EQ(boxes.boxes[0].caption, "Play");
    EXPECT_NE(boxes.boxes[0].text.find(m_Dir / "tune.mid"), std::string::npos) << boxes.boxes[0].text;
    EXPECT_NE(boxes.boxes[0].text.find("no audio output"), std::string::npos) << boxes.boxes[0].text;
    EXPECT_FALSE(Player().IsPlaying());
    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(changes[0][0].toBool(), true);
    EXPECT_EQ(changes[1][0].toBool(), false);
}

TEST_F(TunePlayerTest, AWindowStopsOnlyItsOwnTuneAndAStoppedTuneGivesNoBox)
{
    WriteFile(m_Dir / "long.mid", HeldNote(96 * 600));
    Player().SetSynthOverrides({{"audio.driver", "file"}, {"audio.file.name", m_Dir / "out.raw"}});
    QWidget mainWindow;
    QWidget dialog;
    BoxRecorder boxes;
    Player().Play(&mainWindow, QString::fromStdString(m_Dir / "long.mid"), 0);
    Player().StopFor(&dialog); // the dialog closes: not its tune
    EXPECT_TRUE(Player().IsPlaying());
    EXPECT_EQ(Player().Owner(), &mainWindow);

    // The dialog plays a tune of its own: the main window's stops, and when the
    // dialog closes its tune stops too.
    Player().Play(&dialog, QString::fromStdString(m_Dir / "long.mid"), 96);
    EXPECT_EQ(Player().Owner(), &dialog);
    Player().StopFor(&mainWindow);
    EXPECT_TRUE(Player().IsPlaying());
    Player().StopFor(&dialog);
    EXPECT_FALSE(Player().IsPlaying());

    // A tune that fails after it was stopped is not reported: the user no
    // longer waits for it.
    Player().Play(&dialog, QString::fromStdString(m_Dir / "gone.mid"), 0);
    Player().Stop();
    Player().Play(&dialog, QString::fromStdString(m_Dir / "long.mid"), 0);
    QSignalSpy changes(&Player(), &CTunePlayer::PlayingChanged);
    Player().Stop();
    ASSERT_EQ(changes.size(), 1);
    EXPECT_FALSE(changes[0][0].toBool());
    // The worker has handled everything once a later failure comes through.
    Player().SetSynthOverrides({{"audio.driver", "alsa"}, {"audio.alsa.device", "hw:CARD=NoSuchCardHere"}});
    Player().Play(&mainWindow, QString::fromStdString(m_Dir / "long.mid"), 0);
    ASSERT_TRUE(RunUntil([&] { return !boxes.boxes.empty(); }));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].parent, &mainWindow);
}

TEST_F(TunePlayerTest, NowPlayingNamesTheTuneCountsItsTimeAndSaysHowItEnded)
{
    // Two seconds of silence, then two of a held note (192 ticks a second).
    WriteFile(m_Dir / "tune.mid", BuildFile({{NoteOn(384, 60, 100), NoteOff(384, 60)}}));
    Player().SetSynthOverrides({{"audio.driver", "file"}, {"audio.file.name", m_Dir / "out.raw"}});
    QWidget window;
    const QString strTune = QString::fromStdString(m_Dir / "tune.mid");
    EXPECT_EQ(Player().NowPlayingText(), "");

    // From tick 192 (1 s in); the clock starts once the sound does.
    Player().Play(&window, strTune, 192, "Kesh Jig", 7);
    EXPECT_EQ(Player().PlayingTuneID(), 7);
    EXPECT_TRUE(Player().NowPlayingText() == "Starting: Kesh Jig" ||
                Player().NowPlayingText().startsWith("Playing: Kesh Jig  0:01 / 0:04"))
        << Player().NowPlayingText().toStdString();
    ASSERT_TRUE(RunUntil([&] { return Player().NowPlayingText() == "Playing: Kesh Jig  0:02 / 0:04"; }))
        << Player().NowPlayingText().toStdString();
    Player().Stop();
    EXPECT_EQ(Player().NowPlayingText(), "Stopped: Kesh Jig");
    EXPECT_EQ(Player().PlayingTuneID(), 0);

    // Played to its end, from its last second; without a title the file's name.
    QSignalSpy changes(&Player(), &CTunePlayer::NowPlayingChanged);
    Player().Play(&window, strTune, 576);
    ASSERT_TRUE(RunUntil([&] { return !Player().IsPlaying(); }));
    EXPECT_EQ(Player().NowPlayingText(), "Ended: tune.mid");
    EXPECT_GE(changes.size(), 3); // starting, playing, ended

    // A tune that cannot play leaves no line: its box says why.
    BoxRecorder boxes;
    Player().Play(&window, QString::fromStdString(m_Dir / "gone.mid"), 0, "Gone");
    ASSERT_TRUE(RunUntil([&] { return !boxes.boxes.empty(); }));
    EXPECT_EQ(Player().NowPlayingText(), "");
}

TEST(TunePlayerTime, MinutesAndSecondsWithHoursFromAnHourOn)
{
    const std::pair<double, const char*> cases[] = {
        {0.0, "0:00"}, {59.99, "0:59"}, {65.2, "1:05"}, {3599.5, "59:59"}, {3723.0, "1:02:03"}, {-1.0, "0:00"}};
    for (const auto& [dSeconds, szText] : cases)
        EXPECT_EQ(CTunePlayer::FormatTime(dSeconds), szText) << dSeconds;
}

TEST_F(TunePlayerTest, TheSoundFontSettingFallsBackToTheDefault)
{
    EXPECT_EQ(CTunePlayer::SoundFont().toStdString(), DefaultSoundFont());
    CTunePlayer::SetSoundFont("/somewhere/big.sf2");
    EXPECT_EQ(CTunePlayer::SoundFont(), "/somewhere/big.sf2");
    EXPECT_EQ(QSettings(CTunePlayer::kRegistryKey, CTunePlayer::kAppName).value("Playback/SoundFont").toString(),
              "/somewhere/big.sf2");
}

} // namespace
