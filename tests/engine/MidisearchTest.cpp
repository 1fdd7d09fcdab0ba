// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "MIDIFileReader.h"
#include "MelodySearchCommand.h"
#include "MidiFileWalk.h"
#include "MidiWriter.h"
#include "OutputParsing.h"
#include "UnreadableFolder.h"
#include "Options.h"
#include "ParallelReader.h"
#include "ProgressLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <map>
#include <fcntl.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace miditest;

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// A temporary stream and its text once written.
class Capture {
public:
    Capture() : m_file(std::tmpfile()) {}
    std::FILE* get() const { return m_file.get(); }
    std::string Text() const
    {
        std::fflush(m_file.get());
        std::rewind(m_file.get());
        std::string text;
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, m_file.get())) > 0)
            text.append(buf, n);
        return text;
    }

private:
    std::unique_ptr<std::FILE, FileCloser> m_file;
};

struct RunResult {
    int status;
    std::string out;
    std::string err;
};

// Runs midisearch writing its output to out.
int RunToolTo(std::FILE* out, std::FILE* err, std::vector<const char*> args)
{
    args.insert(args.begin(), "midisearch");
    try {
        const CSearchOptions options = ParseOptions(static_cast<int>(args.size()), args.data());
        return options.mode == CSearchOptions::Mode::Code ? RunCodeListing(options, out, err)
                                                          : RunMelodySearch(options, out, err);
    } catch (const CUsageError& e) {
        std::fprintf(err, "%s\n", e.what());
        return 2;
    }
}

RunResult RunTool(std::vector<const char*> args)
{
    args.insert(args.begin(), "midisearch");
    Capture out;
    Capture err;
    int status;
    try {
        const CSearchOptions options = ParseOptions(static_cast<int>(args.size()), args.data());
        status = options.mode == CSearchOptions::Mode::Code ? RunCodeListing(options, out.get(), err.get())
                                                            : RunMelodySearch(options, out.get(), err.get());
    } catch (const CUsageError& e) {
        std::fprintf(err.get(), "%s\n", e.what());
        status = 2;
    }
    return {status, out.Text(), err.Text()};
}

