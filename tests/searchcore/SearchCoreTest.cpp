// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The search core against the plain way of searching: every file read by
// CMIDIFileReader and matched by MatchWrongNotes, one after another. A
// generated collection is searched again and again, with and without the
// cache of file codes, while files are changed, added and removed between
// the runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "CodeCache.h"
#include "File.h"
#include "MIDIFileReader.h"
#include "MelodySearchCore.h"
#include "MidiWriter.h"
#include "NearMatcher.h"

namespace {

namespace fs = std::filesystem;
using namespace miditest;

// One file's answer: its wrong notes (-1 no hit), or that it could not be read.
struct Answer {
    std::string path;
    int nWrongNotes = -1;
    bool bError = false;
    bool operator==(const Answer&) const = default;
};

void PrintTo(const Answer& a, std::ostream* os)
{
    *os << a.path << ": " << (a.bError ? std::string("error") : std::to_string(a.nWrongNotes));
}

// A tune of a few phrases over a small scale, with chords under some notes
// (so that leaving out harmony notes matters) in one or two tracks.
Bytes RandomTune(std::mt19937& rng)
{
    static constexpr int kScale[] = {60, 62, 64, 65, 67, 69, 71, 72, 63, 66};
    std::uniform_int_distribution<int> note(0, 9);
    std::uniform_int_distribution<int> length(4, 40);
    std::uniform_int_distribution<int> shift(-5, 6);
    std::bernoulli_distribution chord(0.2);
    std::vector<std::vector<Event>> tracks(std::uniform_int_distribution<int>(1, 2)(rng));
    for (std::vector<Event>& track : tracks) {
        const int nShift = shift(rng);
        for (int i = length(rng); i > 0; --i) {
            const int nKey = kScale[note(rng)] + nShift;
            const bool bChord = chord(rng);
            if (bChord)
                track.push_back(NoteOn(0, nKey - 12));
            track.push_back(NoteOn(0, nKey));
            if (bChord)
                track.push_back(NoteOff(48, nKey - 12));
            track.push_back(NoteOff(bChord ? 0 : 48, nKey));
        }
    }
    return BuildFile(tracks);
}

struct Query {
    const char* name;
    const char* code;
    bool bEveryKey;
    bool bIgnoreHarmony;
    int nWrongNotes;
};

// Exact, in every key, without harmony notes, and near matches.
constexpr Query kQueries[] = {
    {"exact", "cde", false, false, 0},
    {"every key", "cdef", true, false, 0},
    {"melody line", "egc", true, true, 0},
    {"one wrong note", "cdefg", false, false, 1},
    {"two wrong notes in every key", "cdefga", true, true, 2},
    {"three wrong notes in every key", "edcdeeed", true, false, 3},
};

std::vector<Answer> ReadEveryFile(const std::vector<std::string>& paths, const Query& q)
{
    std::vector<Answer> answers;
    CMIDIFileReader reader;
    for (const std::string& path : paths) {
        Answer a{path};
        std::string code;
        try {
            code = reader.ReadCode(path, q.bIgnoreHarmony);
        } catch (const CFileException&) {
            a.bError = true;
        }
        a.nWrongNotes = MatchWrongNotes(q.code, code, q.bEveryKey, q.nWrongNotes);
        answers.push_back(a);
    }
    return answers;
}

// How the cached codes are matched: for the files below the folder, or for
// the files named once the matching has begun (as a catalogue's are), with
// the matching waiting for them at once or not.
enum class EMatching { kFolder, kFilesToCome, kFilesToComeAwaited };

std::vector<Answer> SearchCore(const std::vector<std::string>& paths, const std::string& folder, const Query& q,
                               CCodeCache* pCache, EMatching matching = EMatching::kFolder)
{
    std::vector<Answer> answers;
    CMelodySearchCore core({{q.code, q.bEveryKey, q.bIgnoreHarmony, q.nWrongNotes}, {}}, pCache,
                           [&](CFileCodeResult& r) {
                               answers.push_back({r.path, r.nWrongNotes, !r.error.empty()});
                               EXPECT_EQ(r.bMatch, r.nWrongNotes >= 0);
                           });
    if (matching == EMatching::kFolder) {
        core.MatchCachedCodes({folder}, {});
    } else {
        core.MatchCachedCodesOfFilesToCome(matching == EMatching::kFilesToCome
                                               ? CMelodySearchCore::kEntriesBeforeFilesKnown
                                               : 0);
        core.FilesToCome(paths.size(), [&paths](std::size_t i) { return std::string_view(paths[i]); });
    }
    for (const std::string& path : paths)
        core.Add(path);
    core.Finish();
    core.DropVanished({folder});
    return answers;
}

std::unique_ptr<CCodeCache> OpenCache(const std::string& strFile, bool bLoadEntries = false)
{
    std::string strProblem;
    CCodeCache::COpenOptions options;
    options.bLoadEntries = bLoadEntries;
    auto pCache = CCodeCache::Open(strFile, strProblem, options);
    EXPECT_TRUE(pCache) << strProblem;
    return pCache;
}

TEST(SearchCore, SameAnswersAsReadingEveryFileWhileTheCollectionChanges)
{
    const unsigned nSeed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(nSeed));
    std::mt19937 rng(nSeed);
    TempDir dir;
    const std::string music = dir / "music";
    const std::string cacheFile = dir / "cache.sqlite";
    std::map<std::string, bool> files; // path, and whether it is no Standard MIDI File
    int nNext = 0;
    auto write = [&](const std::string& path) {
        const bool bJunk = std::bernoulli_distribution(0.03)(rng);
        if (bJunk)
            WriteFile(path, Bytes{'n', 'o', 't', ' ', 'M', 'I', 'D', 'I'});
        else
            WriteFile(path, RandomTune(rng));
        files[path] = bJunk;
    };
    auto add = [&] {
        const fs::path folder = fs::path(music) / ("f" + std::to_string(nNext % 5));
        fs::create_directories(folder);
        write((folder / ("t" + std::to_string(nNext++) + ".mid")).string());
    };
    for (int i = 0; i < 150; ++i)
        add();

