// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "MidiKeyboardInput.h"

#include <cstdlib>
#include <iostream>
#include <stdexcept>

#include <unistd.h>

#include <jack/jack.h>
#include <rtmidi/RtMidi.h>

namespace {

// The name this program's own ports and clients carry.
constexpr const char* kClientName = "MIDI Search Keyboard";

// Makes an input of one API that reports its problems instead of printing
// them: warnings (no JACK server, say) are dropped, errors kept in strError.
// Null when the API cannot be reached at all (no sequencer device).
std::unique_ptr<RtMidiIn> MakeInput(RtMidi::Api api, std::string& strError)
{
    // A missing JACK server is never started on our behalf, and is no news:
    // JACK and the MIDI library would each say so on stderr at every look.
    static const bool bQuietJack = [] {
        ::setenv("JACK_NO_START_SERVER", "1", 0);
        jack_set_error_function([](const char*) {});
        jack_set_info_function([](const char*) {});
        return true;
    }();
    (void)bQuietJack;
    std::unique_ptr<RtMidiIn> pIn;
    try {
        struct QuietStderr {
            std::streambuf* pOld = std::cerr.rdbuf(nullptr);
            ~QuietStderr() { std::cerr.rdbuf(pOld); }
        } quiet;
        pIn = std::make_unique<RtMidiIn>(api, kClientName);
    } catch (const RtMidiError& e) {
        strError = e.getMessage();
        return nullptr;
    }
    pIn->setErrorCallback(
        [](RtMidiError::Type type, const std::string& strText, void* pError) {
            if (type != RtMidiError::WARNING && type != RtMidiError::DEBUG_WARNING)
                *static_cast<std::string*>(pError) = strText;
        },
        &strError);
    return pIn;
}

std::vector<RtMidi::Api> InputApis()
{
    std::vector<RtMidi::Api> compiled;
    RtMidi::getCompiledApi(compiled);
    std::vector<RtMidi::Api> apis;
    for (const RtMidi::Api api : {RtMidi::LINUX_ALSA, RtMidi::UNIX_JACK}) {
        // Without the sequencer's device (a container, a machine without
        // sound) ALSA has no ports, and would only say so on stderr.
        if (api == RtMidi::LINUX_ALSA && ::access("/dev/snd/seq", R_OK | W_OK) != 0)
            continue;
        for (const RtMidi::Api have : compiled)
            if (have == api)
                apis.push_back(api);
    }
    return apis;
}

} // namespace

std::string CMidiInputPort::Label() const
{
    return strName + " (" + RtMidi::getApiDisplayName(static_cast<RtMidi::Api>(nApi)) + ")";
}

std::vector<CMidiInputPort> ListMidiInputs()
{
    std::vector<CMidiInputPort> ports;
    for (const RtMidi::Api api : InputApis()) {
        std::string strError;
        const std::unique_ptr<RtMidiIn> pIn = MakeInput(api, strError);
        if (!pIn)
            continue;
        const unsigned nPorts = pIn->getPortCount();
        for (unsigned i = 0; i < nPorts && strError.empty(); ++i) {
            std::string strName = pIn->getPortName(i);
            if (strError.empty() && !strName.empty())
                ports.push_back({std::move(strName), static_cast<int>(api), i});
        }
    }
    return ports;
}

std::optional<CMidiInputPort> DefaultMidiInput(const std::vector<CMidiInputPort>& ports)
{
    for (const CMidiInputPort& port : ports) {
        if (port.strName.find("Through") == std::string::npos && port.strName.find(kClientName) == std::string::npos)
            return port;
    }
    return std::nullopt;
}

CMidiKeyboardInput::CMidiKeyboardInput(const CMidiInputPort& port, std::size_t nKeysWaiting)
    : m_port(port), m_keys(nKeysWaiting)
{
    std::string& strError = m_strError;
    m_pIn = MakeInput(static_cast<RtMidi::Api>(port.nApi), strError);
    if (!m_pIn)
        throw std::runtime_error(port.Label() + " cannot be reached: " + strError);
    // The port's number may have changed since it was listed: look it up by name.
    unsigned nIndex = port.nIndex;
    const unsigned nPorts = m_pIn->getPortCount();
    for (unsigned i = 0; i < nPorts; ++i) {
        if (m_pIn->getPortName(i) == port.strName) {
            nIndex = i;
            break;
        }
    }
    if (nIndex >= nPorts || m_pIn->getPortName(nIndex) != port.strName)
        throw std::runtime_error(port.Label() + " is gone: it was unplugged or its program has ended");
    m_pIn->setCallback(&CMidiKeyboardInput::OnMessage, this);
    m_pIn->openPort(nIndex, "Keyboard In");
    if (!strError.empty() || !m_pIn->isPortOpen()) {
        const std::string strWhy = strError.empty() ? std::string("it could not be opened") : strError;
        m_pIn.reset();
        throw std::runtime_error(port.Label() + ": " + strWhy);
    }
}

CMidiKeyboardInput::~CMidiKeyboardInput()
{
    // Closing the port ends the calls of OnMessage before this object goes.
    if (m_pIn) {
        m_pIn->cancelCallback();
        m_pIn->closePort();
    }
}

std::size_t CMidiKeyboardInput::TakeKeys(const std::function<void(int nKey)>& onKey)
{
    return m_keys.Drain([&onKey](unsigned char nKey) { onKey(nKey); });
}

void CMidiKeyboardInput::OnMessage(double, std::vector<unsigned char>* pMessage, void* pSelf)
{
    // The MIDI library's thread, with JACK a real-time one: no lock, no
    // allocation, nothing that waits.
    if (!pMessage)
        return;
    const int nKey = NoteOnKey(*pMessage);
    if (nKey >= 0)
        static_cast<CMidiKeyboardInput*>(pSelf)->m_keys.Push(static_cast<unsigned char>(nKey));
}