TEST(MidisearchOptions, Table)
{
    const struct {
        std::vector<const char*> args;
        bool ok;
        CSearchOptions::Mode mode;
    } cases[] = {
        {{"--melody", "C D", "dir"}, true, CSearchOptions::Mode::Search},
        {{"--melody=C D", "--every-key", "--ignore-harmony", "a.mid", "b"}, true, CSearchOptions::Mode::Search},
        {{"--code", "a.mid"}, true, CSearchOptions::Mode::Code},
        {{"--code", "--ignore-harmony", "--", "--odd-name.mid"}, true, CSearchOptions::Mode::Code},
        {{"--help"}, true, CSearchOptions::Mode::Help},
        {{"-h", "--bogus"}, false, CSearchOptions::Mode::Help},
        {{"dir"}, false, CSearchOptions::Mode::Search},              // no melody
        {{"--melody", "C"}, false, CSearchOptions::Mode::Search},    // no path
        {{"--melody"}, false, CSearchOptions::Mode::Search},         // no value
        {{"--code"}, false, CSearchOptions::Mode::Code},             // no file
        {{"--code", "--melody", "C", "a.mid"}, false, CSearchOptions::Mode::Code},
        {{"--frobnicate", "--melody", "C", "d"}, false, CSearchOptions::Mode::Search},
        {{"--wrong-notes", "3", "--melody", "C", "d"}, true, CSearchOptions::Mode::Search},
        {{"--wrong-notes=0", "--melody", "C", "d"}, true, CSearchOptions::Mode::Search},
        {{"--wrong-notes", "4", "--melody", "C", "d"}, false, CSearchOptions::Mode::Search},
        {{"--wrong-notes", "-1", "--melody", "C", "d"}, false, CSearchOptions::Mode::Search},
        {{"--wrong-notes", "1x", "--melody", "C", "d"}, false, CSearchOptions::Mode::Search},
        {{"--melody", "C", "d", "--wrong-notes"}, false, CSearchOptions::Mode::Search},
        {{"--code", "--wrong-notes", "1", "a.mid"}, false, CSearchOptions::Mode::Code},
        {{"--code", "--where", "a.mid"}, false, CSearchOptions::Mode::Code},
        {{"--where", "--melody", "C", "d"}, true, CSearchOptions::Mode::Search},
        {{"--clear-cache"}, true, CSearchOptions::Mode::ClearCache},
        {{"--clear-cache", "--melody", "C", "d"}, true, CSearchOptions::Mode::Search},
        {{"--clear-cache", "--every-key"}, false, CSearchOptions::Mode::Search}, // a search without melody
        {{"--no-cache", "--melody", "C", "d"}, true, CSearchOptions::Mode::Search},
        {{"--no-cache"}, false, CSearchOptions::Mode::Search},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv = c.args;
        argv.insert(argv.begin(), "midisearch");
        std::string joined;
        for (const char* a : c.args)
            joined += std::string(a) + " ";
        if (!c.ok) {
            EXPECT_THROW(ParseOptions(static_cast<int>(argv.size()), argv.data()), CUsageError) << joined;
            continue;
        }
        const CSearchOptions o = ParseOptions(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(o.mode, c.mode) << joined;
    }
    const char* argv[] = {"midisearch", "--every-key", "--melody", "C  Eb\tg", "x", "y"};
    const CSearchOptions o = ParseOptions(6, argv);
    EXPECT_TRUE(o.bEveryKey);
    EXPECT_FALSE(o.bIgnoreHarmony);
    EXPECT_EQ(SplitNoteNames(o.strMelody), (std::vector<std::string>{"C", "Eb", "g"}));
    EXPECT_EQ(o.paths, (std::vector<std::string>{"x", "y"}));

    // An option given twice takes its last value; an unknown one is named.
    const char* twice[] = {"midisearch", "--melody", "C", "--dsn=a", "--melody", "D E", "--dsn", "b", "x"};
    const CSearchOptions t = ParseOptions(9, twice);
    EXPECT_EQ(t.strMelody, "D E");
    EXPECT_EQ(t.strDsn, "b");
    const char* unknown[] = {"midisearch", "--melody", "C", "--frobnicate", "x"};
    try {
        ParseOptions(5, unknown);
        ADD_FAILURE() << "no usage error";
    } catch (const CUsageError& e) {
        EXPECT_STREQ(e.what(), "unknown option --frobnicate");
    }
}

class Midisearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_bStopRequested = false;
        WriteFile(m_dir.path() / "a.mid", BuildFile({Melody({60, 62, 64})}));      // C D E
        std::filesystem::create_directories(m_dir.path() / "sub");
        WriteFile(m_dir.path() / "sub/B.MID", BuildFile({Melody({61, 63, 65})})); // C# D# F
        WriteFile(m_dir.path() / "sub/low.mid", BuildFile({Melody({59, 61, 63})})); // one semitone below
        WriteFile(m_dir.path() / "chord.mid",
                  BuildFile({{NoteOn(0, 60), NoteOn(0, 55), NoteOff(96, 60), NoteOff(0, 55), NoteOn(0, 62),
                              NoteOff(96, 62), NoteOn(0, 64), NoteOff(96, 64)}})); // C (G under it) D E
        WriteFile(m_dir.path() / "a.txt", BuildFile({Melody({60, 62, 64})}));       // not a .mid name
    }
    void TearDown() override { g_bStopRequested = false; }

    std::string Root() const { return m_dir.path().string(); }

    // The hits a single-threaded walk finds, in walk order.
    std::string Expected(const std::vector<std::string>& hits)
    {
        std::string out;
        WalkMidiFiles(Root(), [&](const std::string& p) {
            for (const std::string& h : hits)
                if (p == Root() + "/" + h)
                    out += p + "\n";
        });
        return out;
    }

    TempDir m_dir;
};

TEST_F(Midisearch, FindsMatchingFilesInWalkOrder)
{
    const std::string root = Root();
    const struct {
        std::vector<const char*> flags;
        std::vector<std::string> hits;
    } cases[] = {
        {{}, {"a.mid"}},                                          // chord.mid has G between C and D
        {{"--ignore-harmony"}, {"a.mid", "chord.mid"}},
        {{"--every-key"}, {"a.mid", "sub/B.MID", "sub/low.mid"}}, // one semitone below is found too
    };
    for (const auto& c : cases) {
        std::vector<const char*> args = c.flags;
        args.insert(args.end(), {"--melody", "C D E", root.c_str()});
        const RunResult r = RunTool(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, Expected(c.hits)) << c.flags.size();
        EXPECT_EQ(r.err, "");
    }
    const RunResult none = RunTool({"--melody", "b b b", root.c_str()});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "");
}

