// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// midisearch --hum, --contour and --transcribe over files made from tables of
// notes and recordings made by the synthetic singer.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "EarSearch.h"
#include "MelodySearchCommand.h"
#include "MidiWriter.h"
#include "Options.h"
#include "SungVoice.h"

using namespace miditest;

namespace {

struct ToolRun {
    int nStatus = 0;
    std::string out;
    std::string err;
};

// The text written to a stream in memory.
class MemoryStream {
public:
    MemoryStream() : m_pFile(open_memstream(&m_pText, &m_nSize)) {}
    ~MemoryStream()
    {
        std::fclose(m_pFile);
        std::free(m_pText);
    }
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;
    std::FILE* get() const { return m_pFile; }
    std::string Text()
    {
        std::fflush(m_pFile);
        return std::string(m_pText, m_nSize);
    }

private:
    char* m_pText = nullptr;
    std::size_t m_nSize = 0;
    std::FILE* m_pFile;
};

ToolRun RunTool(std::vector<std::string> args)
{
    args.insert(args.begin(), "midisearch");
    std::vector<const char*> argv;
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    MemoryStream out;
    MemoryStream err;
    ToolRun run;
    try {
        const CSearchOptions options = ParseOptions(static_cast<int>(argv.size()), argv.data());
        run.nStatus = options.mode == CSearchOptions::Mode::Transcribe ? RunTranscription(options, out.get(), err.get())
                                                                       : RunMelodySearch(options, out.get(), err.get());
    } catch (const CUsageError& e) {
        std::fprintf(err.get(), "%s\n", e.what());
        run.nStatus = 2;
    }
    run.out = out.Text();
    run.err = err.Text();
    return run;
}

// A folder of three tunes and recordings of the first one sung.
class EarFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteFile(m_dir / "twinkle.mid", BuildFile({Melody({60, 60, 67, 67, 69, 69, 67, 65, 65, 64, 64, 62, 62, 60})}));
        WriteFile(m_dir / "scale.mid", BuildFile({Melody({60, 62, 64, 65, 67, 69, 71, 72, 74, 76})}));
        WriteFile(m_dir / "mary.mid", BuildFile({Melody({64, 62, 60, 62, 64, 64, 64, 62, 62, 62, 64, 67, 67})}));
        listentest::Voice voice;
        voice.dDetune = 0.3;
        voice.dSnrDb = 20;
        voice.nRate = 44100;
        std::vector<listentest::SungNote> notes;
        for (const int key : {55, 55, 62, 62, 64, 65, 62, 60, 60, 59}) // a fifth lower, one note wrong
            notes.push_back({0.3, key, 0.04});
        listentest::WriteWav(m_dir / "hum.wav", listentest::Sing(notes, voice), 2);
        listentest::WriteWav(m_dir / "silence.wav", CRecording{std::vector<float>(16000, 0.0f), 16000});
        std::ofstream(m_dir / "notes.txt") << "not a recording";
    }
    TempDir m_dir;
    std::string Tunes() const { return m_dir.path().string(); }
};

} // namespace

TEST_F(EarFixture, HumRanksTheSungTuneFirst)
{
    const std::string strTwinkle = m_dir / "twinkle.mid";
    // Once reading the files, once from the cache of file codes.
    for (int nRun = 0; nRun < 2; ++nRun) {
        const ToolRun run = RunTool({"--hum", m_dir / "hum.wav", Tunes()});
        EXPECT_EQ(run.nStatus, 0) << run.err;
        EXPECT_EQ(run.out, "1\t" + strTwinkle + "\n");
    }
    const ToolRun where = RunTool({"--hum", m_dir / "hum.wav", "--top", "1", "--where", Tunes()});
    EXPECT_EQ(where.out, "1\t" + strTwinkle + "\t1\t1\t1:1\t0.000\n");
}

TEST_F(EarFixture, ContourRanksByDistanceAndTopCuts)
{
    // Steps of "mary": D D U U R R D R R U U R.
    const ToolRun run = RunTool({"--contour", "*DDUURRDRRUUR", Tunes()});
    EXPECT_EQ(run.nStatus, 0);
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "0\t" + (m_dir / "mary.mid"));
    const ToolRun top = RunTool({"--contour", "UUUUU", "--top", "1", Tunes()});
    EXPECT_EQ(top.out, "0\t" + (m_dir / "scale.mid") + "\n");
    // Far from every tune: nothing printed.
    EXPECT_EQ(RunTool({"--contour", "DDDDDDDDDD", Tunes()}).nStatus, 1);
    // Where: the first note of the steps found, here mary's fifth (E E E D
    // D D E), the one wrong step (D for R) counted.
    const ToolRun where = RunTool({"--contour", "RRDDRU", "--top", "1", "--where", Tunes()});
    EXPECT_EQ(where.out, "1\t" + (m_dir / "mary.mid") + "\t1\t1\t2:1\t2.000\n");
}

