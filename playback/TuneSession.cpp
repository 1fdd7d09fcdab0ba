// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TuneSession.h"

#include <cerrno>
#include <algorithm>
#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <span>
#include <stdexcept>

#include "MidiTiming.h"
#include "PlaybackError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::vector<char> ReadMidiFile(const std::string& strPath)
{
    if (strPath.empty())
        throw CPlaybackError::MidiFileMissing(strPath, 0);
    // Opened without waiting (a named pipe would wait for a writer) and
    // read only when it is a regular file.
    const int fd = ::open(strPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        throw CPlaybackError::MidiFileMissing(strPath, errno);
    struct CCloser {
        int fd;
        ~CCloser() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throw CPlaybackError::MidiFileMissing(strPath, errno ? errno : EIO);
    if (!S_ISREG(st.st_mode))
        throw CPlaybackError::NotRegularFile(strPath);
    std::vector<char> data;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw CPlaybackError::MidiFileMissing(strPath, errno ? errno : EIO);
        if (n == 0)
            break;
        data.insert(data.end(), buffer, buffer + n);
    }
    // A header chunk "MThd" of at least six bytes (format, tracks, division).
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(data[i]); };
    if (data.size() < 14 || std::memcmp(data.data(), "MThd", 4) != 0)
        throw CPlaybackError::NotMidiFile(strPath);
    const std::uint32_t nHeaderLength = (byte(4) << 24) | (byte(5) << 16) | (byte(6) << 8) | byte(7);
    if (nHeaderLength < 6)
        throw CPlaybackError::NotMidiFile(strPath);
    return data;
}

void LoadSoundFont(fluid_synth_t* pSynth, const std::string& strSoundFont, const std::string& strMidiPath)
{
    // FluidSynth says only "failed" for both causes: tell them apart first.
    if (strSoundFont.empty() || !std::ifstream(strSoundFont, std::ios::binary))
        throw CPlaybackError::SoundFontMissing(strSoundFont, strMidiPath);
    if (fluid_synth_sfload(pSynth, strSoundFont.c_str(), 1) == FLUID_FAILED)
        throw CPlaybackError::SoundFontBroken(strSoundFont, strMidiPath);
}

CTuneSession::CTuneSession(const std::string& strMidiPath, std::uint64_t nStartTick, const std::string& strSoundFont,
                           const SynthSettings& overrides)
    : m_strPath(strMidiPath)
{
    for (const auto& setting : overrides)
        m_bDriverChosen = m_bDriverChosen || setting.first == "audio.driver";
    fluid::ClearLastError();
    std::vector<char> data = ReadMidiFile(strMidiPath);
    const CMidiTiming timing =
        ReadMidiTiming(std::span(reinterpret_cast<const unsigned char*>(data.data()), data.size()));
    m_dStartSeconds = timing.Seconds(nStartTick);
    m_dTotalSeconds = std::max(timing.TotalSeconds(), m_dStartSeconds);
    // FluidSynth's player knows only metrical time: an SMPTE-timed file is
    // handed over with a division and a fixed tempo that keep every tick at
    // its time (its own set-tempo events have no say in SMPTE time).
    CMetricalTime metrical;
    if (timing.IsSmpte()) {
        metrical = MetricalForSmpte(timing.nDivision);
        if (metrical.nDivision == 0)
            throw CPlaybackError::NotMidiFile(strMidiPath);
        data[12] = static_cast<char>(metrical.nDivision >> 8);
        data[13] = static_cast<char>(metrical.nDivision & 0xFF);
    }

    SynthSettings settings{{"player.timing-source", "sample"}};
    settings.insert(settings.end(), overrides.begin(), overrides.end());
    m_Settings = fluid::MakeSettings(settings);
    m_Synth.reset(new_fluid_synth(m_Settings.get()));
    if (!m_Synth)
        throw std::runtime_error("FluidSynth could not create a synthesizer: " + fluid::LastError());
    LoadSoundFont(m_Synth.get(), strSoundFont, strMidiPath);

    m_Player.reset(new_fluid_player(m_Synth.get()));
    if (!m_Player)
        throw std::runtime_error("FluidSynth could not create a player: " + fluid::LastError());
    // The player keeps its own copy of the bytes: a file that goes now still plays.
    if (fluid_player_add_mem(m_Player.get(), data.data(), data.size()) != FLUID_OK ||
        fluid_player_play(m_Player.get()) != FLUID_OK)
        throw CPlaybackError::NotMidiFile(strMidiPath);
    if (metrical.nDivision != 0 &&
        fluid_player_set_tempo(m_Player.get(), FLUID_PLAYER_TEMPO_EXTERNAL_MIDI, metrical.dMicroseconds) != FLUID_OK)
        throw std::runtime_error("FluidSynth could not keep the time of " + strMidiPath + ".");
    if (nStartTick > 0) {
        // The player reads the file the first time it runs, and that forgets
        // any seek asked for before. Let it run for one block whose sound is
        // thrown away; the seek then takes effect in the next block, the
        // first one heard, and silences what the first block started.
        int nBlock = 64;
        fluid_settings_getint(m_Settings.get(), "audio.period-size", &nBlock);
        std::vector<float> scratch(static_cast<std::size_t>(nBlock) * 2);
        fluid_synth_write_float(m_Synth.get(), nBlock, scratch.data(), 0, 2, scratch.data(), 1, 2);
        if (fluid_player_seek(m_Player.get(), nStartTick > INT_MAX ? INT_MAX : static_cast<int>(nStartTick)) !=
            FLUID_OK)
            throw std::runtime_error("FluidSynth could not start " + strMidiPath + " at tick " +
                                     std::to_string(nStartTick) + ".");
    }
}

CTuneSession::~CTuneSession()
{
    m_Driver.reset();
    if (m_Player)
        fluid_player_stop(m_Player.get());
}

void CTuneSession::OpenAudio()
{
    fluid::ClearLastError();
    const std::string strDefault = fluid::GetString(m_Settings.get(), "audio.driver");
    m_Driver.reset(new_fluid_audio_driver(m_Settings.get(), m_Synth.get()));
    if (m_Driver)
        return;
    const std::string strReason = fluid::LastError();
    std::string strTried = strDefault;
    // FluidSynth's default on Debian is ALSA's default device. Where that is
    // not routed to the desktop's sound service, the service is still
    // reached through PulseAudio's protocol (PipeWire speaks it too). Only
    // when the caller left the driver to FluidSynth.
    if (!m_bDriverChosen && strDefault != "pulseaudio" &&
        fluid_settings_setstr(m_Settings.get(), "audio.driver", "pulseaudio") == FLUID_OK) {
        m_Driver.reset(new_fluid_audio_driver(m_Settings.get(), m_Synth.get()));
        if (m_Driver)
            return;
        strTried += ", then pulseaudio";
    }
    throw CPlaybackError::NoAudioOutput(m_strPath, strTried, strReason);
}

bool CTuneSession::IsDone() const
{
    return fluid_player_get_status(m_Player.get()) == FLUID_PLAYER_DONE;
}