// Symbolic links: to a folder outside, a loop, a link into a folder walked
// anyway, a second way to a file, dangling ones. Each matching file is printed
// once, and a dangling link is not reported.
TEST_F(Midisearch, FollowsSymbolicLinksAndPrintsEachFileOnce)
{
    namespace fs = std::filesystem;
    TempDir outside;
    WriteFile(outside / "x.mid", BuildFile({Melody({60, 62, 64})})); // C D E
    WriteFile(outside / "y.mid", BuildFile({Melody({60, 60, 60})}));
    const fs::path root = m_dir.path();
    fs::create_directory_symlink(outside.path(), root / "link");
    fs::create_directory_symlink("..", root / "sub/up");
    fs::create_directory_symlink("sub", root / "again");
    fs::create_symlink("a.mid", root / "alias.mid");
    fs::create_directory_symlink(root / "missing", root / "gone");
    fs::create_symlink(root / "missing.mid", root / "gone.mid");

    const std::string rootArg = Root();
    const std::string outsideArg = outside.path().string();
    const std::vector<std::vector<const char*>> runs = {
        {rootArg.c_str()}, {rootArg.c_str(), outsideArg.c_str()}, {outsideArg.c_str(), rootArg.c_str()}};
    std::vector<std::string> expected{fs::canonical(root / "a.mid").string(), fs::canonical(outside / "x.mid").string()};
    std::sort(expected.begin(), expected.end());
    for (const auto& paths : runs) {
        std::vector<const char*> args{"--melody", "C D E"};
        args.insert(args.end(), paths.begin(), paths.end());
        const RunResult r = RunTool(args);
        EXPECT_EQ(r.status, 0) << paths.front();
        EXPECT_EQ(r.err, "") << paths.front();
        std::vector<std::string> printed;
        std::istringstream lines(r.out);
        for (std::string line; std::getline(lines, line);)
            printed.push_back(fs::canonical(line).string());
        std::sort(printed.begin(), printed.end());
        EXPECT_EQ(printed, expected) << paths.front() << " first:\n" << r.out;
    }
}

TEST_F(Midisearch, FilesAreSearchedAsGivenAndMissingOnesReported)
{
    const std::string txt = Root() + "/a.txt";
    const std::string missing = Root() + "/missing.mid";
    const std::string a = Root() + "/a.mid";
    const RunResult r = RunTool({"--melody", "c d e", txt.c_str(), missing.c_str(), a.c_str()});
    EXPECT_EQ(r.status, 2); // the hits are printed, and the missing file makes the run fail
    EXPECT_EQ(r.out, txt + "\n" + a + "\n");
    EXPECT_EQ(r.err, "midisearch: " + missing + " was not found.\n");
}

