// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// ear_bench MIDISEARCH [TUNES] [QUERIES]
//
// Writes TUNES (default 1,000) generated tunes with accompaniment plus 300
// unrelated files, sings QUERIES (default 200) queries of 9 to 14 notes taken
// from random tunes with the synthetic singer (a key of its own, up to half a
// semitone out of tune, 0.8 to 1.25 times the tempo, noise at 20 dB SNR,
// vibrato, glides, any of four sample rates) and reports:
//  - top-1, top-10 and mean reciprocal rank of the right tune, for this
//    program's transcription and ranking, and for aubionotes' notes searched
//    with midisearch --every-key --ignore-harmony --wrong-notes (the most
//    allowed) as a yardstick;
//  - the time of midisearch --hum over the cached files beside today's exact
//    search (--every-key --melody) and a walk with find -printf;
//  - how many times faster than real time recordings are transcribed.

#include "AudioFile.h"
#include "CachedCodeReader.h"
#include "EarMatch.h"
#include "MIDIFileReader.h"
#include "MidiWriter.h"
#include "NearMatcher.h"
#include "NoteEntry.h"
#include "SungVoice.h"
#include "Transcriber.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace miditest;

namespace {

struct TuneNote {
    int nKey;
    int nBeats2; // length in half beats
};

// A tune: four phrases A A B A of a random walk over a major or minor scale.
struct Tune {
    std::vector<TuneNote> melody;
    int nTonic = 60;
    const int* scale = nullptr; // seven steps from the tonic
};

Tune MakeMelody(std::mt19937& random)
{
    static const int kMajor[] = {0, 2, 4, 5, 7, 9, 11};
    static const int kMinor[] = {0, 2, 3, 5, 7, 8, 10};
    const int* scale = random() % 2 ? kMajor : kMinor;
    const int nTonic = 60 + static_cast<int>(random() % 12);
    auto phrase = [&] {
        std::vector<TuneNote> notes;
        int nDegree = static_cast<int>(random() % 5);
        const int nLength = 12 + static_cast<int>(random() % 8);
        for (int i = 0; i < nLength; ++i) {
            const int r = static_cast<int>(random() % 100);
            const int nStep = r < 15 ? 0 : r < 60 ? (random() % 2 ? 1 : -1) : r < 85 ? (random() % 2 ? 2 : -2)
                                                                               : static_cast<int>(random() % 9) - 4;
            nDegree = std::clamp(nDegree + nStep, -3, 10);
            const int nOctave = nDegree < 0 ? -1 : nDegree / 7;
            const int nKey = nTonic + 12 * nOctave + scale[((nDegree % 7) + 7) % 7];
            static const int kLengths[] = {1, 2, 2, 2, 2, 3, 4};
            notes.push_back({nKey, kLengths[random() % 7]});
        }
        return notes;
    };
    const std::vector<TuneNote> a = phrase();
    const std::vector<TuneNote> b = phrase();
    Tune tune;
    for (const auto* p : {&a, &a, &b, &a})
        tune.melody.insert(tune.melody.end(), p->begin(), p->end());
    tune.nTonic = nTonic;
    tune.scale = scale;
    return tune;
}

// Where the chords stand to the melody.
enum class Arrangement {
    accompanied,     // chords and a bass in a track of their own, following the melody
    overChords,      // in the melody's channel, below it, the melody's note written first
    overChordsFirst, // the same, the chord's notes written first
    underChords,     // in the melody's channel, above it, the melody's note written first
    underChordsFirst // the same, the chord's notes written first
};

// The tune as a file. Accompanied: the melody in track 1, chords on the
// melody's note (its root, fifth and third below) and a bass in track 2. In
// the melody's channel: a progression I IV V I of the tune's key, a chord a
// bar, struck with each melody note, all below the melody's lowest note or
// above its highest.
Bytes TuneFile(const Tune& tune, Arrangement arrangement)
{
    constexpr std::uint32_t kHalfBeat = 48;
    struct Timed {
        std::uint32_t dwTime;
        int nOrder;
        Event event;
    };
    std::vector<Timed> lead;
    std::vector<Timed> accompaniment;
    int nLow = 127;
    int nHigh = 0;
    for (const TuneNote& note : tune.melody) {
        nLow = std::min(nLow, note.nKey);
        nHigh = std::max(nHigh, note.nKey);
    }
    const bool bOwnChannel = arrangement != Arrangement::accompanied;
    const bool bUnder = arrangement == Arrangement::underChords || arrangement == Arrangement::underChordsFirst;
    const bool bChordFirst = arrangement == Arrangement::overChordsFirst || arrangement == Arrangement::underChordsFirst;
    std::uint32_t dwTime = 0;
    int nOrder = 0;
    for (const TuneNote& note : tune.melody) {
        const std::uint32_t dwEnd = dwTime + kHalfBeat * static_cast<std::uint32_t>(note.nBeats2);
        std::vector<int> chord;
        if (!bOwnChannel) {
            const int nRoot = 48 + (note.nKey % 12);
            chord = {nRoot + 7, nRoot + 4, nRoot};
        } else {
            static const int kDegrees[] = {0, 3, 4, 0}; // I IV V I, a bar (eight half beats) each
            const int nDegree = kDegrees[dwTime / (8 * kHalfBeat) % 4];
            for (const int nThird : {0, 2, 4}) {
                const int d = nDegree + nThird;
                const int nClass = (tune.nTonic + tune.scale[d % 7]) % 12;
                int nKey = bUnder ? nHigh + 1 : nLow - 1;
                while (nKey % 12 != nClass)
                    nKey += bUnder ? 1 : -1;
                chord.push_back(nKey);
            }
        }
        if (!bChordFirst) {
            lead.push_back({dwTime, nOrder++, NoteOn(0, note.nKey)});
            lead.push_back({dwEnd, -1, NoteOff(0, note.nKey)});
        }
        std::vector<Timed>& chords = bOwnChannel ? lead : accompaniment;
        for (const int nKey : chord) {
            chords.push_back({dwTime, nOrder++, NoteOn(0, nKey, 50, 0)});
            chords.push_back({dwEnd, -1, NoteOff(0, nKey, 0, 0)});
        }
        if (bChordFirst) {
            lead.push_back({dwTime, nOrder++, NoteOn(0, note.nKey)});
            lead.push_back({dwEnd, -1, NoteOff(0, note.nKey)});
        }
        dwTime = dwEnd;
    }
    auto track = [](std::vector<Timed> timed) {
        std::stable_sort(timed.begin(), timed.end(), [](const Timed& x, const Timed& y) {
            return x.dwTime != y.dwTime ? x.dwTime < y.dwTime : x.nOrder < y.nOrder;
        });
        std::vector<Event> events;
        std::uint32_t dwAt = 0;
        for (Timed& t : timed) {
            t.event.delta = t.dwTime - dwAt;
            dwAt = t.dwTime;
            events.push_back(std::move(t.event));
        }
        return events;
    };
    if (bOwnChannel)
        return BuildFile({track(lead)});
    return BuildFile({track(lead), track(accompaniment)});
}

// The calling thread's processor time: the transcription's cost on one core,
// whatever else the machine runs meanwhile.
double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string Shell(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// The best of five runs of a command, in seconds.
double BestTime(const std::string& command)
{
    double dBest = 1e9;
    for (int i = 0; i < 5; ++i) {
        const double dStart = Now();
        Shell(command + " >/dev/null 2>&1");
        dBest = std::min(dBest, Now() - dStart);
    }
    return dBest;
}

struct Scores {
    int nQueries = 0;
    int nTop1 = 0;
    int nTop10 = 0;
    double dReciprocal = 0;
    void Add(int nRank) // 0: not found
    {
        ++nQueries;
        nTop1 += nRank == 1;
        nTop10 += nRank >= 1 && nRank <= 10;
        dReciprocal += nRank >= 1 ? 1.0 / nRank : 0.0;
    }
    void Print(const char* name) const
    {
        std::printf("%-42s top-1 %5.1f%%  top-10 %5.1f%%  MRR %.3f\n", name, 100.0 * nTop1 / nQueries,
                    100.0 * nTop10 / nQueries, dReciprocal / nQueries);
    }
};

std::string Quoted(const std::string& s)
{
    return "'" + s + "'";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: ear_bench MIDISEARCH [TUNES] [QUERIES]\n");
        return 2;
    }
    const std::string strMidisearch = std::filesystem::absolute(argv[1]).string();
    const int nTunes = argc > 2 ? std::atoi(argv[2]) : 1000;
    const int nQueries = argc > 3 ? std::atoi(argv[3]) : 200;
    constexpr int kUnrelated = 300;

    TempDir dir;
    const std::filesystem::path tunes = dir.path() / "tunes";
    std::filesystem::create_directories(tunes);
    setenv("XDG_CACHE_HOME", (dir.path() / "cache").c_str(), 1);
    std::mt19937 random(23);
    std::vector<std::vector<TuneNote>> melodies;
    std::vector<Arrangement> arrangements;
    std::vector<std::string> paths;
    std::vector<std::string> codes;
    CCachedCodeReader reader(nullptr);
    char name[64];
    for (int i = 0; i < nTunes + kUnrelated; ++i) {
        std::snprintf(name, sizeof name, "%s%05d.mid", i < nTunes ? "tune" : "other", i);
        const std::string strPath = (tunes / name).string();
        if (i < nTunes) {
            const Tune tune = MakeMelody(random);
            // A third accompanied in a track of their own, a third over
            // chords in the melody's channel, a third under them; in the
            // melody's channel every other one with the chord written first.
            const Arrangement arrangement = i % 3 == 0   ? Arrangement::accompanied
                                            : i % 3 == 1 ? (i % 2 ? Arrangement::overChords : Arrangement::overChordsFirst)
                                                         : (i % 2 ? Arrangement::underChords : Arrangement::underChordsFirst);
            melodies.push_back(tune.melody);
            arrangements.push_back(arrangement);
            WriteFile(strPath, TuneFile(tune, arrangement));
        } else {
            WriteFile(strPath, RandomSong(static_cast<std::uint32_t>(i), 4, 150));
        }
        paths.push_back(strPath);
        // What a search by ear matches: the melody line and the lines of
        // each track's channels.
        std::string code;
        reader.ReadEarCode(strPath, code);
        codes.push_back(code);
    }
    // midisearch orders hits of one distance by path: so does the ranking here.
    std::printf("%d tunes with accompaniment (a third in a track of their own, a third over chords in the melody's "
                "channel, a third under them; half of those with the chord written first) + %d unrelated files\n",
                nTunes, kUnrelated);

    Scores ours;
    Scores oursBy[5]; // by arrangement
    Scores melodyLineOnly;
    Scores pipeline;
    double dAudioSeconds = 0;
    double dTranscribeSeconds = 0;
    double dTranscribeWall = 0;
    std::string strTimingQuery;
    static const int kRates[] = {16000, 22050, 44100, 48000};
    for (int q = 0; q < nQueries; ++q) {
        const int nTune = static_cast<int>(random() % static_cast<unsigned>(nTunes));
        const std::vector<TuneNote>& melody = melodies[static_cast<std::size_t>(nTune)];
        const int nLength = 9 + static_cast<int>(random() % 6);
        const int nStart = static_cast<int>(random() % (melody.size() - static_cast<std::size_t>(nLength)));
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        // A key of the singer's own, in a register a voice reaches.
        int nShift = static_cast<int>(random() % 12) - 6;
        double dMean = 0;
        for (int i = 0; i < nLength; ++i)
            dMean += melody[static_cast<std::size_t>(nStart + i)].nKey + nShift;
        dMean /= nLength;
        const double dRegister = random() % 2 ? 52 : 64;
        while (dMean > dRegister + 6) { nShift -= 12; dMean -= 12; }
        while (dMean < dRegister - 6) { nShift += 12; dMean += 12; }
        const double dBeat = 60.0 / (90 + unit(random) * 50) * (0.8 + unit(random) * 0.45);
        std::vector<listentest::SungNote> sung;
        for (int i = 0; i < nLength; ++i) {
            const TuneNote& note = melody[static_cast<std::size_t>(nStart + i)];
            const bool bRepeatNext = i + 1 < nLength && melody[static_cast<std::size_t>(nStart + i + 1)].nKey == note.nKey;
            const double dGap = bRepeatNext || unit(random) < 0.3 ? 0.03 + unit(random) * 0.05 : 0.0;
            const double dSeconds = std::max(0.12, note.nBeats2 * dBeat / 2 - dGap);
            sung.push_back({dSeconds, note.nKey + nShift, dGap});
        }
        listentest::Voice voice;
        voice.nRate = kRates[random() % 4];
        voice.dDetune = unit(random) - 0.5;
        voice.dVibratoSemitones = unit(random) * 0.4;
        voice.dVibratoHz = 4.5 + unit(random) * 2;
        voice.dGlideSeconds = 0.02 + unit(random) * 0.08;
        voice.dSnrDb = 20;
        voice.nSeed = static_cast<std::uint32_t>(q + 1);
        const CRecording recording = listentest::Sing(sung, voice);
        const std::string strWav = (dir.path() / ("query" + std::to_string(q) + ".wav")).string();
        listentest::WriteWav(strWav, recording);
        if (q == 0)
            strTimingQuery = strWav;

        // This program: transcribed, then every file ranked.
        const CRecording fromFile = ReadAudioFile(strWav);
        const double dStart = ThreadSeconds();
        const double dWallStart = Now();
        const CTranscription heard = Transcribe(fromFile);
        dTranscribeSeconds += ThreadSeconds() - dStart;
        dTranscribeWall += Now() - dWallStart;
        dAudioSeconds += fromFile.Seconds();
        const std::string strQuery = MelodyCodeOfNotes(heard.notes);
        // The rank of the right tune among the files, matched against their
        // ear codes, and against their melody lines alone (the first line:
        // what the search matched before it took the other lines).
        auto rankOf = [&](bool bMelodyLineOnly) {
            if (strQuery.empty())
                return 0;
            std::vector<int> distances;
            for (const std::string& code : codes)
                distances.push_back(SungMelodyDistance(
                    strQuery, bMelodyLineOnly ? std::string_view(code).substr(0, code.find('|')) : code));
            const int nRight = distances[static_cast<std::size_t>(nTune)];
            int n = 1;
            for (std::size_t f = 0; f < codes.size(); ++f)
                n += distances[f] < nRight || (distances[f] == nRight && static_cast<int>(f) < nTune);
            return n;
        };
        const int nRank = rankOf(false);
        ours.Add(nRank);
        melodyLineOnly.Add(rankOf(true));
        oursBy[static_cast<int>(arrangements[static_cast<std::size_t>(nTune)])].Add(nRank);

        // The yardstick: aubionotes' notes (the first twelve) into today's
        // near search in every key, without harmony notes.
        std::string strNames;
        int nNames = 0;
        const std::string strNotes = Shell("aubionotes -i " + Quoted(strWav) + " 2>/dev/null");
        for (std::size_t nAt = 0; nAt < strNotes.size() && nNames < 12;) {
            const std::size_t nEnd = std::min(strNotes.find('\n', nAt), strNotes.size());
            const std::string line = strNotes.substr(nAt, nEnd - nAt);
            nAt = nEnd + 1;
            if (std::count(line.begin(), line.end(), '\t') != 2)
                continue;
            const int nMidi = static_cast<int>(std::lround(std::atof(line.c_str())));
            strNames += std::string(nNames ? " " : "") +
                        CNoteEntry::NoteListItems()[static_cast<std::size_t>(nMidi % 12)];
            ++nNames;
        }
        int nPipelineRank = 0;
        if (nNames > 0) {
            const int nWrong = MaxWrongNotes(static_cast<std::size_t>(nNames));
            const std::string strHits =
                Shell(Quoted(strMidisearch) + " --every-key --ignore-harmony --wrong-notes " + std::to_string(nWrong) +
                      " --melody " + Quoted(strNames) + " " + Quoted(tunes.string()) + " 2>/dev/null");
            int nLine = 0;
            for (std::size_t nAt = 0; nAt < strHits.size();) {
                const std::size_t nEnd = std::min(strHits.find('\n', nAt), strHits.size());
                ++nLine;
                if (strHits.substr(nAt, nEnd - nAt).ends_with(paths[static_cast<std::size_t>(nTune)])) {
                    nPipelineRank = nLine;
                    break;
                }
                nAt = nEnd + 1;
            }
        }
        pipeline.Add(nPipelineRank);
    }
    std::printf("%d sung queries of 9-14 notes (own key, up to 0.5 semitone out of tune, 0.8-1.25x tempo, "
                "20 dB SNR):\n",
                nQueries);
    ours.Print("this program (transcription, ranking)");
    const char* const kArrangements[] = {"  accompanied in a track of their own", "  over chords, melody written first",
                                         "  over chords, chord written first", "  under chords, melody written first",
                                         "  under chords, chord written first"};
    for (int a = 0; a < 5; ++a)
        if (oursBy[a].nQueries > 0)
            oursBy[a].Print(kArrangements[a]);
    melodyLineOnly.Print("the melody line alone (the search before)");
    pipeline.Print("aubionotes + midisearch --wrong-notes");

    // Time from the end of a recording to the results, the cache warm.
    const std::string strDir = Quoted(tunes.string());
    auto cacheBytes = [&](const std::filesystem::path& cache) {
        return Shell("cat " + Quoted((cache / "midi").string()) + "/codes.sqlite* | wc -c");
    };
    Shell(Quoted(strMidisearch) + " --every-key --melody 'C D E' " + strDir + " >/dev/null 2>&1");
    const double dHum = BestTime(Quoted(strMidisearch) + " --hum " + Quoted(strTimingQuery) + " " + strDir);
    const double dExact = BestTime(Quoted(strMidisearch) + " --every-key --melody 'C D E F G A' " + strDir);
    const double dFind = BestTime("find " + strDir + " -name '*.mid' -printf '%s %T@ %i\\n'");
    std::printf("%d cached files: midisearch --hum %.3f s, --every-key --melody (exact) %.3f s (%.2fx), "
                "find -printf %.3f s (%.1fx)\n",
                nTunes + kUnrelated, dHum, dExact, dHum / dExact, dFind, dHum / dFind);
    std::printf("cache file: %s", cacheBytes(dir.path() / "cache").c_str());
    // An earlier midisearch (EAR_BENCH_BEFORE) over the same files, with a
    // cache of its own: its exact search and its cache's size.
    if (const char* szBefore = std::getenv("EAR_BENCH_BEFORE")) {
        const std::string strBefore = Quoted(std::filesystem::absolute(szBefore).string());
        const std::string strEnv = "XDG_CACHE_HOME=" + Quoted((dir.path() / "cache-before").string()) + " ";
        Shell(strEnv + strBefore + " --every-key --melody 'C D E' " + strDir + " >/dev/null 2>&1");
        const double dBeforeExact = BestTime(strEnv + strBefore + " --every-key --melody 'C D E F G A' " + strDir);
        const double dBeforeHum = BestTime(strEnv + strBefore + " --hum " + Quoted(strTimingQuery) + " " + strDir);
        std::printf("before (%s): --every-key --melody (exact) %.3f s, --hum %.3f s, cache file: %s", szBefore,
                    dBeforeExact, dBeforeHum, cacheBytes(dir.path() / "cache-before").c_str());
    }
    std::printf("transcription: %.1f s of recordings in %.2f s of processor time on one core, %.0fx real time "
                "(%.2f s, %.0fx, by the clock on the wall)\n",
                dAudioSeconds, dTranscribeSeconds, dAudioSeconds / dTranscribeSeconds, dTranscribeWall,
                dAudioSeconds / dTranscribeWall);
    // EAR_BENCH_KEEP names a folder to keep the files and the timed query in.
    if (const char* szKeep = std::getenv("EAR_BENCH_KEEP"))
        Shell("mkdir -p " + Quoted(szKeep) + " && cp -r " + strDir + " " + Quoted(strTimingQuery) + " " + Quoted(szKeep));
    // The load the figures were taken under: the machine is shared.
    std::printf("load average during the run: %s", Shell("cut -d' ' -f1-3 /proc/loadavg").c_str());
    return 0;
}
