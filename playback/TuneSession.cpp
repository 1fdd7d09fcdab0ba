// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TuneSession.h"

#include <cerrno>
#include <algorithm>
#include <climits>
#include <cstring>
#include <fstream>
#include <span>
#include <stdexcept>

#include "File.h"
#include "MidiTiming.h"
#include "PlaybackError.h"

namespace {

// Maps the MIDI file (not copied; a small one is read) as the melody reader
// does: opened folder by folder when its path is longer than the system's
// limit, without waiting on a pipe, and refused when it is no regular file
// or larger than any MIDI file. Throws CPlaybackError (midiFileMissing,
// notMidiFile).
void MapMidiFile(const std::string& strPath, CFile& file, CFileMapping& mapping)
{
    if (strPath.empty())
        throw CPlaybackError::MidiFileMissing(strPath, 0);
    try {
        file.Open(strPath);
        mapping.Map(file, file.GetLength());
    } catch (const CFileException& e) {
        if (e.m_cause == CFileException::notRegularFile)
            throw CPlaybackError::NotRegularFile(strPath);
        throw CPlaybackError::MidiFileMissing(strPath, e.m_lOsError ? e.m_lOsError : EIO);
    }
    file.Close(); // the mapping stays without the descriptor
    // A header chunk "MThd" of at least six bytes (format, tracks, division).
    const std::span<const unsigned char> data = mapping.Data();
    if (data.size() < 14 || std::memcmp(data.data(), "MThd", 4) != 0)
        throw CPlaybackError::NotMidiFile(strPath);
    const std::uint32_t nHeaderLength = (std::uint32_t{data[4]} << 24) | (std::uint32_t{data[5]} << 16) |
                                        (std::uint32_t{data[6]} << 8) | data[7];
    if (nHeaderLength < 6)
        throw CPlaybackError::NotMidiFile(strPath);
}

} // namespace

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
    CFile file;
    CFileMapping mapping;
    MapMidiFile(strMidiPath, file, mapping);
    CMidiTiming timing;
    // A file cut short by another program while it is mapped faults where it
    // is read: that reads as a file that cannot be read.
    if (!mapping.Guarded([&] { timing = ReadMidiTiming(mapping.Data()); }))
        throw CPlaybackError::MidiFileMissing(strMidiPath, EIO);
    m_dStartSeconds = timing.Seconds(nStartTick);
    m_dTotalSeconds = std::max(timing.TotalSeconds(), m_dStartSeconds);
    // FluidSynth's player knows only metrical time: an SMPTE-timed file is
    // handed over with a division and a fixed tempo that keep every tick at
    // its time (its own set-tempo events have no say in SMPTE time). Only
    // such a file is copied, for that change.
    std::span<const unsigned char> data = mapping.Data();
    std::vector<unsigned char> changed;
    CMetricalTime metrical;
    if (timing.IsSmpte()) {
        metrical = MetricalForSmpte(timing.nDivision);
        if (metrical.nDivision == 0)
            throw CPlaybackError::NotMidiFile(strMidiPath);
        if (!mapping.Guarded([&] { changed.assign(data.begin(), data.end()); }))
            throw CPlaybackError::MidiFileMissing(strMidiPath, EIO);
        changed[12] = static_cast<unsigned char>(metrical.nDivision >> 8);
        changed[13] = static_cast<unsigned char>(metrical.nDivision & 0xFF);
        data = changed;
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
    // The player keeps its own copy of the bytes: a file that goes now still
    // plays, and the mapping goes at once.
    int nAdded = FLUID_FAILED;
    if (!mapping.Guarded([&] { nAdded = fluid_player_add_mem(m_Player.get(), data.data(), data.size()); }))
        throw CPlaybackError::MidiFileMissing(strMidiPath, EIO);
    mapping.Unmap();
    if (nAdded != FLUID_OK || fluid_player_play(m_Player.get()) != FLUID_OK)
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
