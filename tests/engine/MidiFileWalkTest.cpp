#include "MidiFileWalk.h"
#include "MidiWriter.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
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

TEST_F(Walk, FindsMidiFilesBelowTheFolderWithoutFollowingFolderLinks)
{
    Touch("a.mid");
    Touch("B.MID");
    Touch("notes.txt");
    Touch("x.midi");
    Touch("sub/c.Mid");
    Touch("sub/deeper/d.mid");
    Touch("folder.mid/e.mid");
    Touch("outside/f.mid");
    fs::create_directory_symlink(m_dir.path() / "outside", m_dir.path() / "sub/link");
    fs::create_directory_symlink(m_dir.path(), m_dir.path() / "sub/loop.mid"); // a loop, named like a file
    fs::create_symlink(m_dir.path() / "a.mid", m_dir.path() / "sub/alias.mid");

    const std::string root = m_dir.path().string();
    std::vector<std::string> files = WalkAll(root);
    std::vector<std::string> expected = {
        root + "/a.mid",          root + "/B.MID",       root + "/sub/c.Mid", root + "/sub/deeper/d.mid",
        root + "/folder.mid/e.mid", root + "/outside/f.mid", root + "/sub/alias.mid",
    };
    std::sort(files.begin(), files.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files, expected);

    // A trailing separator is not doubled.
    std::vector<std::string> again = WalkAll(root + "/");
    std::sort(again.begin(), again.end());
    EXPECT_EQ(again, expected);
}

TEST_F(Walk, UnreadableFolderIsSkipped)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not apply to root";
    Touch("open/a.mid");
    Touch("closed/b.mid");
    fs::permissions(m_dir.path() / "closed", fs::perms::none);
    const std::vector<std::string> files = WalkAll(m_dir.path().string());
    EXPECT_EQ(files, std::vector<std::string>{m_dir.path().string() + "/open/a.mid"});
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