// A file deeper than PATH_MAX is read as the walk finds it (relative to its
// folder), with and without the cache; a pipe named .mid is said to be no
// regular file, and not waited on.
TEST(MidisearchFiles, LongPathsAreReadAndOddFilesNamed)
{
    TempDir dir;
    const Bytes song = BuildFile({Melody({60, 62, 64})});
    const std::string deep = WriteDeepFile(dir.path(), "deep.mid", song);
    ASSERT_EQ(::mkfifo((dir / "pipe.mid").c_str(), 0600), 0);

    CMIDIFileReader reader;
    EXPECT_EQ(reader.ReadCode(deep, false), "cde");
    CFileStamp stamp;
    EXPECT_TRUE(StatFileStamp(deep, stamp));
    EXPECT_EQ(stamp.nSize, song.size());

    const std::string root = dir.path().string();
    const std::string pipe = dir / "pipe.mid";
    for (const char* szCache : {"--no-cache", "", ""}) {
        std::vector<const char*> args = {"--melody", "C D E", root.c_str(), pipe.c_str()};
        if (*szCache)
            args.insert(args.begin(), szCache);
        const RunResult r = RunTool(args);
        EXPECT_EQ(r.status, 2) << r.err; // the pipe could not be read
        EXPECT_EQ(r.out, deep + "\n") << szCache;
        EXPECT_NE(r.err.find(pipe + " is not a regular file.\n"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("invalid path"), std::string::npos) << r.err;
    }
}

TEST_F(Midisearch, BadNotesPrintTheBoxMessage)
{
    const std::string root = Root();
    const struct {
        const char* melody;
        const char* message;
    } cases[] = {
        {"C H", "midisearch: Invalid Note\n"},
        {"C \xc3\xa9#", "midisearch: Invalid Note\n"}, // two characters, three bytes
        {"C##", "midisearch: Only Two Characters Allowed\n"},
        {"C D E F G A B c DB", "midisearch: Invalid Note\n"},
        {"", "midisearch: Enter a Melody\n"},
        {"   ", "midisearch: Enter a Melody\n"},
        {"c d e f g a b c d e f g a", "midisearch: a melody has at most twelve notes; 13 were given\n"},
    };
    for (const auto& c : cases) {
        const RunResult r = RunTool({"--melody", c.melody, root.c_str()});
        EXPECT_EQ(r.status, 2) << c.melody;
        EXPECT_EQ(r.err, c.message) << c.melody;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(RunTool({"--melody", "c d e f g a b c d e f g", root.c_str()}).status, 1); // twelve are fine
}

// Files holding the melody C D E F G exactly and with one or two wrong notes.
TEST(MidisearchWrongNotes, HitsRankedFewestWrongNotesFirstThenByPath)
{
    TempDir dir;
    const std::string root = dir.path().string();
    WriteFile(dir.path() / "two.mid", BuildFile({Melody({60, 63, 64, 66, 67})}));       // two replaced
    WriteFile(dir.path() / "b-one.mid", BuildFile({Melody({60, 62, 65, 67})}));         // E missing
    WriteFile(dir.path() / "exact.mid", BuildFile({Melody({48, 60, 62, 64, 65, 67})}));
    WriteFile(dir.path() / "A-one.mid", BuildFile({Melody({60, 62, 64, 64, 65, 67})})); // an extra E
    WriteFile(dir.path() / "far.mid", BuildFile({Melody({67, 65, 64, 62, 60})}));
    auto line = [&](int nWrong, const char* name) { return std::to_string(nWrong) + "\t" + root + "/" + name + "\n"; };

    RunResult r = RunTool({"--wrong-notes", "2", "--melody", "C D E F G", root.c_str()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, line(0, "exact.mid") + line(1, "A-one.mid") + line(1, "b-one.mid") + line(2, "two.mid"));
    EXPECT_EQ(r.err, "");

    r = RunTool({"--wrong-notes=1", "--melody", "D E F# G A", root.c_str()}); // not in this key
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    r = RunTool({"--wrong-notes=1", "--every-key", "--melody", "D E F# G A", root.c_str()});
    EXPECT_EQ(r.out, line(0, "exact.mid") + line(1, "A-one.mid") + line(1, "b-one.mid"));

    // Allowing none is the exact search, still with the number on each line.
    r = RunTool({"--wrong-notes", "0", "--melody", "C D E F G", root.c_str()});
    EXPECT_EQ(r.out, line(0, "exact.mid"));

    // Five notes allow two wrong notes, not three.
    r = RunTool({"--wrong-notes", "3", "--melody", "C D E F G", root.c_str()});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "midisearch: Too many wrong notes for a melody of 5 notes\n");
    EXPECT_EQ(r.out, "");
}

// --where puts the position of the melody's first note after each path.
TEST(MidisearchWhere, HitLinesCarryThePosition)
{
    TempDir dir;
    // One second a quarter from a tempo in the first track; the melody in the
    // second track on channel 10, on the second beat.
    const std::string late = dir / "late.mid";
    WriteFile(late, BuildFile({{Meta(0, 0x51, "\x0f\x42\x40")},
                               {NoteOn(0, 71, 64, 9), NoteOff(96, 71, 0, 9), NoteOn(0, 60, 64, 9),
                                NoteOff(96, 60, 0, 9), NoteOn(0, 62, 64, 9), NoteOff(96, 62, 0, 9),
                                NoteOn(0, 64, 64, 9), NoteOff(96, 64, 0, 9)}}));
    // 25 frames of 40 ticks a second: the melody half a second in, no bars.
    const std::string smpte = dir / "smpte.mid";
    WriteFile(smpte, Concat({Header(0, 1, 0xE728), Chunk("MTrk", TrackData({NoteOn(500, 60), NoteOff(96, 60),
                                                                          NoteOn(0, 62), NoteOff(96, 62),
                                                                          NoteOn(0, 64), NoteOff(96, 64),
                                                                          EndOfTrack()}))}));
    // A C with an A below it, then D E F#: D E F# is C D E a tone higher;
    // with the A left out as harmony, C D E stands first.
    const std::string both = dir / "both.mid";
    WriteFile(both, BuildFile({{NoteOn(0, 60), NoteOn(0, 57, 64, 1), NoteOff(96, 60), NoteOff(0, 57, 0, 1),
                                NoteOn(0, 62), NoteOff(96, 62), NoteOn(0, 64), NoteOff(96, 64), NoteOn(0, 66),
                                NoteOff(96, 66)}}));
    const std::string lateWhere = late + "\t2\t10\t1:2\t1.000\n";
    const std::string smpteWhere = smpte + "\t1\t1\t\t0.500\n";

    const struct {
        std::vector<const char*> flags;
        std::string out;
    } cases[] = {
        {{}, late + "\n" + smpte + "\n"}, // without --where, as ever
        {{"--where"}, lateWhere + smpteWhere},
        {{"--where", "--ignore-harmony"}, lateWhere + smpteWhere + both + "\t1\t1\t1:1\t0.000\n"},
        {{"--where", "--every-key"}, lateWhere + smpteWhere + both + "\t1\t1\t1:2\t0.500\n"},
        {{"--where", "--every-key", "--ignore-harmony"},
         lateWhere + smpteWhere + both + "\t1\t1\t1:1\t0.000\n"},
        // The number of wrong notes stays first; C A D E is the earliest run
        // with one.
        {{"--where", "--wrong-notes", "1"}, "0\t" + lateWhere + "0\t" + smpteWhere + "1\t" + both +
                                                "\t1\t1\t1:1\t0.000\n"},
    };
    for (const auto& c : cases) {
        std::vector<const char*> args = c.flags;
        args.insert(args.end(), {"--melody", "C D E", late.c_str(), smpte.c_str(), both.c_str()});
        const RunResult r = RunTool(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.out) << c.flags.size();
        EXPECT_EQ(r.err, "");
    }
}

// A hit whose file has gone or changed since the search keeps its columns.
TEST(MidisearchWhere, FileGoneSinceTheSearchLeavesTheFieldsEmpty)
{
    TempDir dir;
    const std::string other = dir / "other.mid";
    WriteFile(other, BuildFile({Melody({62, 62, 62})}));
    EXPECT_EQ(WhereFields(dir / "gone.mid", "ceg", false, false, 0), "\t\t\t");
    EXPECT_EQ(WhereFields(other, "ceg", false, false, 0), "\t\t\t");
}

TEST_F(Midisearch, CodeListingKeepsArgumentOrder)
{
    const std::string a = Root() + "/a.mid";
    const std::string chord = Root() + "/chord.mid";
    const std::string missing = Root() + "/missing.mid";
    RunResult r = RunTool({"--code", chord.c_str(), missing.c_str(), a.c_str()});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "cgde\t" + chord + "\n\t" + missing + "\ncde\t" + a + "\n");
    EXPECT_EQ(r.err, "midisearch: " + missing + " was not found.\n");
    r = RunTool({"--code", "--ignore-harmony", chord.c_str()});
    EXPECT_EQ(r.out, "cde\t" + chord + "\n");
}

// File names that would break lines, shift columns or reach the terminal:
// each output form read back gives the real paths.
TEST(MidisearchOutput, HostileNamesReadBackInEveryForm)
{
    TempDir dir;
    const std::vector<std::string> names = {
        "new\nline.mid", "tab\there.mid", "esc\x1b[31mred.mid", "bell\a.mid", "back\\slash.mid",
        "quote\"d.mid", "-dash.mid", std::string(251, 'x') + ".mid", "caf\xe9.mid", "csi\xc2\x9b" "2J.mid",
        "plain \xc3\xa9t\xc3\xa9.mid"};
    std::vector<std::string> expected;
    for (const std::string& name : names) {
        WriteFile(dir.path() / name, BuildFile({Melody({60, 62, 64})}));
        expected.push_back(dir / name);
    }
    std::sort(expected.begin(), expected.end());
    const std::string root = dir.path().string();
    struct Case {
        const char* szFormat; // nullptr: the plain lines
        std::size_t nFields;
    };
    for (const Case& c : {Case{nullptr, 5}, Case{"-0", 5}, Case{"--json", 0}}) {
        std::vector<const char*> args{"--no-cache", "--where", "--melody", "C D E", root.c_str()};
        if (c.szFormat)
            args.insert(args.begin(), c.szFormat);
        const RunResult r = RunTool(args);
        const std::string label = c.szFormat ? c.szFormat : "plain";
        ASSERT_EQ(r.status, 0) << label << r.err;
        std::vector<std::string> paths;
        if (c.szFormat && std::string(c.szFormat) == "--json") {
            for (const auto& record : ParseJsonLines(r.out)) {
                paths.push_back(record.at("path"));
                EXPECT_EQ(record.at("track"), "1");
                EXPECT_EQ(record.at("bar"), "1");
                EXPECT_EQ(record.at("seconds"), "0.000");
            }
        } else {
            const auto records = c.szFormat ? ParseNull(r.out, c.nFields) : ParsePlain(r.out);
            for (const auto& record : records) {
                ASSERT_EQ(record.size(), c.nFields) << label << r.out;
                paths.push_back(record[0]);
                EXPECT_EQ(record[3], "1:1");
            }
        }
        if (!c.szFormat || std::string(c.szFormat) != "-0") {
            // Nothing a terminal acts on: no control characters but the separators.
            for (const char ch : r.out) {
                const auto u = static_cast<unsigned char>(ch);
                EXPECT_TRUE(ch == '\n' || ch == '\t' || (u >= 0x20 && u != 0x7F)) << label << " byte " << int(u);
            }
        }
        std::sort(paths.begin(), paths.end());
        EXPECT_EQ(paths, expected) << label;
    }
    // The quoting as git writes it: C escapes, octal for bytes that are not UTF-8.
    const std::string a = dir / "new\nline.mid";
    const std::string b = dir / "caf\xe9.mid";
    const RunResult codes = RunTool({"--code", a.c_str(), b.c_str()});
    EXPECT_EQ(codes.out, "cde\t\"" + root + "/new\\nline.mid\"\ncde\t\"" + root + "/caf\\351.mid\"\n");
    const RunResult json = RunTool({"--json", "--code", b.c_str()});
    EXPECT_NE(json.out.find("\"path\":{\"bytes\":\""), std::string::npos) << json.out;
}

// A failed write ends the run with the reason and status 2.
TEST_F(Midisearch, FailedWriteOfTheOutputIsReported)
{
    const std::string root = Root();
    struct Case {
        const char* szWhat;
        std::function<std::FILE*()> open;
        const char* szReason;
    };
    const Case cases[] = {
        {"a full disk", [] { return std::fopen("/dev/full", "w"); }, "No space left on device"},
        {"an output not open for writing",
         [] {
             std::FILE* f = std::fopen("/dev/null", "w");
             const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC); // as a closed stdout reopened by another
             ::dup2(fd, ::fileno(f));
             ::close(fd);
             return f;
         },
         "Bad file descriptor"},
    };
    const std::string a = root + "/a.mid";
    const std::vector<std::vector<const char*>> runs = {
        {"--melody", "C D E", root.c_str()},
        {"--wrong-notes", "1", "--melody", "C D E F", root.c_str()},
        {"--code", a.c_str()},
    };
    for (const Case& c : cases) {
        for (const std::vector<const char*>& args : runs) {
            std::FILE* out = c.open();
            ASSERT_NE(out, nullptr);
            Capture err;
            EXPECT_EQ(RunToolTo(out, err.get(), args), 2) << c.szWhat;
            EXPECT_EQ(err.Text(), std::string("midisearch: cannot write the output: ") + c.szReason + "\n") << c.szWhat;
            std::fclose(out);
        }
    }
}

