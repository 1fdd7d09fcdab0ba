// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "MidiPlayer.h"
#include "MidiRenderer.h"
#include "MidiTiming.h"
#include "MidiWriter.h"
#include "RawAudio.h"
#include "PlaybackError.h"
#include "SoundFont.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <thread>
#include <vector>
#include <sys/stat.h>

using namespace miditest;

namespace {

constexpr int kRate = kRawRate;
// Division 96 at the default 120 beats a minute: 192 ticks a second.
constexpr std::uint16_t kDivision = 96;

Event Tempo(std::uint32_t delta, std::uint32_t microseconds)
{
    const char data[3] = {static_cast<char>(microseconds >> 16), static_cast<char>(microseconds >> 8),
                          static_cast<char>(microseconds)};
    return Meta(delta, 0x51, std::string_view(data, 3));
}

// Silence for nSilence ticks, then one loud note held for nHeld ticks.
Bytes SilenceThenNote(std::uint32_t nSilence, std::uint32_t nHeld, std::vector<Event> lead = {},
                      std::uint16_t nDivision = kDivision)
{
    std::vector<Event> track = std::move(lead);
    track.push_back(NoteOn(nSilence, 60, 127));
    track.push_back(NoteOff(nHeld, 60));
    track.push_back(EndOfTrack());
    return Concat({Header(0, 1, nDivision), Chunk("MTrk", TrackData(track))});
}

struct StartCase {
    const char* name;
    std::vector<Event> lead; // events before the note (tempo)
    std::uint64_t nStartTick;
    double dExpected; // seconds into the rendering where the note sounds
    std::uint16_t nDivision = kDivision;
    std::uint32_t nSilence = 384; // ticks before the note
};

// SMPTE divisions: 25 frames of 40 ticks (1000 ticks a second) and 29.97
// frames of 100 ticks (2997 ticks a second).
constexpr std::uint16_t kSmpte25 = 0xE728;
constexpr std::uint16_t kSmpte2997 = 0xE364;

void PrintTo(const StartCase& c, std::ostream* pOut)
{
    *pOut << c.name;
}

class RenderStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(RenderStart, SoundStartsWhereTheNoteIsAfterTheStartTick)
{
    const StartCase& c = GetParam();
    TempDir dir;
    WriteFile(dir / "tune.mid", SilenceThenNote(c.nSilence, 96, c.lead, c.nDivision));
    const CRenderResult result =
        RenderMidiFile(dir / "tune.mid", c.nStartTick, DefaultSoundFont(), dir / "out.raw");
    EXPECT_FALSE(result.bStopped);
    const std::vector<std::int16_t> samples = ReadRawSamples(dir / "out.raw");
    EXPECT_EQ(samples.size(), result.nFrames * 2);
    EXPECT_NEAR(FirstSound(samples), c.dExpected, 0.03) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Playback, RenderStart,
    ::testing::Values(
        // 384 ticks of silence are 2 s at 192 ticks a second.
        StartCase{"from the start", {}, 0, 2.0},
        StartCase{"from a later tick", {}, 288, 0.5},
        // At 60 beats a minute (96 ticks a second) the silence lasts 4 s; the
        // tempo set before the start tick still holds after the seek.
        StartCase{"slower tempo, from the start", {Tempo(0, 1000000)}, 0, 4.0},
        StartCase{"slower tempo, from a later tick", {Tempo(0, 1000000)}, 192, 2.0},
        // SMPTE time: ticks are fixed fractions of a second, set-tempo events
        // change nothing; from a hit, one second before its note.
        StartCase{"SMPTE 25, from the start", {Tempo(0, 250000)}, 0, 3.0, kSmpte25, 3000},
        StartCase{"SMPTE 25, from a hit", {Tempo(0, 250000)}, 2000, 1.0, kSmpte25, 3000},
        // A minute of 29.97 frames: at 30 the note would come 60 ms early.
        StartCase{"SMPTE 29.97, from the start", {}, 0, 60.0, kSmpte2997, 2997 * 60},
        StartCase{"SMPTE 29.97, from a hit", {Tempo(0, 250000)}, 2997 * 59, 1.0, kSmpte2997, 2997 * 60}),
    [](const auto& info) {
        std::string strName = info.param.name;
        for (char& ch : strName)
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return strName;
    });

// A tune whose path is longer than the system's limit is opened folder by
// folder, as the melody search reads it, and plays.
TEST(Render, ATuneDeeperThanThePathLimitPlays)
{
    TempDir dir;
    const std::string strPath = WriteDeepFile(dir.path(), "tune.mid", SilenceThenNote(192, 96));
    const CRenderResult result = RenderMidiFile(strPath, 0, DefaultSoundFont(), dir / "out.raw");
    EXPECT_FALSE(result.bStopped);
    EXPECT_NEAR(FirstSound(ReadRawSamples(dir / "out.raw")), 1.0, 0.03);
}

struct TimingCase {
    const char* name;
    Bytes file;
    std::uint64_t nTick;
    double dSeconds; // of nTick
    double dTotal;   // of the whole tune
};

void PrintTo(const TimingCase& c, std::ostream* pOut)
{
    *pOut << c.name;
}

class Timing : public ::testing::TestWithParam<TimingCase> {};

TEST_P(Timing, TicksBecomeSecondsThroughTheTempoOfEveryTrack)
{
    const TimingCase& c = GetParam();
    const CMidiTiming timing = ReadMidiTiming(std::span(reinterpret_cast<const unsigned char*>(c.file.data()),
                                                        c.file.size()));
    EXPECT_NEAR(timing.Seconds(c.nTick), c.dSeconds, 1e-9);
    EXPECT_NEAR(timing.TotalSeconds(), c.dTotal, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Playback, Timing,
    ::testing::Values(
        // 96 ticks at 120, then 192 at 60 set in the second track: the
        // note-off at 288 is 0.5 + 2 s in; the later End of Track at 384 ends it.
        TimingCase{"tempo set in another track",
                   BuildFile({{NoteOn(0, 60), NoteOff(288, 60)}, {Tempo(96, 1000000), EndOfTrack(288)}}), 288,
                   2.5, 3.5},
        // Running status, a system exclusive message (F0, length, data) and a
        // text event are stepped over; the tempo after them counts.
        TimingCase{"running status and system exclusive",
                   BuildFile({{NoteOn(0, 60), Raw(96, {62, 64}), Raw(0, {0xF0, 3, 1, 2, 0xF7}), Meta(0, 0x01, "text"),
                               Tempo(0, 250000), NoteOff(192, 60)}}),
                   288, 0.5 + 0.5, 1.0},
        // A track whose length says more than the file holds: what is there counts.
        TimingCase{"track cut short",
                   Concat({Header(0, 1), ChunkWithLength("MTrk", 1000, TrackData({NoteOn(0, 60), NoteOff(192, 60)}))}),
                   192, 1.0, 1.0},
        TimingCase{"SMPTE 29.97 ignores tempo",
                   Concat({Header(0, 1, kSmpte2997), Chunk("MTrk", TrackData({Tempo(0, 250000), NoteOn(0, 60),
                                                                              NoteOff(5994, 60), EndOfTrack()}))}),
                   2997, 1.0, 2.0},
        TimingCase{"no header", Bytes{'R', 'I', 'F', 'F'}, 100, 0.0, 0.0}),
    [](const auto& info) {
        std::string strName = info.param.name;
        for (char& ch : strName)
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return strName;
    });

TEST(Render, AStopFromAnotherThreadEndsTheRenderingEarly)
{
    TempDir dir;
    // Ten minutes of a held note: far longer than the test waits.
    WriteFile(dir / "long.mid", SilenceThenNote(0, 192 * 600));
    const std::string strOut = dir / "out.raw";
    std::stop_source stop;
    std::optional<CRenderResult> result;
    std::thread render([&] { result = RenderMidiFile(dir / "long.mid", 0, DefaultSoundFont(), strOut, stop.get_token()); });
    // Stop once a second of audio has been written.
    std::error_code ec;
    while (std::filesystem::file_size(strOut, ec) < kRate * 4 && !result)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    stop.request_stop();
    render.join();
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->bStopped);
    EXPECT_LT(result->nFrames, 600u * kRate / 2);
}

// Collects the player's events, which arrive on its worker thread.
class EventLog {
public:
    CMidiPlayer::EventHandler Handler()
    {
        return [this](const CMidiPlayer::Event& event) {
            std::lock_guard lock(m_Mutex);
            m_Events.push_back(event);
            m_Changed.notify_all();
        };
    }
    // Waits until nCount events have come (a guard of a minute against a hang).
    std::vector<CMidiPlayer::Event> WaitFor(std::size_t nCount)
    {
        std::unique_lock lock(m_Mutex);
        m_Changed.wait_for(lock, std::chrono::minutes(1), [&] { return m_Events.size() >= nCount; });
        return m_Events;
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::vector<CMidiPlayer::Event> m_Events;
};

struct FaultCase {
    const char* name;
    PlaybackFault fault;
    const char* midiFile;  // in the test folder
    const char* soundFont; // in the test folder; nullptr: the default one
    SynthSettings overrides;
    const char* named;     // the file the message names
};

void PrintTo(const FaultCase& c, std::ostream* pOut)
{
    *pOut << c.name;
}

class PlayFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(PlayFault, FailsWithItsKindAndAMessageNamingTheFile)
{
    const FaultCase& c = GetParam();
    TempDir dir;
    WriteFile(dir / "tune.mid", SilenceThenNote(0, 96));
    WriteFile(dir / "text.mid", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!', '!', '!'});
    WriteFile(dir / "broken.sf2", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 4, 's', 'f', 'b', 'k'});
    std::filesystem::create_directory(dir / "folder.mid");
    ASSERT_EQ(::mkfifo((dir / "pipe.mid").c_str(), 0600), 0);
    WriteFile(dir / "noticks.mid", SilenceThenNote(0, 96, {}, 0xE700)); // 25 frames of no ticks
    const std::string strSoundFont = c.soundFont ? dir / c.soundFont : DefaultSoundFont();

