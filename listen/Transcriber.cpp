// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Transcriber.h"

#include "PitchLetters.h"
#include "NoteEntry.h"
#include "SharedLibrary.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

// Steps of the pitch track: 100 a second.
constexpr double kFrameSeconds = 0.010;
// A frame counts as voiced at least this confident...
constexpr float kMinConfidence = 0.5f;
// ... no quieter than this below the loud part of the recording...
constexpr float kBelowLoudDb = 20.0f;
// ... and no quieter than this at all.
constexpr float kSilenceDb = -60.0f;
// Pitches outside this range (MIDI numbers) are no voice or whistle.
constexpr float kLowestPitch = 28.0f;  // E1, 41 Hz
constexpr float kHighestPitch = 108.0f; // C8
// A note changes once the pitch stands this far from the note's for kChangeFrames frames.
constexpr float kChangeSemitones = 0.75f;
constexpr int kChangeFrames = 4;
// The same pitch sung again: the level rises by this much over kSwellFrames frames.
constexpr float kSwellDb = 8.0f;
constexpr int kSwellFrames = 6;
// The shortest note kept.
constexpr int kMinNoteFrames = 6;
// A piece shorter than this that glides on into the next note belongs to it.
constexpr std::size_t kGlideFrames = 10;
// A longer piece (up to twice that) that slides this far is a glide too.
constexpr float kGlideSemitones = 1.2f;

// aubio, opened when a recording is first transcribed.
struct CAubioApi {
    CSharedLibrary library{MIDI_AUBIO_SONAME};
    template <class F>
    F Take(const char* strName) const
    {
        return library.Function<F>(strName);
    }
    decltype(&new_aubio_pitch) newPitch = Take<decltype(&new_aubio_pitch)>("new_aubio_pitch");
    decltype(&del_aubio_pitch) deletePitch = Take<decltype(&del_aubio_pitch)>("del_aubio_pitch");
    decltype(&aubio_pitch_set_unit) setUnit = Take<decltype(&aubio_pitch_set_unit)>("aubio_pitch_set_unit");
    decltype(&aubio_pitch_set_silence) setSilence =
        Take<decltype(&aubio_pitch_set_silence)>("aubio_pitch_set_silence");
    decltype(&aubio_pitch_do) pitch = Take<decltype(&aubio_pitch_do)>("aubio_pitch_do");
    decltype(&aubio_pitch_get_confidence) confidence =
        Take<decltype(&aubio_pitch_get_confidence)>("aubio_pitch_get_confidence");
    decltype(&new_fvec) newVector = Take<decltype(&new_fvec)>("new_fvec");
    decltype(&del_fvec) deleteVector = Take<decltype(&del_fvec)>("del_fvec");
};

const CAubioApi& Aubio()
{
    return OpenedLibrary<CAubioApi>("the pitch of a recording cannot be tracked");
}

struct CAubioPitch {
    void operator()(aubio_pitch_t* p) const { Aubio().deletePitch(p); }
};
struct CAubioVector {
    void operator()(fvec_t* p) const { Aubio().deleteVector(p); }
};

float Median(std::vector<float> values)
{
    if (values.empty())
        return 0;
    const auto mid = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), mid, values.end());
    return *mid;
}