    for (int nRound = 0; nRound < 4; ++nRound) {
        SCOPED_TRACE("round " + std::to_string(nRound));
        if (nRound > 0) {
            // Some files rewritten, some removed, some added.
            std::vector<std::string> paths;
            for (const auto& [path, bJunk] : files)
                paths.push_back(path);
            std::shuffle(paths.begin(), paths.end(), rng);
            for (std::size_t i = 0; i < 15; ++i)
                write(paths[i]);
            for (std::size_t i = 15; i < 25; ++i) {
                fs::remove(paths[i]);
                files.erase(paths[i]);
            }
            for (int i = 0; i < 12; ++i)
                add();
        }
        std::vector<std::string> paths;
        for (const auto& [path, bJunk] : files)
            paths.push_back(path);
        paths.push_back(music + "/gone.mid"); // listed, then removed before it is read
        // The walk's order is the file system's: any order must do.
        std::shuffle(paths.begin(), paths.end(), rng);

        for (const Query& q : kQueries) {
            SCOPED_TRACE(q.name);
            const std::vector<Answer> expected = ReadEveryFile(paths, q);
            EXPECT_EQ(SearchCore(paths, music, q, nullptr), expected);
            // Twice through the cache: filling it, then answered from it.
            for (int nPass = 0; nPass < 2; ++nPass) {
                auto pCache = OpenCache(cacheFile);
                EXPECT_EQ(SearchCore(paths, music, q, pCache.get()), expected) << "pass " << nPass;
            }
            for (const EMatching matching : {EMatching::kFilesToCome, EMatching::kFilesToComeAwaited}) {
                auto pCache = OpenCache(cacheFile);
                EXPECT_EQ(SearchCore(paths, music, q, pCache.get(), matching), expected)
                    << (matching == EMatching::kFilesToCome ? "files to come" : "files to come, awaited");
            }
        }
        // The entries of the files removed are gone: one entry a file.
        EXPECT_EQ(OpenCache(cacheFile, true)->LoadedEntries(), files.size());
    }
}

// nFiles files in dir, each of the notes C D E.
std::vector<std::string> WriteScales(const TempDir& dir, int nFiles)
{
    std::vector<std::string> paths;
    for (int i = 0; i < nFiles; ++i) {
        paths.push_back(dir / ("t" + std::to_string(i) + ".mid"));
        WriteFile(paths.back(), BuildFile({Melody({60, 62, 64})}));
    }
    return paths;
}

