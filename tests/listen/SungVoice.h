// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A synthetic singer for tests and benchmarks: notes sung as harmonic tones
// with a voice-like envelope, vibrato, glides from one note to the next, the
// whole tune out of tune by a constant amount, and noise at a chosen
// signal-to-noise ratio. The same seed gives the same samples.

#include <cstdint>
#include <string>
#include <vector>

#include "AudioFile.h"

namespace listentest {

struct SungNote {
    double dSeconds = 0.3; // how long it is sung
    int nMidi = 60;
    double dGapSeconds = 0; // silence after it (0: glides into the next)
};

struct Voice {
    int nRate = 16000;
    double dDetune = 0;          // semitones, the whole tune
    double dVibratoSemitones = 0.3;
    double dVibratoHz = 5.5;
    double dGlideSeconds = 0.06; // from the previous note's pitch
    double dSnrDb = 60;          // white noise this far below the voice
    int nHarmonics = 6;
    std::uint32_t nSeed = 1;
    double dLeadSeconds = 0.2;   // silence (with noise) before and after
};

CRecording Sing(const std::vector<SungNote>& notes, const Voice& voice);

// Writes the recording as 16-bit PCM WAV (channels copies of the one).
void WriteWav(const std::string& strPath, const CRecording& recording, int nChannels = 1);

} // namespace listentest
