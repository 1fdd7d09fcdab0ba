// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SungVoice.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <stdexcept>

namespace listentest {

// Renders the clean voice first, note after note, carrying phase and pitch from each note into the
// next. Noise comes last because its level depends on the power of the whole voice. WriteWav
// stores such a one-channel recording, repeating each sample for every channel asked for.
CRecording Sing(const std::vector<SungNote>& notes, const Voice& voice)
{
    const double dRate = voice.nRate;
    std::vector<double> samples(static_cast<std::size_t>(voice.dLeadSeconds * dRate), 0.0);
    double dPhase = 0;
    // The first note has no predecessor, so it glides only from its written key to its detuned
    // pitch; 60 avoids calling front() on an empty list.
    double dPrevPitch = notes.empty() ? 60 : notes.front().nMidi;
    for (const SungNote& note : notes) {
        const auto nLength = static_cast<std::size_t>(note.dSeconds * dRate);
        const double dAttack = 0.03;
        const double dRelease = note.dGapSeconds > 0 ? 0.04 : 0.0;
        for (std::size_t i = 0; i < nLength; ++i) {
            const double t = static_cast<double>(i) / dRate;
            double dPitch = note.nMidi + voice.dDetune;
            if (t < voice.dGlideSeconds)
                dPitch = dPrevPitch + (dPitch - dPrevPitch) * (t / voice.dGlideSeconds);
            dPitch += voice.dVibratoSemitones * std::sin(2 * std::numbers::pi * voice.dVibratoHz * t);
            const double dFreq = 440.0 * std::pow(2.0, (dPitch - 69) / 12);
            // The phase is summed sample by sample, not computed from t, so a gliding pitch or a
            // new note causes no jump in the wave.
            dPhase += 2 * std::numbers::pi * dFreq / dRate;
            double dEnvelope = std::min(1.0, t / dAttack);
            if (dRelease > 0)
                dEnvelope *= std::clamp((note.dSeconds - t) / dRelease, 0.0, 1.0);
            double dValue = 0;
            // Harmonics at or above half the sample rate would alias: key 91 (about 1568 Hz) at
            // 16000 Hz keeps five of six.
            for (int h = 1; h <= voice.nHarmonics && h * dFreq < dRate / 2; ++h)
                dValue += std::sin(h * dPhase) / h;
            samples.push_back(0.3 * dEnvelope * dValue);
        }
        dPrevPitch = note.nMidi + voice.dDetune;
        samples.resize(samples.size() + static_cast<std::size_t>(note.dGapSeconds * dRate), 0.0);
    }
    samples.resize(samples.size() + static_cast<std::size_t>(voice.dLeadSeconds * dRate), 0.0);

    // Noise measured against the voice's own power while it sings.
    double dPower = 0;
    std::size_t nVoiced = 0;
    for (const double s : samples) {
        // Exact zeros, such as the lead and the gaps, are left out, or long silences would lower
        // the measured power.
        if (s != 0) {
            dPower += s * s;
            ++nVoiced;
        }
    }
    // 20 dB divides the power by 100, so the noise has a tenth of the voice's RMS level.
    const double dNoise = nVoiced ? std::sqrt(dPower / nVoiced / std::pow(10.0, voice.dSnrDb / 10)) : 0.01;
    std::mt19937 random(voice.nSeed);
    std::normal_distribution<double> gauss(0.0, dNoise);
    CRecording recording;
    recording.nRate = voice.nRate;
    recording.samples.reserve(samples.size());
    for (const double s : samples)
        recording.samples.push_back(static_cast<float>(std::clamp(s + gauss(random), -1.0, 1.0)));
    return recording;
}

void WriteWav(const std::string& strPath, const CRecording& recording, int nChannels)
{
    SF_INFO info{};
    info.samplerate = recording.nRate;
    info.channels = nChannels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* pFile = sf_open(strPath.c_str(), SFM_WRITE, &info);
    if (!pFile)
        throw std::runtime_error("cannot write " + strPath);
    std::vector<float> frames;
    frames.reserve(recording.samples.size() * static_cast<std::size_t>(nChannels));
    for (const float s : recording.samples)
        frames.insert(frames.end(), static_cast<std::size_t>(nChannels), s);
    // The count is in frames, not single floats, so it does not grow with the number of channels.
    sf_writef_float(pFile, frames.data(), static_cast<sf_count_t>(recording.samples.size()));
    sf_close(pFile);
}

} // namespace listentest
