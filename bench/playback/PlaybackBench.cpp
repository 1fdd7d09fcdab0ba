// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of playback: the caller's wait in Play (the window's thread), the time
// from Play to the first sound (reading the file, loading the SoundFont and
// opening the output on the worker) and rendering speed. FluidSynth's file
// audio driver stands in for a sound card (it plays in real time into a file).

#include "MidiPlayer.h"
#include "MidiRenderer.h"
#include "MidiWriter.h"
#include "SoundFont.h"

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

const miditest::TempDir& Dir()
{
    static const miditest::TempDir dir;
    return dir;
}

// A minute of music: eight tracks on eight channels, each a run of 240
// eighth notes (48 ticks at 192 ticks a second), written once.
const std::string& Song()
{
    static const std::string strPath = [] {
        std::vector<std::vector<miditest::Event>> tracks;
        for (int nChannel = 0; nChannel < 8; ++nChannel) {
            std::vector<miditest::Event> track;
            for (int i = 0; i < 240; ++i) {
                const int nKey = 48 + nChannel * 3 + (i * 7) % 24;
                track.push_back(miditest::NoteOn(0, nKey, 90, nChannel));
                track.push_back(miditest::NoteOff(48, nKey, 0, nChannel));
            }
            tracks.push_back(std::move(track));
        }
        const std::string strFile = Dir() / "song.mid";
        miditest::WriteFile(strFile, miditest::BuildFile(tracks));
        return strFile;
    }();
    return strPath;
}

SynthSettings FileOutput()
{
    return {{"audio.driver", "file"}, {"audio.file.name", Dir() / "out.raw"}};
}

void BM_PlayReturns(benchmark::State& state)
{
    CMidiPlayer player(nullptr);
    const std::string strSoundFont = DefaultSoundFont();
    for (auto _ : state)
        benchmark::DoNotOptimize(player.Play(Song(), 0, strSoundFont, FileOutput()));
    player.Stop();
}
BENCHMARK(BM_PlayReturns);

void BM_PlayToFirstSound(benchmark::State& state)
{
    std::mutex mutex;
    std::condition_variable changed;
    std::uint64_t nStarted = 0;
    CMidiPlayer player([&](const CMidiPlayer::Event& event) {
        if (event.kind != CMidiPlayer::Event::Kind::started)
            return;
        std::lock_guard lock(mutex);
        nStarted = event.nPlayID;
        changed.notify_all();
    });
    const std::string strSoundFont = DefaultSoundFont();
    for (auto _ : state) {
        const std::uint64_t nID = player.Play(Song(), 0, strSoundFont, FileOutput());
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return nStarted == nID; });
    }
    player.Stop();
}
BENCHMARK(BM_PlayToFirstSound)->Unit(benchmark::kMillisecond);

void BM_Render(benchmark::State& state)
{
    double dSeconds = 0;
    for (auto _ : state) {
        const CRenderResult result = RenderMidiFile(Song(), 0, DefaultSoundFont(), Dir() / "render.raw");
        dSeconds += static_cast<double>(result.nFrames) / 44100.0;
    }
    state.counters["audio_s_per_s"] = benchmark::Counter(dSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Render)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
