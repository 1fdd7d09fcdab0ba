// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Recordings read from audio files (WAV, FLAC, Ogg and whatever else
// libsndfile reads), at any sample rate, mono or with the channels mixed down
// to one. A recording longer than a limit (ten minutes by default) is refused
// as a whole rather than cut: a tune is hummed in seconds, and a long file is
// almost surely the wrong one.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// One channel of samples, -1 to 1, at nRate samples a second.
struct CRecording {
    std::vector<float> samples;
    int nRate = 0;

    double Seconds() const { return nRate > 0 ? static_cast<double>(samples.size()) / nRate : 0.0; }
};

// A recording that cannot be used: what() names the file and says why.
class CAudioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The functions Api takes from a library (a CSharedLibrary member and the
// functions after it), opened the first time they are asked for. Throws
// CAudioError with strWhat (what cannot be done) and the loader's reason
// when the library cannot be opened; the next call tries again.
template <class Api>
const Api& OpenedLibrary(const char* strWhat)
{
    try {
        static const Api api;
        return api;
    } catch (const std::runtime_error& e) {
        throw CAudioError(std::string(strWhat) + ": " + e.what());
    }
}

// The longest recording taken by default: ten minutes.
inline constexpr double kMaxRecordingSeconds = 600.0;

// Reads the audio file at strPath. Throws CAudioError when it cannot be read,
// is no audio file libsndfile knows, holds no samples or lasts longer than
// dMaxSeconds.
CRecording ReadAudioFile(const std::string& strPath, double dMaxSeconds = kMaxRecordingSeconds);

// The same for a file's bytes in memory; strName names it in messages.
CRecording ReadAudioBytes(std::string_view bytes, const std::string& strName,
                          double dMaxSeconds = kMaxRecordingSeconds);

// The recording at a rate of at least 16,000 samples a second, lowered by a
// whole factor (low-pass filtered first) when it is at 32,000 or above: a
// voice's pitch needs no more, and the pitch tracker runs that much faster.
CRecording Downsampled(const CRecording& recording);