std::vector<CPitchFrame> TrackPitch(const CRecording& recording, const std::string& strMethod)
{
    const int nRate = recording.nRate;
    const auto nHop = static_cast<uint_t>(std::max(1L, std::lround(nRate * kFrameSeconds)));
    const uint_t nWindow = nRate <= 24000 ? 1024 : 2048;
    const CAubioApi& aubio = Aubio();
    std::unique_ptr<aubio_pitch_t, CAubioPitch> pPitch(
        aubio.newPitch(strMethod.c_str(), nWindow, nHop, static_cast<uint_t>(nRate)));
    if (!pPitch)
        throw CAudioError("unknown pitch method " + strMethod);
    aubio.setUnit(pPitch.get(), "midi");
    aubio.setSilence(pPitch.get(), -90);
    std::unique_ptr<fvec_t, CAubioVector> pIn(aubio.newVector(nHop));
    std::unique_ptr<fvec_t, CAubioVector> pOut(aubio.newVector(1));

    std::vector<CPitchFrame> frames;
    const std::size_t nSamples = recording.samples.size();
    frames.reserve(nSamples / nHop + 1);
    for (std::size_t nAt = 0; nAt < nSamples; nAt += nHop) {
        double dEnergy = 0;
        for (uint_t i = 0; i < nHop; ++i) {
            const float f = nAt + i < nSamples ? recording.samples[nAt + i] : 0.0f;
            pIn->data[i] = f;
            dEnergy += static_cast<double>(f) * f;
        }
        aubio.pitch(pPitch.get(), pIn.get(), pOut.get());
        CPitchFrame frame;
        frame.dTime = static_cast<double>(nAt) / nRate;
        frame.fPitch = pOut->data[0];
        frame.fConfidence = aubio.confidence(pPitch.get());
        frame.fLevelDb = static_cast<float>(10 * std::log10(dEnergy / nHop + 1e-12));
        if (!std::isfinite(frame.fPitch) || frame.fPitch < kLowestPitch || frame.fPitch > kHighestPitch)
            frame.fPitch = 0;
        frames.push_back(frame);
    }
    // Some of aubio's methods give no confidence: their pitch is taken as
    // sure, and only the level decides.
    if (std::all_of(frames.begin(), frames.end(), [](const CPitchFrame& f) { return f.fConfidence <= 0; })) {
        for (CPitchFrame& f : frames)
            f.fConfidence = f.fPitch > 0 ? 1.0f : 0.0f;
    }
    // aubio's estimate stands for the window that ends at the frame: the
    // pitch belongs half a window earlier.
    const auto nLag = static_cast<std::size_t>((nWindow / 2) / nHop);
    if (nLag > 0 && frames.size() > nLag) {
        for (std::size_t i = 0; i + nLag < frames.size(); ++i) {
            frames[i].fPitch = frames[i + nLag].fPitch;
            frames[i].fConfidence = frames[i + nLag].fConfidence;
        }
        for (std::size_t i = frames.size() - nLag; i < frames.size(); ++i)
            frames[i].fPitch = 0;
    }
    return frames;
}

// Clears the pitch of frames too quiet or unsure to be a note.
void GateFrames(std::vector<CPitchFrame>& frames)
{
    std::vector<float> levels;
    for (const CPitchFrame& f : frames)
        levels.push_back(f.fLevelDb);
    if (levels.empty())
        return;
    // The loud part: the level that 5% of the frames reach.
    const auto nAt = levels.size() - 1 - levels.size() / 20;
    std::nth_element(levels.begin(), levels.begin() + static_cast<std::ptrdiff_t>(nAt), levels.end());
    const float fGate = std::max(kSilenceDb, levels[nAt] - kBelowLoudDb);
    for (CPitchFrame& f : frames) {
        if (f.fConfidence < kMinConfidence || f.fLevelDb < fGate)
            f.fPitch = 0;
    }
}

// The pitch of each voiced frame smoothed by the median of the voiced frames
// around it; 0 where unvoiced.
std::vector<float> SmoothedPitch(const std::vector<CPitchFrame>& frames)
{
    constexpr std::ptrdiff_t kHalf = 2;
    const auto n = static_cast<std::ptrdiff_t>(frames.size());
    std::vector<float> smooth(frames.size(), 0.0f);
    std::vector<float> around;
    for (std::ptrdiff_t i = 0; i < n; ++i) {
        if (frames[static_cast<std::size_t>(i)].fPitch <= 0)
            continue;
        around.clear();
        for (std::ptrdiff_t j = std::max<std::ptrdiff_t>(0, i - kHalf); j <= std::min(n - 1, i + kHalf); ++j) {
            if (frames[static_cast<std::size_t>(j)].fPitch > 0)
                around.push_back(frames[static_cast<std::size_t>(j)].fPitch);
        }
        smooth[static_cast<std::size_t>(i)] = Median(around);
    }
    return smooth;
}

