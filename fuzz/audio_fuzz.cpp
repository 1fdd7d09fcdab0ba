// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the audio reader and the transcriber: any bytes read
// as an audio file (libsndfile guesses the format as for a file on disk), and
// what reads as a recording transcribed; the same bytes also read as the
// messages a MIDI keyboard sends.

#include "AudioFile.h"
#include "MidiKeyboardInput.h"
#include "Transcriber.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A few seconds keep each run short; the limit itself is what is tested
    // on longer claims.
    constexpr double kMaxSeconds = 4.0;
    for (std::size_t i = 0; i < size; i += 3) {
        const int nKey = NoteOnKey(std::span<const unsigned char>(data + i, std::min<std::size_t>(3, size - i)));
        if (nKey < -1 || nKey > 127)
            __builtin_trap();
    }
    CRecording recording;
    try {
        recording = ReadAudioBytes(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz", kMaxSeconds);
    } catch (const CAudioError&) {
        return 0;
    }
    if (recording.nRate <= 0 || recording.samples.empty() || recording.Seconds() > kMaxSeconds + 1e-9)
        __builtin_trap();
    for (const float f : recording.samples)
        if (!(f >= -1.0f && f <= 1.0f))
            __builtin_trap();
    const CTranscription heard = Transcribe(recording);
    for (const CHeardNote& note : heard.notes)
        if (note.dDuration <= 0 || note.nMidi < 0 || note.nMidi > 127 || !std::isfinite(note.dStart))
            __builtin_trap();
    return 0;
}