    EventLog log;
    CMidiPlayer player(log.Handler());
    const std::uint64_t nID = player.Play(dir / c.midiFile, 0, strSoundFont, c.overrides);
    const auto events = log.WaitFor(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, CMidiPlayer::Event::Kind::failed);
    EXPECT_EQ(events[0].nPlayID, nID);
    EXPECT_FALSE(player.IsPlaying());
    try {
        std::rethrow_exception(events[0].pError);
    } catch (const CPlaybackError& e) {
        EXPECT_EQ(e.Fault(), c.fault);
        const std::string strNamed = dir / c.named;
        EXPECT_EQ(e.File(), strNamed);
        EXPECT_NE(std::string(e.what()).find(strNamed), std::string::npos) << e.what();
        // The tune is named too when the SoundFont is at fault.
        EXPECT_NE(std::string(e.what()).find(dir / c.midiFile), std::string::npos) << e.what();
        if (std::string(c.midiFile) == "folder.mid" || std::string(c.midiFile) == "pipe.mid") {
            EXPECT_NE(std::string(e.what()).find("not a regular file"), std::string::npos) << e.what();
        }
    }
    // Nothing else comes: no started or ended event for a tune that failed.
    player.Stop();
    EXPECT_EQ(log.WaitFor(1).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Playback, PlayFault,
    ::testing::Values(
        // An ALSA device that no machine has: the audio output cannot open,
        // with or without a sound card.
        FaultCase{"no audio output", PlaybackFault::noAudioOutput, "tune.mid", nullptr,
                  {{"audio.driver", "alsa"}, {"audio.alsa.device", "hw:CARD=NoSuchCardHere"}}, "tune.mid"},
        FaultCase{"SoundFont missing", PlaybackFault::soundFontMissing, "tune.mid", "none.sf2", {}, "none.sf2"},
        FaultCase{"SoundFont broken", PlaybackFault::soundFontBroken, "tune.mid", "broken.sf2", {}, "broken.sf2"},
        FaultCase{"MIDI file vanished", PlaybackFault::midiFileMissing, "gone.mid", nullptr, {}, "gone.mid"},
        FaultCase{"not a MIDI file", PlaybackFault::notMidiFile, "text.mid", nullptr, {}, "text.mid"},
        // Not waited on, and said to be no regular file.
        FaultCase{"a folder", PlaybackFault::notMidiFile, "folder.mid", nullptr, {}, "folder.mid"},
        FaultCase{"a pipe", PlaybackFault::notMidiFile, "pipe.mid", nullptr, {}, "pipe.mid"},
        FaultCase{"SMPTE time without ticks", PlaybackFault::notMidiFile, "noticks.mid", nullptr, {}, "noticks.mid"}),
    [](const auto& info) {
        std::string strName = info.param.name;
        for (char& ch : strName)
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return strName;
    });

TEST(SoundFontCheck, TellsAMissingFromABrokenSoundFontAndPassesTheDefault)
{
    TempDir dir;
    WriteFile(dir / "broken.sf2", Bytes{'n', 'o', 't', ' ', 'a', ' ', 's', 'f', '2'});
    EXPECT_NO_THROW(CheckSoundFont(DefaultSoundFont()));
    const auto fault = [](const std::string& strPath) {
        try {
            CheckSoundFont(strPath);
        } catch (const CPlaybackError& e) {
            // Said of the SoundFont alone, with no tune to name.
            EXPECT_EQ(std::string(e.what()).rfind("The SoundFont " + strPath + " ", 0), 0u) << e.what();
            return std::optional(e.Fault());
        }
        return std::optional<PlaybackFault>();
    };
    EXPECT_EQ(fault(dir / "none.sf2"), PlaybackFault::soundFontMissing);
    EXPECT_EQ(fault(dir / "broken.sf2"), PlaybackFault::soundFontBroken);
}

// The worker's order of events, through FluidSynth's file audio driver, which
// plays in real time like a sound card but writes a file.
TEST(Player, AnotherTuneStopsTheFirstAndStopEndsIt)
{
    TempDir dir;
    WriteFile(dir / "long.mid", SilenceThenNote(0, 192 * 600));
    const SynthSettings toFile{{"audio.driver", "file"}, {"audio.file.name", dir / "out.raw"}};
    EventLog log;
    CMidiPlayer player(log.Handler());
    const std::uint64_t nFirst = player.Play(dir / "long.mid", 0, DefaultSoundFont(), toFile);
    ASSERT_EQ(log.WaitFor(1).size(), 1u);
    EXPECT_TRUE(player.IsPlaying());
    const std::uint64_t nSecond = player.Play(dir / "long.mid", 192, DefaultSoundFont(), toFile);
    log.WaitFor(3);
    player.Stop();
    const auto events = log.WaitFor(4);
    using Kind = CMidiPlayer::Event::Kind;
    ASSERT_EQ(events.size(), 4u);
    EXPECT_TRUE(events[0].kind == Kind::started && events[0].nPlayID == nFirst);
    // 600 beats at 120 a minute; the second tune starts 1 s in.
    EXPECT_DOUBLE_EQ(events[0].dStartSeconds, 0.0);
    EXPECT_DOUBLE_EQ(events[0].dTotalSeconds, 600.0);
    EXPECT_DOUBLE_EQ(events[2].dStartSeconds, 1.0);
    EXPECT_TRUE(events[1].kind == Kind::ended && events[1].nPlayID == nFirst);
    EXPECT_TRUE(events[2].kind == Kind::started && events[2].nPlayID == nSecond);
    EXPECT_TRUE(events[3].kind == Kind::ended && events[3].nPlayID == nSecond);
    EXPECT_FALSE(player.IsPlaying());
}

TEST(Player, ATuneThatPlaysToItsEndSaysSo)
{
    TempDir dir;
    WriteFile(dir / "short.mid", SilenceThenNote(0, 48));
    EventLog log;
    CMidiPlayer player(log.Handler());
    player.Play(dir / "short.mid", 0, DefaultSoundFont(), {{"audio.driver", "file"}, {"audio.file.name", dir / "o.raw"}});
    const auto events = log.WaitFor(2);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].kind, CMidiPlayer::Event::Kind::ended);
    EXPECT_FALSE(player.IsPlaying());
}

} // namespace
