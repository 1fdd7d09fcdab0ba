// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The notes heard in a recording of one voice (sung, hummed, whistled or
// played): the pitch tracked every 10 ms with aubio, the singer's own tuning
// estimated from the steady parts, and notes cut where the pitch settles on
// another semitone, where the sound stops, or where it swells again on the
// same pitch (a repeated note).

#include <string>
#include <string_view>
#include <vector>

#include "AudioFile.h"

// One step of the pitch track.
struct CPitchFrame {
    double dTime = 0;       // seconds from the start
    float fPitch = 0;       // MIDI number with fraction (69 = A 440 Hz), 0 where no pitch was heard
    float fConfidence = 0;  // the tracker's confidence, 0 to 1
    float fLevelDb = -120;  // loudness (RMS, dB below full scale)
};

struct CHeardNote {
    double dStart = 0;    // seconds
    double dDuration = 0; // seconds
    int nMidi = 60;       // the note, corrected for the singer's tuning
    float fPitch = 0;     // the pitch as sung (median, MIDI number with fraction)
};

struct CTranscription {
    std::vector<CPitchFrame> frames;
    // How far the singer's notes stand from A440's: -0.5 to 0.5 semitones.
    double dTuning = 0;
    std::vector<CHeardNote> notes;
};

struct CTranscribeOptions {
    // aubio's pitch method: "yinfast" (YIN computed with FFTs) measured best
    // on sung tunes; "yin", "yinfft", "mcomb", "fcomb" and "schmitt" are
    // taken too (those without a confidence are gated by loudness alone).
    std::string strMethod = "yinfast";
};

// The pitch track and the notes of a recording. An empty list of notes when
// nothing voiced was heard (silence, noise). Throws CAudioError for an aubio
// method it does not know.
CTranscription Transcribe(const CRecording& recording, const CTranscribeOptions& options = {});

// "C4" for 60, "A#3" for 58: sharps, octave number after the note, middle C
// is C4.
std::string NoteName(int nMidi);

// The notes as a melody code: one code letter per note, its pitch class.
std::string MelodyCodeOfNotes(const std::vector<CHeardNote>& notes);
