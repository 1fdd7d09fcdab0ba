// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The notes heard in synthetic voices whose notes are known, and recordings
// that hold no tune or are no recordings at all.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>

#include "AudioFile.h"
#include "MidiWriter.h"
#include "SungVoice.h"
#include "Transcriber.h"

using listentest::SungNote;
using listentest::Voice;

namespace {

// Checks the path from sound to note numbers. The main test sends tunes through Sing, WriteWav,
// ReadAudioFile and Transcribe, so the file reader is exercised along with the transcriber; the
// tuneless and clipped cases hand samples to Transcribe directly. The AudioFile tests cover the
// reader alone: its error messages, its length limit, its mixing of channels and its reading from
// memory.
std::vector<int> MidiNumbers(const std::vector<CHeardNote>& notes)
{
    std::vector<int> numbers;
    for (const CHeardNote& note : notes)
        numbers.push_back(note.nMidi);
    return numbers;
}

// All notes share one length and gap. With the default gap of 0 they run together, so the case
// with repeated keys passes a gap to part them.
std::vector<SungNote> Tune(std::initializer_list<int> keys, double dSeconds = 0.3, double dGap = 0)
{
    std::vector<SungNote> notes;
    for (const int key : keys)
        notes.push_back(SungNote{dSeconds, key, dGap});
    return notes;
}

struct VoiceCase {
    const char* name;
    std::vector<SungNote> notes;
    Voice voice;
    int nChannels = 1; // written to a WAV file with this many channels
};

} // namespace

TEST(Transcriber, HearsTheNotesOfSyntheticVoices)
{
    const auto scale = Tune({60, 62, 64, 65, 67, 69, 67, 64});
    Voice vibrato;
    // Stays just inside half a semitone: key 60 swings between 59.55 and 60.45.
    vibrato.dVibratoSemitones = 0.45;
    Voice detunedNoisy;
    // With the default vibrato of 0.3, key 60 reaches 60.75, so rounding each moment's pitch by
    // itself would give 61; the constant offset has to be recognised.
    detunedNoisy.dDetune = 0.45;
    detunedNoisy.dSnrDb = 20;
    detunedNoisy.nRate = 44100;
    Voice flatGliding;
    flatGliding.dDetune = -0.4;
    // The glide fills 40% of each 0.3 s note.
    flatGliding.dGlideSeconds = 0.12;
    flatGliding.nRate = 48000;
    Voice plain;
    plain.dVibratoSemitones = 0;
    // The last two cases strain the note boundaries: 50 ms of silence between equal keys, and 0.15
    // s notes that hold their own pitch for only 0.09 s after the default glide.
    const std::vector<VoiceCase> cases = {
        {"clean scale", scale, Voice{}},
        {"wide vibrato", scale, vibrato},
        {"sharp, 20 dB noise, 44.1 kHz stereo", scale, detunedNoisy, 2},
        {"flat with slow glides, 48 kHz", scale, flatGliding},
        {"low male voice, leaps", Tune({43, 50, 47, 55, 43}), Voice{}},
        {"whistled high", Tune({84, 86, 88, 91, 88}), plain},
        {"repeated notes with short breaks", Tune({67, 67, 67, 63, 65, 65, 65, 62}, 0.25, 0.05), Voice{}},
        {"fast notes", Tune({60, 64, 67, 72, 67, 64, 60}, 0.15), Voice{}},
    };
    miditest::TempDir dir;
    for (const VoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string strPath = dir / "voice.wav";
        listentest::WriteWav(strPath, listentest::Sing(c.notes, c.voice), c.nChannels);
        const CTranscription heard = Transcribe(ReadAudioFile(strPath));
        std::vector<int> expected;
        for (const SungNote& note : c.notes)
            expected.push_back(note.nMidi);
        EXPECT_EQ(MidiNumbers(heard.notes), expected);
        EXPECT_NEAR(heard.dTuning, c.voice.dDetune, 0.1);
        // Each note starts where it was sung, give or take a glide.
        if (heard.notes.size() == c.notes.size()) {
            // Expected starts add up from the lead silence: 0.2, 0.5, 0.8 for notes of 0.3 s. The
            // size check above is needed because a failed EXPECT_EQ does not stop the test, and
            // the loop indexes both lists.
            double dStart = c.voice.dLeadSeconds;
            for (std::size_t i = 0; i < c.notes.size(); ++i) {
                EXPECT_NEAR(heard.notes[i].dStart, dStart, 0.08) << "note " << i;
                dStart += c.notes[i].dSeconds + c.notes[i].dGapSeconds;
            }
        }
    }
}

