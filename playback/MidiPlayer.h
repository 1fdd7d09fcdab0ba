// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Plays one MIDI file at a time through FluidSynth's usual audio output for
// the desktop (its default driver: PipeWire, PulseAudio or ALSA).
//
// Play and Stop only leave a request and return at once; a worker thread owned
// by the player does the slow parts: reading the file, loading the SoundFont,
// opening and closing the audio output. Starting a tune stops the one playing.
// What happens is told through the event handler, called ON THE WORKER THREAD
// (a window hands it over to its own thread): started, ended (played to its
// end, stopped, or replaced by the next tune) or failed with the error. Only
// the latest request counts: a Play followed by another Play or a Stop before
// the worker got to it is dropped without an event.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "SynthSettings.h"

class CMidiPlayer {
public:
    struct Event {
        enum class Kind { started, ended, failed };
        Kind kind;
        std::uint64_t nPlayID; // what Play returned
        std::string strPath;
        // For failed: a CPlaybackError for the five kinds of fault (see
        // PlaybackError.h); any other std::exception for the unexpected.
        std::exception_ptr pError;
        // For started: where the tune starts and how long it lasts, in
        // seconds from the file's start.
        double dStartSeconds = 0.0;
        double dTotalSeconds = 0.0;
    };
    using EventHandler = std::function<void(const Event&)>;

    explicit CMidiPlayer(EventHandler handler);
    // Stops what plays and waits for the worker to close the audio output.
    ~CMidiPlayer();
    CMidiPlayer(const CMidiPlayer&) = delete;
    CMidiPlayer& operator=(const CMidiPlayer&) = delete;

    // Plays strPath with strSoundFont from nStartTick (the file's own ticks,
    // 0 = the start). overrides are FluidSynth settings for this tune (tests
    // name an audio driver here, e.g. one that cannot open). Returns the
    // identifier its events carry; returns at once.
    std::uint64_t Play(const std::string& strPath, std::uint64_t nStartTick, const std::string& strSoundFont,
                       const SynthSettings& overrides = {});
    // Stops what plays (or is about to); returns at once.
    void Stop();
    // Whether a tune is sounding: from its started event to its ended event.
    bool IsPlaying() const { return m_bPlaying; }

private:
    struct Request {
        bool bPlay = false;
        std::uint64_t nPlayID = 0;
        std::string strPath;
        std::uint64_t nStartTick = 0;
        std::string strSoundFont;
        SynthSettings overrides;
    };
    void Run();
    void Post(Request request);
    void Notify(Event event);

    EventHandler m_Handler;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::optional<Request> m_Pending; // guarded by m_Mutex
    bool m_bQuit = false;             // guarded by m_Mutex
    std::uint64_t m_nLastID = 0;      // guarded by m_Mutex
    std::atomic<bool> m_bPlaying{false};
    std::thread m_Worker; // last: starts once everything above is ready
};
