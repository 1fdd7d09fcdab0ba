// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "MidiFileWalk.h"
#include "MidiWriter.h"
#include "UnreadableFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

using namespace miditest;
namespace fs = std::filesystem;

namespace {

TEST(MidiFileName, EndsInDotMidInAnyCase)
{
    const struct {
        const char* name;
        bool midi;
    } cases[] = {
        {"song.mid", true}, {"SONG.MID", true}, {"a.Mid", true},     {".mid", true},   {"x.mId", true},
        {"song.midi", false}, {"song.kar", false}, {"mid", false}, {"", false}, {"song.mid.bak", false},
        {"songmid", false}, {"s.mi", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsMidiFileName(c.name), c.midi) << c.name;
}

class Walk : public ::testing::Test {
protected:
    void Touch(const std::string& rel)
    {
        fs::create_directories((m_dir.path() / rel).parent_path());
        WriteFile(m_dir.path() / rel, BuildFile({Melody({60})}));
    }

    std::vector<std::string> WalkAll(const std::string& folder)
    {
        std::vector<std::string> files;
        EXPECT_TRUE(WalkMidiFiles(folder, [&](const std::string& p) { files.push_back(p); }));
        return files;
    }

    TempDir m_dir;
};

TEST_F(Walk, FindsMidiFilesBelowTheFolder)
{
    Touch("a.mid");
    Touch("B.MID");
    Touch("notes.txt");
    Touch("x.midi");
    Touch("sub/c.Mid");
    Touch("sub/deeper/d.mid");
    Touch("folder.mid/e.mid");

    const std::string root = m_dir.path().string();
    std::vector<std::string> files = WalkAll(root);
    std::vector<std::string> expected = {
        root + "/a.mid", root + "/B.MID", root + "/sub/c.Mid", root + "/sub/deeper/d.mid", root + "/folder.mid/e.mid",
    };
    std::sort(files.begin(), files.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files, expected);

    // A trailing separator is not doubled.
    std::vector<std::string> again = WalkAll(root + "/");
    std::sort(again.begin(), again.end());
    EXPECT_EQ(again, expected);
}

// Folders walked one after the other in one walk.
struct LinkRun {
    const char* name;
    std::vector<std::string> folders; // relative to the fixture's folder
};

void PrintTo(const LinkRun& c, std::ostream* os)
{
    *os << c.name;
}

class WalkThroughLinks : public Walk, public ::testing::WithParamInterface<LinkRun> {};

// A tree with every kind of symbolic link: the walk follows links to folders
// and files, hands out each real file exactly once and ends.
TEST_P(WalkThroughLinks, FindsEachRealFileOnce)
{
    const fs::path root = m_dir.path() / "root";
    const fs::path outside = m_dir.path() / "outside";
    Touch("root/a.mid");
    Touch("root/sub/c.mid");
    Touch("root/sub/deeper/d.mid");
    Touch("root/folder.mid/e.mid");
    Touch("outside/f.mid");
    Touch("outside/inner/g.mid");
    Touch("outside/data.bin");
    fs::create_directory_symlink(outside, root / "toOutside");      // a folder outside
    fs::create_directory_symlink("../outside", root / "again");     // the same folder a second way
    fs::create_directory_symlink("..", root / "sub/up");            // a loop: the folder's parent
    fs::create_directory_symlink(root, root / "sub/deeper/top");    // a loop two levels up
    fs::create_directory_symlink("sub", root / "loop.mid");         // a folder walked anyway, named like a file
    fs::create_symlink("a.mid", root / "alias.mid");                // a file listed under its own name
    fs::create_symlink(outside / "f.mid", root / "far.mid");        // a file also reached through toOutside
    fs::create_symlink(outside / "data.bin", root / "named.mid");   // a file whose own name is not a MIDI name
    fs::create_symlink(root / "named.mid", root / "named2.mid");    // the same file through a second link
    fs::create_directories(root / "favourites");
    fs::create_symlink(outside / "inner/g.mid", root / "favourites/g.mid"); // a file whose folder comes later
    fs::create_directory_symlink(m_dir.path() / "gone", root / "gone"); // dangling
    fs::create_symlink(m_dir.path() / "gone.mid", root / "gone.mid");   // dangling, named like a file

    const LinkRun& c = GetParam();
    std::vector<std::string> files;
    int nFolders = 0;
    CMidiFileWalk walk([&](const std::string& p) { files.push_back(p); },
                       [&] { return ++nFolders > 1000; }); // stops a runaway loop
    for (const std::string& folder : c.folders)
        EXPECT_TRUE(walk.Walk((m_dir.path() / folder).string())) << c.name << ": " << folder;

    // The same walk handing out stamps: the same files in the same order,
    // each with what StatFileStamp of its path gives.
    std::vector<std::string> stamped;
    nFolders = 0;
    CMidiFileWalk stampedWalk([&](const std::string& p) { ADD_FAILURE() << c.name << ": not stamped: " << p; },
                              [&] { return ++nFolders > 1000; });
    stampedWalk.SetStampedFileCallback([&](const std::string& p, bool bStamp, const CFileStamp& stamp) {
        stamped.push_back(p);
        CFileStamp expected;
        EXPECT_EQ(bStamp, StatFileStamp(p, expected)) << c.name << ": " << p;
        EXPECT_TRUE(!bStamp || stamp == expected) << c.name << ": " << p;
    });
    for (const std::string& folder : c.folders)
        EXPECT_TRUE(stampedWalk.Walk((m_dir.path() / folder).string())) << c.name << ": " << folder;
    EXPECT_EQ(stamped, files) << c.name;

    std::vector<std::string> real;
    for (const std::string& p : files) {
        std::error_code ec;
        real.push_back(fs::canonical(p, ec).string());
        EXPECT_FALSE(ec) << c.name << ": " << p;
    }
    std::sort(real.begin(), real.end());
    std::vector<std::string> expected;
    for (const fs::path& p : {root / "a.mid", root / "sub/c.mid", root / "sub/deeper/d.mid", root / "folder.mid/e.mid",
                              outside / "f.mid", outside / "inner/g.mid", outside / "data.bin"})
        expected.push_back(fs::canonical(p).string());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(real, expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, WalkThroughLinks,
    ::testing::Values(LinkRun{"the folder", {"root"}},
                      LinkRun{"the folder, then the linked folder", {"root", "outside"}},
                      LinkRun{"the linked folder, then the folder", {"outside", "root"}},
                      LinkRun{"a subfolder, then the folder", {"root/sub", "root"}},
                      LinkRun{"a link to a file, then the file's folder", {"root/favourites", "root"}},
                      LinkRun{"the folder through a link to it", {"root/sub/up"}},
                      LinkRun{"the folder twice", {"root", "root/"}}));

TEST_F(Walk, UnreadableFolderIsSkippedAndNamed)
{
    Touch("open/a.mid");
    Touch("closed/b.mid");
    miditest::UnreadableFolder closed(m_dir.path() / "closed");
    if (!closed.IsUnreadable())
        GTEST_SKIP() << "the folder can be opened all the same here";
    // As a folder met in the walk and as the folder the walk starts at.
    for (const std::string& start : {m_dir.path().string(), closed.Path()}) {
        std::vector<std::string> files;
        std::vector<std::pair<std::string, int>> errors;
        CMidiFileWalk walk([&](const std::string& p) { files.push_back(p); });
        walk.SetFolderErrorCallback([&](const std::string& p, int nError) { errors.emplace_back(p, nError); });
        EXPECT_TRUE(walk.Walk(start));
        EXPECT_EQ(files, start == closed.Path() ? std::vector<std::string>{}
                                                : std::vector<std::string>{m_dir.path().string() + "/open/a.mid"});
        EXPECT_EQ(errors, (std::vector<std::pair<std::string, int>>{{closed.Path(), EACCES}})) << start;
    }
}

TEST_F(Walk, CancelStopsTheWalk)
{
    for (int i = 0; i < 5; ++i)
        Touch("d" + std::to_string(i) + "/x.mid");
    int nAsked = 0;
    std::vector<std::string> files;
    const bool finished = WalkMidiFiles(
        m_dir.path().string(), [&](const std::string& p) { files.push_back(p); }, [&] { return ++nAsked > 2; });
    EXPECT_FALSE(finished);
    EXPECT_EQ(files.size(), 1u); // the root and one subfolder were entered
}

TEST_F(Walk, MissingFolderListsNothing)
{
    EXPECT_TRUE(WalkAll(m_dir / "missing").empty());
}

TEST(WalkPseudo, ProcIsNotEntered)
{
    std::vector<std::string> files;
    EXPECT_TRUE(WalkMidiFiles("/proc", [&](const std::string& p) { files.push_back(p); }));
    EXPECT_TRUE(files.empty());
}

} // namespace