// A folder that cannot be opened is named with the reason; what was found is
// printed and the run ends with 2.
TEST_F(Midisearch, UnreadableFolderIsNamedAndFailsTheRun)
{
    UnreadableFolder locked(m_dir.path() / "locked");
    if (!locked.IsUnreadable())
        GTEST_SKIP() << "the folder can be opened all the same here";
    const std::string root = Root();
    const RunResult r = RunTool({"--no-cache", "--melody", "C D E", root.c_str()});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, root + "/a.mid\n");
    EXPECT_EQ(r.err, "midisearch: " + locked.Path() + ": Permission denied\n");
}

// A file named on the command line and also lying in a folder named there is
// searched and printed once, whichever comes first and however it is spelt.
TEST_F(Midisearch, FileNamedBesideItsFolderIsPrintedOnce)
{
    const std::string root = Root();
    const std::string a = root + "/a.mid";
    const std::string dotted = root + "/./sub/../a.mid";
    const std::string upper = root + "/sub/B.MID";
    const std::vector<std::vector<const char*>> runs = {
        {root.c_str(), a.c_str()},     {a.c_str(), root.c_str()},          {a.c_str(), dotted.c_str()},
        {dotted.c_str(), root.c_str()}, {root.c_str(), upper.c_str(), a.c_str()},
    };
    for (const auto& paths : runs) {
        std::vector<const char*> args{"--no-cache", "--every-key", "--melody", "C D E"};
        args.insert(args.end(), paths.begin(), paths.end());
        const RunResult r = RunTool(args);
        EXPECT_EQ(r.status, 0) << r.err;
        std::map<std::string, int> seen;
        std::istringstream lines(r.out);
        for (std::string line; std::getline(lines, line);)
            ++seen[std::filesystem::canonical(line).string()];
        for (const auto& [path, n] : seen)
            EXPECT_EQ(n, 1) << path << " in\n" << r.out;
        EXPECT_EQ(seen.count(std::filesystem::canonical(a).string()), 1u) << r.out;
    }
}

