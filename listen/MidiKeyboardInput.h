// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A MIDI keyboard plugged in: the note-on messages of one MIDI input port,
// through RtMidi from the ALSA sequencer or a JACK server, reported as key
// numbers. No Qt here.
//
// Looking for ports never starts a sound server and never fails: a machine
// without a sequencer or a running JACK server simply has no ports.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "SpscRing.h"

class RtMidiIn;

// The key (0 to 127) of a note-on message with a velocity above 0, on any
// channel; -1 for every other message (a note-on of velocity 0 is a note-off).
inline int NoteOnKey(std::span<const unsigned char> message)
{
    if (message.size() < 3 || (message[0] & 0xF0) != 0x90 || message[1] > 127 || message[2] == 0 || message[2] > 127)
        return -1;
    return message[1];
}

struct CMidiInputPort {
    std::string strName; // as the system names it, e.g. "USB Keyboard:USB Keyboard MIDI 1 20:0"
    int nApi = 0;        // the RtMidi API that reaches it (ALSA or JACK)
    unsigned nIndex = 0; // its number among that API's input ports
    // "USB Keyboard:USB Keyboard MIDI 1 (ALSA)" for people.
    std::string Label() const;
};

// Every MIDI input port of the ALSA sequencer and of a running JACK server.
std::vector<CMidiInputPort> ListMidiInputs();

// The port to open without asking: the first one that is no "Through" port
// (the sequencer's loop-back) and not this program's own; none when there is
// no such port.
std::optional<CMidiInputPort> DefaultMidiInput(const std::vector<CMidiInputPort>& ports);

// The keys pressed come on the MIDI library's thread (with JACK, the sound
// server's real-time thread): there they only go into a ring made in advance,
// without a lock or an allocation, and wait for TakeKeys on the thread that
// uses them (the window's, which asks every few milliseconds). Keys pressed
// while the ring is full are dropped and counted.
class CMidiKeyboardInput {
public:
    // Keys that wait for TakeKeys: seconds of playing, at the fastest.
    static constexpr std::size_t kKeysWaiting = 256;

    // Opens the port; throws std::runtime_error saying why it cannot.
    explicit CMidiKeyboardInput(const CMidiInputPort& port, std::size_t nKeysWaiting = kKeysWaiting);
    ~CMidiKeyboardInput();
    CMidiKeyboardInput(const CMidiKeyboardInput&) = delete;
    CMidiKeyboardInput& operator=(const CMidiKeyboardInput&) = delete;

    const CMidiInputPort& Port() const { return m_port; }

    // Hands each key pressed since the last call to onKey, in the order
    // pressed; from one thread only. Returns how many.
    std::size_t TakeKeys(const std::function<void(int nKey)>& onKey);
    // How many keys were dropped because too many waited.
    std::size_t DroppedKeys() const { return m_keys.Dropped(); }

private:
    static void OnMessage(double dTime, std::vector<unsigned char>* pMessage, void* pSelf);

    CMidiInputPort m_port;
    CSpscRing<unsigned char> m_keys;
    std::string m_strError; // what the MIDI library last reported against the port
    std::unique_ptr<RtMidiIn> m_pIn;
};