TEST(Transcriber, RecordingsWithoutATuneGiveNoNotes)
{
    CRecording silence{std::vector<float>(16000 * 3, 0.0f), 16000};
    CRecording noise{{}, 16000};
    std::mt19937 random(7);
    std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
    for (int i = 0; i < 16000 * 3; ++i)
        noise.samples.push_back(uniform(random));
    CRecording click{std::vector<float>(16000, 0.0f), 16000};
    // One full-scale sample amid silence: loud, but without a period to take a pitch from.
    click.samples[8000] = 1.0f;
    for (const CRecording* recording : {&silence, &noise, &click})
        EXPECT_TRUE(Transcribe(*recording).notes.empty());
    // A default-constructed recording must give an empty list too, not an exception.
    EXPECT_TRUE(Transcribe(CRecording{}).notes.empty());
}

TEST(Transcriber, ClippedVoiceIsStillHeard)
{
    CRecording loud = listentest::Sing(Tune({57, 60, 64, 62, 57}), Voice{});
    // Any sample beyond 0.05 in size is flattened to full scale, which distorts the wave but keeps
    // its period.
    for (float& s : loud.samples)
        s = std::clamp(s * 20.0f, -1.0f, 1.0f);
    EXPECT_EQ(MidiNumbers(Transcribe(loud).notes), (std::vector<int>{57, 60, 64, 62, 57}));
}

TEST(Transcriber, NoteNamesAndCodes)
{
    EXPECT_EQ(NoteName(60), "C4");
    EXPECT_EQ(NoteName(58), "A#3");
    EXPECT_EQ(NoteName(21), "A0");
    // Octaves change at C, and key 11 lies below C0 (key 12), so its octave number is negative.
    EXPECT_EQ(NoteName(11), "B-1");
    EXPECT_EQ(MelodyCodeOfNotes({{0, 0, 60, 0}, {0, 0, 61, 0}, {0, 0, 71, 0}}), "cCb");
}

TEST(AudioFile, BadFilesAreRefusedWithTheReason)
{
    miditest::TempDir dir;
    // The .wav name shows that the contents decide, not the extension.
    const std::string strText = dir / "notes.wav";
    std::ofstream(strText) << "this is not a recording";
    const std::string strEmpty = dir / "empty.wav";
    listentest::WriteWav(strEmpty, CRecording{{}, 16000});
    const std::string strLong = dir / "long.wav";
    listentest::WriteWav(strLong, CRecording{std::vector<float>(8000 * 5, 0.1f), 8000});
    struct Case {
        std::string path;
        double dMaxSeconds;
        const char* why;
    } cases[] = {
        {dir / "missing.wav", 600, "No such file"},
        {dir.path().string(), 600, "Is a directory"},
        {strText, 600, "not an audio file"},
        {strEmpty, 600, "holds no sound"},
        {strLong, 4, "lasts 0:05; at most 0:04"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            ReadAudioFile(c.path, c.dMaxSeconds);
            // Reached only when nothing was thrown; an exception of another type also fails the
            // test.
            ADD_FAILURE() << "no error";
        } catch (const CAudioError& e) {
            EXPECT_NE(std::string(e.what()).find(c.path), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
        }
    }
    // The limit is inclusive: five seconds pass a limit of 5.
    EXPECT_NO_THROW(ReadAudioFile(strLong, 5));
}

TEST(AudioFile, ChannelsAreMixedDownAndBytesReadLikeFiles)
{
    miditest::TempDir dir;
    const std::string strPath = dir / "stereo.wav";
    const CRecording voice = listentest::Sing(Tune({60, 62}), Voice{});
    listentest::WriteWav(strPath, voice, 2);
    const CRecording fromFile = ReadAudioFile(strPath);
    // An assertion, since sample 5000 is read below and a shorter result would be indexed past its
    // end.
    ASSERT_EQ(fromFile.samples.size(), voice.samples.size());
    EXPECT_EQ(fromFile.nRate, 16000);
    // Both channels are equal, so averaging restores the voice where summing would double it; the
    // tolerance leaves room for 16-bit rounding.
    EXPECT_NEAR(fromFile.samples[5000], voice.samples[5000], 1e-3);
    std::ifstream in(strPath, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(ReadAudioBytes(bytes, "memory").samples, fromFile.samples);
    // Twenty bytes end inside the WAV header, before any sample data.
    EXPECT_THROW(ReadAudioBytes(bytes.substr(0, 20), "memory"), CAudioError);
}