TEST_F(Midisearch, StopRequestEndsWith130)
{
    g_bStopRequested = true;
    const std::string root = Root();
    const RunResult r = RunTool({"--melody", "C D E", root.c_str()});
    EXPECT_EQ(r.status, 130);
    EXPECT_EQ(r.out, "");
}

// Many files of different sizes: results come back in the order added, with
// never more than the window in flight.
TEST(ParallelReader, DeliversInOrderWithinTheWindow)
{
    TempDir dir;
    std::vector<std::string> paths;
    for (int i = 0; i < 300; ++i) {
        const std::string p = dir / ("f" + std::to_string(i) + ".mid");
        const int key = 60 + i % 12;
        WriteFile(p, i % 7 == 0 ? RandomSong(static_cast<std::uint32_t>(i), 6, 300) : BuildFile({Melody({key})}));
        paths.push_back(i % 50 == 3 ? p + ".gone" : p);
    }
    std::vector<CFileCodeResult> results;
    std::size_t nMaxInFlight = 0;
    {
        std::unique_ptr<CParallelReader> reader;
        reader = std::make_unique<CParallelReader>(
            false, true, [](const std::string& code) { return code.size() == 1 ? 0 : -1; },
            [&](CFileCodeResult& r) {
                nMaxInFlight = std::max(nMaxInFlight, reader->Added() - reader->Delivered() + 1);
                results.push_back(std::move(r));
            },
            2, 8);
        for (const std::string& p : paths)
            reader->Add(p);
        reader->Finish();
    }
    ASSERT_EQ(results.size(), paths.size());
    EXPECT_LE(nMaxInFlight, 8u);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(results[i].path, paths[i]);
        if (i % 50 == 3) {
            EXPECT_EQ(results[i].error, paths[i] + " was not found.");
            EXPECT_EQ(results[i].code, "");
        } else if (i % 7 != 0) {
            EXPECT_EQ(results[i].code, std::string(1, "cCdDefFgGaAb"[i % 12]));
            EXPECT_TRUE(results[i].bMatch);
        } else {
            EXPECT_GT(results[i].code.size(), 1u);
            EXPECT_FALSE(results[i].bMatch);
        }
    }
}

