// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "MidiPlayer.h"

#include <chrono>
#include <memory>
#include <utility>

#include "TuneSession.h"

namespace {
// How often the worker looks whether the tune has played to its end.
constexpr std::chrono::milliseconds kEndPoll{100};
} // namespace

// The worker alone opens, polls and closes tunes; other threads only replace m_Pending or set
// m_bQuit under m_Mutex and then wake it.
CMidiPlayer::CMidiPlayer(EventHandler handler) : m_Handler(std::move(handler)), m_Worker([this] { Run(); }) {}

CMidiPlayer::~CMidiPlayer()
{
    {
        // Set under the mutex, so the worker cannot miss it between testing its condition and
        // going to sleep.
        std::lock_guard lock(m_Mutex);
        m_bQuit = true;
    }
    m_Wake.notify_one();
    // The worker may still send an ended event before it exits, so whatever the handler uses must
    // outlive this call. The player must not be destroyed from inside the handler, as the thread
    // would then join itself.
    m_Worker.join();
}

std::uint64_t CMidiPlayer::Play(const std::string& strPath, std::uint64_t nStartTick,
                                const std::string& strSoundFont, const SynthSettings& overrides)
{
    Request request{true, 0, strPath, nStartTick, strSoundFont, overrides};
    std::uint64_t nPlayID = 0;
    {
        std::lock_guard lock(m_Mutex);
        // Numbered under the same lock that stores the request, so a higher identifier is always
        // the later request. The first one is 1.
        nPlayID = request.nPlayID = ++m_nLastID;
        m_Pending = std::move(request);
    }
    m_Wake.notify_one();
    return nPlayID;
}

void CMidiPlayer::Stop()
{
    // A default Request has bPlay false; it also overwrites a Play still waiting.
    Post(Request{});
}

void CMidiPlayer::Post(Request request)
{
    {
        std::lock_guard lock(m_Mutex);
        m_Pending = std::move(request);
    }
    m_Wake.notify_one();
}

void CMidiPlayer::Notify(Event event)
{
    if (m_Handler)
        m_Handler(event);
}

void CMidiPlayer::Run()
{
    std::unique_ptr<CTuneSession> pSession;
    std::uint64_t nCurrentID = 0;
    // Closes the audio output and the tune (this may take a moment: the
    // audio thread is joined) and says so.
    const auto finish = [&] {
        if (!pSession)
            return;
        // Copied first because the session that holds the path is gone by the time the event is
        // sent.
        const std::string strPath = pSession->Path();
        pSession.reset();
        m_bPlaying = false;
        Notify(Event{Event::Kind::ended, nCurrentID, strPath, nullptr});
    };
    for (;;) {
        std::optional<Request> request;
        bool bQuit = false;
        {
            std::unique_lock lock(m_Mutex);
            const auto ready = [&] { return m_Pending.has_value() || m_bQuit; };
            // With a tune open the wait ends after kEndPoll at the latest, so that IsDone is
            // looked at; with none the worker sleeps until notified.
            if (pSession)
                m_Wake.wait_for(lock, kEndPoll, ready);
            else
                m_Wake.wait(lock, ready);
            bQuit = m_bQuit;
            // Moving from an optional would leave it engaged, and the same request would be taken
            // again; the exchange empties it.
            request = std::exchange(m_Pending, std::nullopt);
        }
        // Quitting comes before a waiting request, which is dropped.
        if (bQuit) {
            finish();
            return;
        }
        if (request) {
            // The old tune is closed first, so its ended event precedes the next started or failed
            // one.
            finish();
            if (!request->bPlay)
                continue;
            try {
                // Held apart until the audio is open: if either step throws, pSession stays empty
                // and the worker goes back to sleeping.
                auto pNew = std::make_unique<CTuneSession>(request->strPath, request->nStartTick,
                                                           request->strSoundFont, request->overrides);
                pNew->OpenAudio();
                pSession = std::move(pNew);
                nCurrentID = request->nPlayID;
                m_bPlaying = true;
                Notify(Event{Event::Kind::started, nCurrentID, request->strPath, nullptr, pSession->StartSeconds(),
                             pSession->TotalSeconds()});
            } catch (...) {
                Notify(Event{Event::Kind::failed, request->nPlayID, request->strPath, std::current_exception()});
            }
        } else if (pSession && pSession->IsDone()) {
            // FluidSynth's player reports the end once the last notes have
            // had a few seconds to die away.
            finish();
        }
    }
}
