// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// midisearch with the cache of file codes: the same output with and without
// it, whatever changes between searches; --no-cache, --clear-cache and a cache
// that cannot be used.

#include "CodeCache.h"
#include "MelodySearchCommand.h"
#include "MidiWriter.h"
#include "Options.h"
#include "SearchCache.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace miditest;

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

std::string Text(std::FILE* f)
{
    std::fflush(f);
    std::rewind(f);
    std::string text;
    std::vector<char> buf(4096);
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0)
        text.append(buf.data(), n);
    return text;
}

struct RunResult {
    int status;
    std::string out;
    std::string err;
    bool operator==(const RunResult&) const = default;
};

// midisearch's main without the process: --clear-cache first, then the search.
RunResult RunTool(std::vector<std::string> args)
{
    args.insert(args.begin(), "midisearch");
    std::vector<const char*> argv;
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    std::unique_ptr<std::FILE, FileCloser> out(std::tmpfile());
    std::unique_ptr<std::FILE, FileCloser> err(std::tmpfile());
    const CSearchOptions options = ParseOptions(static_cast<int>(argv.size()), argv.data());
    int status;
    if (options.bClearCache && !ClearSearchCache(err.get()) && options.mode == CSearchOptions::Mode::ClearCache)
        status = 4;
    else if (options.mode == CSearchOptions::Mode::ClearCache)
        status = 0;
    else
        status = RunMelodySearch(options, out.get(), err.get());
    return {status, Text(out.get()), Text(err.get())};
}

// The entries the cache holds now.
std::size_t CachedEntries()
{
    std::string strProblem;
    const std::unique_ptr<CCodeCache> pCache = CCodeCache::Open(CCodeCache::DefaultPath(), strProblem);
    return pCache ? pCache->LoadedEntries() : 0;
}

// A test with a cache folder of its own.
class MidisearchCache : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("XDG_CACHE_HOME", m_cacheHome.path().c_str(), 1); }

    TempDir m_cacheHome;
    TempDir m_tree;
    std::string m_root = m_tree.path().string();
};

// A file that holds the melody C D E F G A B raised by nKey semitones, with up
// to two notes changed, under chords whose lower notes are harmony, among
// other notes; or a plausible song.
Bytes RandomFile(std::mt19937& rng)
{
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    if (pick(0, 3) == 0)
        return RandomSong(static_cast<std::uint32_t>(rng()), pick(1, 4), pick(5, 80));
    std::vector<int> keys = {60, 62, 64, 65, 67, 69, 71};
    const int nKey = pick(0, 2) ? 0 : pick(1, 11);
    for (int& k : keys)
        k += nKey;
    for (int n = pick(0, 2); n > 0; --n)
        keys[static_cast<std::size_t>(pick(0, 6))] += pick(1, 3);
    std::vector<Event> track;
    for (int n = pick(0, 6); n > 0; --n) {
        track.push_back(NoteOn(0, pick(40, 90)));
        track.push_back(NoteOff(48, track.back().bytes[1]));
    }
    const bool bChords = pick(0, 1);
    for (const int k : keys) {
        // With chords, a lower note sounds with each: the harmony note.
        const int nLow = k - pick(3, 9);
        if (bChords)
            track.push_back(NoteOn(0, nLow));
        track.push_back(NoteOn(0, k));
        if (bChords)
            track.push_back(NoteOff(96, nLow));
        track.push_back(NoteOff(bChords ? 0 : 96, k));
    }
    return BuildFile({track});
}

} // namespace

// A tree of generated files searched with and without the cache with every
// option, files changed, added and removed between the searches: the same
// output every time.
TEST_F(MidisearchCache, SameHitsWithAndWithoutTheCacheAsFilesChange)
{
    std::mt19937 rng(20240611);
    std::vector<std::string> files;
    auto addFile = [&] {
        const std::filesystem::path folder =
            m_tree.path() / ("d" + std::to_string(rng() % 4)) / (rng() % 2 ? "sub" : "");
        std::filesystem::create_directories(folder);
        const std::string path = (folder / ("f" + std::to_string(files.size()) + ".mid")).string();
        WriteFile(path, RandomFile(rng));
        files.push_back(path);
    };
    for (int i = 0; i < 40; ++i)
        addFile();

    const std::vector<std::vector<std::string>> optionSets = {
        {},
        {"--every-key"},
        {"--ignore-harmony"},
        {"--every-key", "--ignore-harmony"},
        {"--wrong-notes", "1"},
        {"--wrong-notes", "2", "--ignore-harmony"},
        {"--wrong-notes", "3", "--every-key"},
        {"--wrong-notes", "3", "--every-key", "--ignore-harmony", "--where"},
        {"--where", "--every-key"},
    };
    for (int nRound = 0; nRound < 4; ++nRound) {
        SCOPED_TRACE("round " + std::to_string(nRound));
        for (const std::vector<std::string>& options : optionSets) {
            std::vector<std::string> args = options;
            args.insert(args.end(), {"--melody", "C D E F G A B", m_root});
            std::vector<std::string> noCache = args;
            noCache.insert(noCache.begin(), "--no-cache");
            const RunResult expected = RunTool(noCache);
            const RunResult first = RunTool(args);
            const RunResult second = RunTool(args);
            std::string joined;
            for (const std::string& a : options)
                joined += a + " ";
            EXPECT_EQ(first, expected) << joined;
            EXPECT_EQ(second, expected) << joined;
        }
        EXPECT_GT(CachedEntries(), 0u);

        // Between searches: files changed (some to the same size), added and removed.
        for (int n = 0; n < 8; ++n) {
            const std::string& path = files[rng() % files.size()];
            if (!std::filesystem::exists(path))
                continue;
            Bytes bytes = RandomFile(rng);
            if (n % 2)
                bytes.resize(std::filesystem::file_size(path), 0); // the same size
            WriteFile(path, bytes);
        }
        for (int n = 0; n < 4; ++n)
            addFile();
        for (int n = 0; n < 4; ++n)
            std::filesystem::remove(files[rng() % files.size()]);
    }
}