// Files whose results are known when they are added (most, in runs, as a
// search through the cache adds them) keep their places among those read,
// and are never read: their paths lead nowhere.
TEST(ParallelReader, KnownResultsKeepTheirPlaces)
{
    TempDir dir;
    std::vector<std::string> paths;
    std::vector<int> known; // -2: read the file
    std::mt19937 rng(9);
    for (int i = 0; i < 400; ++i) {
        const bool bRead = rng() % 4 == 0;
        std::string p = dir / ("f" + std::to_string(i) + ".mid");
        if (bRead)
            WriteFile(p, BuildFile({Melody({60 + i % 2})}));
        else
            p += ".not-there";
        paths.push_back(p);
        known.push_back(bRead ? -2 : static_cast<int>(rng() % 3) - 1);
    }
    std::vector<CFileCodeResult> results;
    {
        CParallelReader reader(
            false, true, [](const std::string& code) { return code == "c" ? 0 : -1; },
            [&](CFileCodeResult& r) { results.push_back(std::move(r)); }, 2, 8);
        for (std::size_t i = 0; i < paths.size(); ++i) {
            if (known[i] == -2)
                reader.Add(paths[i]);
            else
                reader.AddDone(paths[i], known[i]);
        }
        reader.Finish();
    }
    ASSERT_EQ(results.size(), paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        EXPECT_EQ(results[i].path, paths[i]);
        EXPECT_EQ(results[i].error, "");
        const int nExpected = known[i] == -2 ? (i % 2 ? -1 : 0) : known[i];
        EXPECT_EQ(results[i].nWrongNotes, nExpected);
        EXPECT_EQ(results[i].bMatch, nExpected >= 0);
    }
}

} // namespace