// The singer's tuning: the mean distance of the notes from the nearest
// semitone, taken round the circle of one semitone and weighted by length.
double EstimateTuning(const std::vector<CHeardNote>& notes)
{
    double dSin = 0;
    double dCos = 0;
    for (const CHeardNote& note : notes) {
        const double dAngle = 2 * std::numbers::pi * static_cast<double>(note.fPitch);
        dSin += note.dDuration * std::sin(dAngle);
        dCos += note.dDuration * std::cos(dAngle);
    }
    if (dSin == 0 && dCos == 0)
        return 0;
    double dTuning = std::atan2(dSin, dCos) / (2 * std::numbers::pi);
    if (dTuning >= 0.5)
        dTuning -= 1;
    return dTuning;
}

struct CSegment {
    std::size_t nStart = 0;
    std::size_t nEnd = 0; // one past the last frame
    bool bByPitch = false; // began where the pitch moved on (not after a pause or swell)
    std::size_t nPitchFrom = 0; // where the note's own pitch begins (after a glide into it)
};

std::vector<CSegment> Segment(const std::vector<CPitchFrame>& frames, const std::vector<float>& pitch)
{
    std::vector<CSegment> segments;
    bool bOpen = false;
    CSegment current;
    std::vector<float> notePitches;
    float fCentre = 0;
    int nAway = 0;
    auto close = [&](std::size_t nEnd) {
        if (bOpen) {
            current.nEnd = nEnd;
            segments.push_back(current);
        }
        bOpen = false;
        nAway = 0;
        notePitches.clear();
    };
    auto open = [&](std::size_t nStart, bool bByPitch) {
        bOpen = true;
        current = CSegment{nStart, nStart, bByPitch, nStart};
        notePitches.clear();
        nAway = 0;
    };
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (pitch[i] <= 0) {
            close(i);
            continue;
        }
        if (!bOpen) {
            open(i, false);
        } else if (i >= current.nStart + kMinNoteFrames && i >= kSwellFrames) {
            // A dip and a swell: the level fell from what the note had
            // reached and rose again (not the note's own attack).
            float fLow = frames[i].fLevelDb;
            for (std::size_t j = i - kSwellFrames; j < i; ++j)
                fLow = std::min(fLow, frames[j].fLevelDb);
            float fBefore = -120;
            for (std::size_t j = current.nStart; j + kSwellFrames < i; ++j)
                fBefore = std::max(fBefore, frames[j].fLevelDb);
            if (frames[i].fLevelDb - fLow >= kSwellDb && fBefore - fLow >= kSwellDb && nAway == 0) {
                close(i);
                open(i, false);
            }
        }
        if (!notePitches.empty() && std::fabs(pitch[i] - fCentre) > kChangeSemitones) {
            if (++nAway >= kChangeFrames) {
                const std::size_t nFrom = i + 1 - static_cast<std::size_t>(nAway);
                close(nFrom);
                open(nFrom, true);
                for (std::size_t j = nFrom; j <= i; ++j)
                    notePitches.push_back(pitch[j]);
                fCentre = Median(notePitches);
            }
            continue;
        }
        nAway = 0;
        notePitches.push_back(pitch[i]);
        // The centre follows the latest frames: a note sung flat at first
        // and then corrected keeps its place.
        const std::size_t nRecent = std::min<std::size_t>(notePitches.size(), 30);
        fCentre = Median(std::vector<float>(notePitches.end() - static_cast<std::ptrdiff_t>(nRecent), notePitches.end()));
    }
    close(frames.size());
    return segments;
}