// Stop from a result: nothing more is handed back, whether the files are
// read or answered from the cache.
TEST(SearchCore, StopEndsTheRunAtOnce)
{
    TempDir dir;
    const std::vector<std::string> paths = WriteScales(dir, 300);
    const std::string cacheFile = dir / "cache.sqlite";
    for (int nPass = 0; nPass < 2; ++nPass) {
        auto pCache = OpenCache(cacheFile);
        std::size_t nResults = 0;
        CMelodySearchCore* pCore = nullptr;
        CMelodySearchCore core({{"cde", false, false, 0}, {}}, pCache.get(), [&](CFileCodeResult& r) {
            EXPECT_TRUE(r.bMatch);
            if (++nResults == 5)
                pCore->Stop();
        });
        pCore = &core;
        core.MatchCachedCodes({dir.path().string()}, {});
        for (const std::string& path : paths) {
            if (core.IsStopped())
                break;
            core.Add(path);
        }
        core.Finish();
        EXPECT_EQ(nResults, 5u) << "pass " << nPass;
        EXPECT_TRUE(core.IsStopped());
        // A stopped run drops no entries: it did not see every file.
        core.DropVanished({dir.path().string()});
    }
}

// A matching that waits for files never named does not hang the run: files
// added without FilesToCome are searched all the same, and a run given up
// before it names them ends.
TEST(SearchCore, FilesToComeNeverNamedAreRead)
{
    TempDir dir;
    const std::vector<std::string> paths = WriteScales(dir, 40);
    const std::string cacheFile = dir / "cache.sqlite";
    const Query q{"cde", "cde", false, false, 0};
    const std::vector<Answer> expected = ReadEveryFile(paths, q);
    {
        auto pCache = OpenCache(cacheFile);
        EXPECT_EQ(SearchCore(paths, dir.path().string(), q, pCache.get()), expected); // fills the cache
    }
    // The cache now holds every file; with none named, the files added are
    // read, whether the matching waits for them at once or after a few.
    for (const std::size_t nWaitAfter : {std::size_t{0}, std::size_t{5}}) {
        auto pCache = OpenCache(cacheFile);
        std::vector<Answer> answers;
        CMelodySearchCore core(
            {{q.code, q.bEveryKey, q.bIgnoreHarmony, q.nWrongNotes}, {}}, pCache.get(),
            [&](CFileCodeResult& r) { answers.push_back({r.path, r.nWrongNotes, !r.error.empty()}); });
        core.MatchCachedCodesOfFilesToCome(nWaitAfter);
        for (const std::string& path : paths)
            core.Add(path);
        core.Finish();
        EXPECT_EQ(answers, expected) << "waiting after " << nWaitAfter;
    }
    {
        auto pCache = OpenCache(cacheFile);
        CMelodySearchCore core({{q.code, q.bEveryKey, q.bIgnoreHarmony, q.nWrongNotes}, {}}, pCache.get(),
                               [](CFileCodeResult&) { ADD_FAILURE() << "a result of a run never begun"; });
        core.MatchCachedCodesOfFilesToCome(0);
    } // ends, though the matching waits for the files
}

// A search by ear decides each file by its own matcher, on cached codes too
// (which come as pitch classes and reach it in letters).
TEST(SearchCore, OwnMatcherSeesTheSameCodesFromFilesAndFromTheCache)
{
    TempDir dir;
    const std::string path = dir / "a.mid";
    WriteFile(path, BuildFile({Melody({60, 61, 62, 70})}));
    const std::string cacheFile = dir / "cache.sqlite";
    for (int nPass = 0; nPass < 2; ++nPass) {
        auto pCache = OpenCache(cacheFile);
        std::vector<std::string> seen;
        CSearchQuery query{{"x", true, true, 3}, [&](const std::string& code) {
                               seen.push_back(code);
                               return 2;
                           }};
        std::vector<int> results;
        CMelodySearchCore core(query, pCache.get(), [&](CFileCodeResult& r) { results.push_back(r.nWrongNotes); });
        core.MatchCachedCodes({}, {path});
        core.Add(path);
        core.Finish();
        EXPECT_EQ(seen, (std::vector<std::string>{"cCdA"})) << "pass " << nPass;
        EXPECT_EQ(results, (std::vector<int>{2})) << "pass " << nPass;
    }
}

} // namespace
