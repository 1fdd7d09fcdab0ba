// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One tune made ready in FluidSynth: the MIDI file read and checked, a
// synthesizer with the SoundFont loaded, and a player started at a tick. The
// player keeps time by the samples rendered, so nothing is played until audio
// is pulled, from an audio driver (OpenAudio) or a file renderer; the start
// tick is therefore in place before the first sound. Files timed in SMPTE
// frames play too.

#include <cstdint>
#include <string>
#include <vector>

#include "FluidHandles.h"

// Loads strSoundFont into pSynth; throws CPlaybackError (soundFontMissing,
// soundFontBroken) naming strMidiPath when it is not empty.
void LoadSoundFont(fluid_synth_t* pSynth, const std::string& strSoundFont, const std::string& strMidiPath);

class CTuneSession {
public:
    // Throws CPlaybackError for the file and the SoundFont, in that order,
    // and std::invalid_argument for a bad override. nStartTick is in the
    // file's ticks (0 = the start).
    CTuneSession(const std::string& strMidiPath, std::uint64_t nStartTick, const std::string& strSoundFont,
                 const SynthSettings& overrides);
    ~CTuneSession();
    CTuneSession(const CTuneSession&) = delete;
    CTuneSession& operator=(const CTuneSession&) = delete;

    // Opens the audio output named by "audio.driver" (FluidSynth's default,
    // then PulseAudio when that fails, unless the overrides name a driver):
    // the tune starts sounding. Throws CPlaybackError (noAudioOutput) when
    // none can be opened.
    void OpenAudio();
    // Whether the player has played the whole file.
    bool IsDone() const;

    fluid_settings_t* Settings() const { return m_Settings.get(); }
    fluid_synth_t* Synth() const { return m_Synth.get(); }
    const std::string& Path() const { return m_strPath; }
    // Where the tune starts (the start tick) and how long the whole tune
    // lasts, in seconds from the file's start.
    double StartSeconds() const { return m_dStartSeconds; }
    double TotalSeconds() const { return m_dTotalSeconds; }

private:
    // Destroyed bottom to top: the audio thread ends before the player and
    // the synthesizer it renders go.
    std::string m_strPath;
    bool m_bDriverChosen = false; // the overrides name the audio driver
    double m_dStartSeconds = 0.0;
    double m_dTotalSeconds = 0.0;
    fluid::Settings m_Settings;
    fluid::Synth m_Synth;
    fluid::Player m_Player;
    fluid::AudioDriver m_Driver;
};