namespace {

// The progress line as a terminal of the given TERM receives it.
std::string ProgressOnTerminal(const char* szTerm, bool bFound)
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
        return "no terminal";
    std::FILE* terminal = std::fopen(::ptsname(master), "w");
    const std::string strOldTerm = std::getenv("TERM") ? std::getenv("TERM") : "";
    ::setenv("TERM", szTerm, 1);
    {
        CProgressLine progress(terminal);
        if (bFound)
            progress.Update(1, 2, 1);
        else
            progress.Update(1, 2);
    }
    ::setenv("TERM", strOldTerm.c_str(), 1);
    std::fclose(terminal);
    std::string text;
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    char buf[256];
    for (ssize_t n; (n = ::read(master, buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<std::size_t>(n));
    ::close(master);
    return text;
}

} // namespace

// A terminal that cannot clear a line gets no progress at all; a run that
// finds nothing (an import) shows no count of hits.
TEST(ProgressLine, DrawsOnlyWhereItCanAndCountsHitsOnlyForSearches)
{
    const std::string dumb = ProgressOnTerminal("dumb", true);
    if (dumb == "no terminal")
        GTEST_SKIP() << "no pseudo-terminal here";
    EXPECT_EQ(dumb, "");
    const std::string search = ProgressOnTerminal("xterm", true);
    EXPECT_NE(search.find("\033[K"), std::string::npos) << search;
    EXPECT_NE(search.find("1/2 files, 1 found"), std::string::npos) << search;
    const std::string import = ProgressOnTerminal("xterm", false);
    EXPECT_NE(import.find("1/2 files"), std::string::npos) << import;
    EXPECT_EQ(import.find("found"), std::string::npos) << import;
}

// SIGINT ends a run with 130, SIGTERM with 143, each after the files in hand.
TEST(MidisearchSignals, StatusTellsWhichSignalStoppedTheRun)
{
    TempDir dir;
    // More hits than a pipe holds: the program waits on its output until the
    // signal comes.
    const std::string name(200, 'n');
    for (int i = 0; i < 1000; ++i)
        WriteFile(dir.path() / (name + std::to_string(i) + ".mid"), BuildFile({Melody({60, 62, 64})}));
    const std::string root = dir.path().string();
    for (const auto& [nSignal, nStatus] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::dup2(fds[1], 1);
            ::close(fds[0]);
            ::close(fds[1]);
            ::execl(MIDISEARCH_PROGRAM, "midisearch", "--no-cache", "--melody", "C D E", root.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        char c;
        ASSERT_EQ(::read(fds[0], &c, 1), 1); // the program runs, its handlers set
        ::kill(pid, nSignal);
        char buf[4096];
        while (::read(fds[0], buf, sizeof buf) > 0) {
        }
        ::close(fds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << nSignal;
        EXPECT_EQ(WEXITSTATUS(status), nStatus) << nSignal;
    }
}