TEST_F(EarFixture, MelodyUnderChordsInItsChannelIsFound)
{
    // Twinkle again, the lowest voice under a chord struck with each note in
    // its own channel, the chord written first; and the scale over chords
    // written first.
    const TempDir chords;
    auto withChords = [](std::initializer_list<int> keys, bool bUnder) {
        return BuildFile({MelodyWithChords(keys, bUnder)});
    };
    const std::string strUnder = chords / "under.mid";
    WriteFile(strUnder, withChords({60, 60, 67, 67, 69, 69, 67, 65, 65, 64, 64, 62, 62, 60}, true));
    WriteFile(chords / "scale.mid", withChords({60, 62, 64, 65, 67, 69, 71, 72, 74, 76}, false));
    // Twinkle's steps: R D R U R D D R U R D ... (a fifth up is a fourth
    // down). With --where the position of the run found, on the line found:
    // under the chords the bottom line, over chords written first the top.
    struct Case {
        const char* name;
        std::vector<std::string> query;
        std::string expected;
    } cases[] = {
        {"hummed", {"--hum", m_dir / "hum.wav"}, "1\t" + strUnder + "\n"},
        {"contour", {"--contour", "RDRURDDR"}, "0\t" + strUnder + "\n"},
        {"contour over chords", {"--contour", "UUUUUUUU"}, "0\t" + (chords / "scale.mid") + "\n"},
        {"hummed, where", {"--hum", m_dir / "hum.wav", "--where"}, "1\t" + strUnder + "\t1\t1\t1:1\t0.000\n"},
        // From the fourth note (G) on.
        {"contour, where", {"--contour", "URDDRD", "--where"}, "0\t" + strUnder + "\t1\t1\t1:4\t1.500\n"},
        {"contour over chords, where", {"--contour", "UUUUUUUU", "--where"},
         "0\t" + (chords / "scale.mid") + "\t1\t1\t1:1\t0.000\n"},
    };
    // A typed search first enters the files in the cache without their
    // lines. Then once reading the files again, once from the cache.
    EXPECT_LT(RunTool({"--melody", "C D E", chords.path().string()}).nStatus, 2); // hits or none, no error
    for (int nRun = 0; nRun < 2; ++nRun) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", run " + std::to_string(nRun));
            std::vector<std::string> args = c.query;
            args.insert(args.end(), {"--top", "1", chords.path().string()});
            const ToolRun run = RunTool(args);
            EXPECT_EQ(run.nStatus, 0) << run.err;
            EXPECT_EQ(run.out, c.expected);
        }
    }
}