TEST_F(MidisearchCache, EntriesOfRemovedFilesGoWithTheNextSearchOfTheirFolder)
{
    std::mt19937 rng(5);
    for (int i = 0; i < 6; ++i)
        WriteFile(m_tree / ("s" + std::to_string(i) + ".mid"), RandomFile(rng));
    RunTool({"--melody", "C D E", m_root});
    EXPECT_EQ(CachedEntries(), 6u);
    std::filesystem::remove(m_tree / "s0.mid");
    std::filesystem::remove(m_tree / "s1.mid");
    // A search of one file does not walk the folder; a stopped walk neither.
    RunTool({"--melody", "C D E", m_tree / "s2.mid"});
    EXPECT_EQ(CachedEntries(), 6u);
    RunTool({"--melody", "C D E", m_root});
    EXPECT_EQ(CachedEntries(), 4u);
}

TEST_F(MidisearchCache, NoCacheAndClearCache)
{
    WriteFile(m_tree / "a.mid", BuildFile({Melody({60, 62, 64})}));
    const std::string cacheFile = CCodeCache::DefaultPath();

    // --no-cache neither reads nor makes the cache.
    EXPECT_EQ(RunTool({"--no-cache", "--melody", "C D E", m_root}).status, 0);
    EXPECT_FALSE(std::filesystem::exists(cacheFile));
    RunTool({"--melody", "C D E", m_root});
    EXPECT_EQ(CachedEntries(), 1u);

    // Alone it empties the cache and does nothing more; with a search it
    // empties it first, and the search fills it again.
    EXPECT_EQ(RunTool({"--clear-cache"}), (RunResult{0, "", ""}));
    EXPECT_EQ(CachedEntries(), 0u);
    const RunResult r = RunTool({"--clear-cache", "--melody", "C D E", m_root});
    EXPECT_EQ(r, (RunResult{0, m_root + "/a.mid\n", ""}));
    EXPECT_EQ(CachedEntries(), 1u);

    // Emptying a damaged cache removes it; no cache at all is empty already.
    WriteFile(cacheFile, Bytes(5000, 'x'));
    EXPECT_EQ(RunTool({"--clear-cache"}).status, 0);
    EXPECT_EQ(RunTool({"--clear-cache"}).status, 0);
    EXPECT_EQ(CachedEntries(), 0u);
}

// A cache that cannot be used: one line on standard error, the same hits.
TEST_F(MidisearchCache, AnUnusableCacheIsToldOnceAndBypassed)
{
    WriteFile(m_tree / "a.mid", BuildFile({Melody({60, 62, 64})}));
    WriteFile(m_tree / "b.mid", BuildFile({Melody({62, 64, 65})}));
    WriteFile(m_cacheHome / "midi", Bytes{'x'}); // a file where the folder belongs
    const RunResult r = RunTool({"--every-key", "--melody", "C D E", m_root});
    const RunResult expected = RunTool({"--no-cache", "--every-key", "--melody", "C D E", m_root});
    EXPECT_EQ(r.status, expected.status);
    EXPECT_EQ(r.out, expected.out);
    EXPECT_EQ(r.err.rfind("midisearch: searching without the cache: ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(RunTool({"--clear-cache"}).status, 0); // nothing there to empty
}

// A cache found damaged while the search matches it is made anew without a
// word: the same hits, and the files read go into the new cache.
TEST_F(MidisearchCache, ADamagedCacheIsMadeAnewSilently)
{
    std::mt19937 rng(12);
    for (int i = 0; i < 30; ++i)
        WriteFile(m_tree / ("s" + std::to_string(i) + ".mid"), RandomFile(rng));
    const std::vector<std::string> args = {"--every-key", "--melody", "C D E F G A B", m_root};
    std::vector<std::string> noCache = args;
    noCache.insert(noCache.begin(), "--no-cache");
    const RunResult expected = RunTool(noCache);
    EXPECT_EQ(RunTool(args), expected);
    {
        // Every page in the file itself, then garbage over the table's first.
        sqlite3* pDb = nullptr;
        ASSERT_EQ(sqlite3_open(CCodeCache::DefaultPath().c_str(), &pDb), SQLITE_OK);
        sqlite3_exec(pDb, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
        sqlite3_close(pDb);
        std::fstream f(CCodeCache::DefaultPath(), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(65536);
        for (int i = 0; i < 100; ++i)
            f.put(static_cast<char>(0x5A ^ i));
    }
    EXPECT_EQ(RunTool(args), expected);
    EXPECT_EQ(CachedEntries(), 30u);
    EXPECT_EQ(RunTool(args), expected);
}