// A piece of the track too short for a note, or a longer one whose pitch
// slides over more than a semitone and a bit.
bool IsGlide(const std::vector<float>& pitch, const CSegment& segment)
{
    const std::size_t nLength = segment.nEnd - segment.nStart;
    if (nLength < kGlideFrames)
        return true;
    if (nLength >= 2 * kGlideFrames)
        return false;
    const auto [low, high] = std::minmax_element(pitch.begin() + static_cast<std::ptrdiff_t>(segment.nStart),
                                                 pitch.begin() + static_cast<std::ptrdiff_t>(segment.nEnd));
    return *high - *low > kGlideSemitones;
}

} // namespace

CTranscription Transcribe(const CRecording& input, const CTranscribeOptions& options)
{
    CTranscription result;
    if (input.samples.empty() || input.nRate <= 0)
        return result;
    const CRecording recording = Downsampled(input);
    result.frames = TrackPitch(recording, options.strMethod);
    GateFrames(result.frames);
    const std::vector<float> pitch = SmoothedPitch(result.frames);

    std::vector<CSegment> segments = Segment(result.frames, pitch);
    for (std::size_t k = 0; k < segments.size(); ++k) {
        CSegment& segment = segments[k];
        // A short piece that the pitch leaves for another note at once was
        // a glide into that note: the note starts there.
        if (k + 1 < segments.size() && segments[k + 1].bByPitch && segments[k + 1].nStart == segment.nEnd &&
            IsGlide(pitch, segment)) {
            segments[k + 1].nStart = segment.nStart;
            segments[k + 1].bByPitch = segment.bByPitch;
            continue;
        }
        // The note's pitch: the median of its frames, without the first few
        // where a glide from the note before may still be heard.
        const std::size_t nLength = segment.nEnd - segment.nStart;
        const std::size_t nOwn = segment.nEnd - segment.nPitchFrom;
        const std::size_t nSkip = nOwn >= 3 * kChangeFrames ? kChangeFrames : 0;
        const float fPitch =
            Median(std::vector<float>(pitch.begin() + static_cast<std::ptrdiff_t>(segment.nPitchFrom + nSkip),
                                      pitch.begin() + static_cast<std::ptrdiff_t>(segment.nEnd)));
        const double dStart = result.frames[segment.nStart].dTime;
        const double dEnd = segment.nEnd < result.frames.size() ? result.frames[segment.nEnd].dTime
                                                                : result.frames.back().dTime + kFrameSeconds;
        // A split that left the same note on both sides was a wobble: joined.
        if (segment.bByPitch && !result.notes.empty() && std::fabs(result.notes.back().fPitch - fPitch) < 0.5f &&
            std::fabs(result.notes.back().dStart + result.notes.back().dDuration - dStart) < kFrameSeconds / 2) {
            result.notes.back().dDuration = dEnd - result.notes.back().dStart;
            continue;
        }
        if (nLength < static_cast<std::size_t>(kMinNoteFrames))
            continue;
        result.notes.push_back(CHeardNote{dStart, dEnd - dStart, 0, fPitch}); // nMidi once the tuning is known
    }
    // The singer's tuning from the notes sung rather than from the frames:
    // a wide vibrato has its frames far from the note's pitch.
    result.dTuning = EstimateTuning(result.notes);
    for (CHeardNote& note : result.notes)
        note.nMidi = static_cast<int>(std::lround(note.fPitch - result.dTuning));
    return result;
}

std::string NoteName(int nMidi)
{
    const int nClass = ((nMidi % 12) + 12) % 12;
    const int nOctave = (nMidi - nClass) / 12 - 1;
    return CNoteEntry::NoteListItems()[static_cast<std::size_t>(nClass)] + std::to_string(nOctave);
}

std::string MelodyCodeOfNotes(const std::vector<CHeardNote>& notes)
{
    std::string code;
    for (const CHeardNote& note : notes)
        code += kPitchLetters[((note.nMidi % 12) + 12) % 12];
    return code;
}