// Files that cannot be among the best hits are passed over, on the strength
// of the hits the cached codes give. A cached hit that never comes (its file
// gone, or one the walk does not take) must not cost the hit that is best.
TEST_F(EarFixture, CachedHitsThatDoNotComeLeaveTheBestHitPrinted)
{
    struct Case {
        const char* szName;
        const char* szCached; // searched alone first, then gone or not walked
        bool bRemove;
    } cases[] = {
        {"its file is gone", "gone.mid", true},
        {"its file is not named .mid", "other.kar", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        const TempDir dir;
        const std::string strCached = dir / c.szCached;
        const std::string strNear = dir / "near.mid";
        WriteFile(strCached, BuildFile({Melody({60, 62, 64, 65, 67, 69})}));   // UUUUU: distance 0
        WriteFile(strNear, BuildFile({Melody({60, 62, 64, 65, 64, 67, 69})})); // UUUDUU: distance 1
        EXPECT_EQ(RunTool({"--contour", "UUUUU", strCached}).out, "0\t" + strCached + "\n");
        if (c.bRemove)
            std::filesystem::remove(strCached);
        const ToolRun run = RunTool({"--contour", "UUUUU", "--top", "1", dir.path().string()});
        EXPECT_EQ(run.nStatus, 0) << run.err;
        EXPECT_EQ(run.out, "1\t" + strNear + "\n");
    }
}

// However many files there are, the best N printed are the first N of the
// whole ranking: the files passed over, and the hits let go, as the search
// goes could not have been among them. Random tunes, many of them as near
// as each other, so that ties fall to the paths' order.
TEST_F(EarFixture, TheBestHitsAreTheFirstOfTheWholeRanking)
{
    const TempDir dir;
    std::mt19937 rng(7);
    // Notes of the hummed tune's scale: many files come near it.
    constexpr int kScale[] = {60, 62, 64, 65, 67, 69};
    for (int i = 0; i < 1000; ++i) {
        std::vector<int> keys;
        const int nNotes = std::uniform_int_distribution<int>(4, 120)(rng);
        for (int n = 0; n < nNotes; ++n)
            keys.push_back(kScale[std::uniform_int_distribution<std::size_t>(0, 5)(rng)]);
        if (i % 50 == 7) // the hummed tune, now and then, with a wrong note or two
            for (const int key : {60, 60, 67, 67, 69, 69 + i % 3, 67, 65, 65, 64, 64 + i % 2, 62})
                keys.push_back(key);
        std::vector<Event> events;
        for (const int key : keys) {
            events.push_back(NoteOn(0, key, 64, 0));
            events.push_back(NoteOff(96, key, 0, 0));
        }
        const std::filesystem::path sub = dir.path() / ("sub" + std::to_string(i % 9));
        std::filesystem::create_directories(sub);
        WriteFile(sub / ("t" + std::to_string(i) + ".mid"), BuildFile({events}));
    }
    auto lines = [](const std::string& text, std::size_t n) {
        std::size_t nAt = 0;
        for (std::size_t i = 0; i < n && nAt != std::string::npos; ++i)
            nAt = text.find('\n', nAt) == std::string::npos ? std::string::npos : text.find('\n', nAt) + 1;
        return nAt == std::string::npos ? text : text.substr(0, nAt);
    };
    const std::vector<std::vector<std::string>> queries = {
        {"--hum", m_dir / "hum.wav"}, {"--contour", "UDUDUDUD"}, {"--contour", "RURURDDD"}};
    // Once reading the files, once from the cache of file codes.
    for (int nRun = 0; nRun < 2; ++nRun) {
        for (const std::vector<std::string>& query : queries) {
            SCOPED_TRACE(query[1] + " run " + std::to_string(nRun));
            std::vector<std::string> args = query;
            args.insert(args.end(), {"--top", "5000", dir.path().string()});
            const std::string strAll = RunTool(args).out;
            ASSERT_GT(std::count(strAll.begin(), strAll.end(), '\n'), 300);
            for (const char* szTop : {"1", "3", "40"}) {
                args = query;
                args.insert(args.end(), {"--top", szTop, dir.path().string()});
                EXPECT_EQ(RunTool(args).out, lines(strAll, static_cast<std::size_t>(std::atoi(szTop)))) << szTop;
            }
        }
    }
}

TEST_F(EarFixture, TranscribePrintsTheNotesHeard)
{
    const ToolRun run = RunTool({"--transcribe", m_dir / "hum.wav"});
    EXPECT_EQ(run.nStatus, 0);
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "0.210\t0.291\t55\tG3");
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 10);
    EXPECT_NE(run.out.find("\t59\tB3\n"), std::string::npos);
}

TEST_F(EarFixture, BadRecordingsAndCommandLines)
{
    struct Case {
        std::vector<std::string> args;
        int nStatus;
        std::string strMessage;
    } cases[] = {
        {{"--hum", m_dir / "silence.wav", Tunes()}, 1, "silence.wav: no tune was heard"},
        {{"--transcribe", m_dir / "silence.wav"}, 1, "silence.wav: no tune was heard"},
        {{"--hum", m_dir / "notes.txt", Tunes()}, 2, "notes.txt: not an audio file"},
        {{"--transcribe", m_dir / "gone.wav"}, 2, "gone.wav: No such file or directory"},
        {{"--contour", "UPDOWN", Tunes()}, 2, "\"P\" is none of them"},
        {{"--contour", "*", Tunes()}, 2, "at least one step"},
        {{"--hum", m_dir / "hum.wav", "--top", "0", Tunes()}, 2, "--top needs"},
        {{"--hum", m_dir / "hum.wav", "--top", "3x", Tunes()}, 2, "--top needs"},
        {{"--hum", m_dir / "hum.wav", "--every-key", Tunes()}, 2, "take no --every-key"},
        {{"--hum", m_dir / "hum.wav", "--melody", "C D", Tunes()}, 2, "give one of"},
        {{"--melody", "C D", "--top", "3", Tunes()}, 2, "--top goes with"},
        {{"--transcribe", m_dir / "hum.wav", Tunes()}, 2, "takes no other options"},
        {{"--hum"}, 2, "--hum needs an audio FILE"},
        {{"--contour", "UD"}, 2, "no PATH given"},
    };
    for (const Case& c : cases) {
        std::string strTrace;
        for (const std::string& arg : c.args)
            strTrace += arg + " ";
        SCOPED_TRACE(strTrace);
        const ToolRun run = RunTool(c.args);
        EXPECT_EQ(run.nStatus, c.nStatus);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.strMessage), std::string::npos) << run.err;
    }
}
