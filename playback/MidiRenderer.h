// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Renders a MIDI file to an audio file through FluidSynth's file renderer, as
// fast as the machine allows and without any audio device: from a start tick
// to the end of the file (and the few seconds FluidSynth's player lets the
// last notes die away), or until a stop is requested from another thread.

#include <cstdint>
#include <stop_token>
#include <string>

#include "SynthSettings.h"

struct CRenderResult {
    std::uint64_t nFrames = 0; // sample frames written (one sample per channel each)
    bool bStopped = false;     // ended by the stop request before the file's end
};

// Writes strOutputPath: by default raw 16-bit signed stereo samples in the
// machine's byte order at 44,100 frames per second ("audio.file.type" =
// "wav" in overrides gives a WAV file; "synth.sample-rate" another rate).
// Throws CPlaybackError for the MIDI file and the SoundFont, and
// std::runtime_error when the output file cannot be written. Checks the stop
// token after every block of "audio.period-size" frames (64 by default).
CRenderResult RenderMidiFile(const std::string& strMidiPath, std::uint64_t nStartTick,
                             const std::string& strSoundFont, const std::string& strOutputPath,
                             std::stop_token stop = {}, const SynthSettings& overrides = {});
