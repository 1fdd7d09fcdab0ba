// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The folder tree: lazy loading, the tick and bold rules, the collection of
// ticked folders, the confirmation and the walk.
#include "DirTreeCtrl.h"
#include "GetDirDlg.h"
#include "MidiFileWalk.h"
#include "SearchFlags.h"
#include "SearchUiTestSupport.h"
#include "StatusControl.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>

using namespace searchui_test;

namespace {

// Drives a real CGetDirDlg over temporary folders with simulated clicks and keys, then checks the
// tree's ticks, bold items and found files. A test makes its folders first and calls Open after
// that, because the first level is read when the dialog is built. Deeper levels exist only once
// their parent has been selected. SearchCheckedFolders then leaves its outcome in the tree's
// m_midiFiles and in globals such as g_bSearchAborted, while m_boxes records the message boxes and
// supplies their answers. Where order matters, the expected order comes from ListingOrder, as the
// file system decides it.
const char* const kWarning =
    "Searching the entire drive could take a long time.\n"
    "The Status Bar Cancel Button will be inactive until search is completed.\n"
    "Recommended: Break up the search by selecting groups of directories.\n"
    "Do you wish to continue this operation?";

// A dialog over volumes made of temporary folders, shown on the offscreen
// platform so that clicks reach the tree.
class TreeTest : public ::testing::Test {
protected:
    // The volume scope has to stand before the dialog is built, since the tree takes its top-level
    // items from it. Processing events afterwards lets the window be shown and laid out, so that
    // clicks land on items.
    void Open(const std::vector<std::string>& volumes)
    {
        m_volumes = std::make_unique<VolumeScope>(volumes);
        m_dlg = std::make_unique<CGetDirDlg>(&m_files);
        m_dlg->show();
        QApplication::processEvents();
    }
    CDirTreeCtrl& Tree() { return m_dlg->m_tree; }
    // Names run from the volume down. An item under a folder that has not been loaded does not
    // exist yet, so select the parent first. A missing item is reported but does not end the test,
    // because a gtest ASSERT cannot be used in a function that returns a value; callers check for
    // null where they need to.
    QTreeWidgetItem* Item(const std::vector<std::string>& names)
    {
        QTreeWidgetItem* pItem = FindItem(Tree(), names);
        EXPECT_NE(pItem, nullptr) << names.back();
        return pItem;
    }
    // The dialog goes first, while the volumes it was built over are still in place.
    void TearDown() override
    {
        m_dlg.reset();
        m_volumes.reset();
    }

    // Declared first and so destroyed last: the folders outlive the dialog that shows them.
    TempTree m_temp;
    BoxRecorder m_boxes;
    // The dialog is given a pointer to this list, so the list is declared before m_dlg and
    // outlives it.
    std::vector<std::string> m_files;
    std::unique_ptr<VolumeScope> m_volumes;
    std::unique_ptr<CGetDirDlg> m_dlg;
};

TEST_F(TreeTest, LoadsFirstLevelAtOnceAndDeeperLevelsOnSelection)
{
    const std::string vol = m_temp.Dir("vol");
    m_temp.Dir("vol/Music/Jazz/Bebop");
    m_temp.Dir("vol/Music/Rock");
    m_temp.Dir("vol/Empty");
    m_temp.File("vol/tune.mid");
    std::filesystem::create_directory_symlink(vol + "/Music", vol + "/LinkToMusic");
    Open({vol});

    QTreeWidgetItem* pRoot = Item({vol});
    ASSERT_NE(pRoot, nullptr);
    EXPECT_EQ(pRoot->data(0, CDirTreeCtrl::ImageRole).toInt(), CDirTreeCtrl::IMAGE_HARD_DISK);
    // Folders only, in listing order; a link to a folder is one too.
    std::vector<std::string> expected;
    // Filtering the real listing keeps the file system's order and leaves out tune.mid, which is
    // no folder.
    for (const std::string& name : ListingOrder(vol))
        if (name == "Music" || name == "Empty" || name == "LinkToMusic")
            expected.push_back(name);
    EXPECT_EQ(ChildTexts(pRoot), expected);

    QTreeWidgetItem* pMusic = Item({vol, "Music"});
    QTreeWidgetItem* pEmpty = Item({vol, "Empty"});
    EXPECT_EQ(pMusic->childCount(), 0); // not loaded yet
    // The arrow has to show before the children are loaded, or the user could not tell that Music
    // can be opened. Empty has no subfolder and gets none.
    EXPECT_EQ(pMusic->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    EXPECT_EQ(pEmpty->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicatorWhenChildless);
    EXPECT_EQ(pMusic->data(0, CDirTreeCtrl::ImageRole).toInt(), CDirTreeCtrl::IMAGE_FOLDER);

    // A click on the label selects, loads one level and expands; a second
    // click collapses without loading again.
    ClickLabel(Tree(), pMusic);
    EXPECT_EQ(Tree().currentItem(), pMusic);
    EXPECT_TRUE(pMusic->isExpanded());
    EXPECT_EQ(pMusic->childCount(), 2);
    QTreeWidgetItem* pJazz = Item({vol, "Music", "Jazz"});
    // Loading goes one level at a time: Jazz is there, but Bebop below it shows only as an arrow.
    EXPECT_EQ(pJazz->childCount(), 0);
    EXPECT_EQ(pJazz->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    ClickLabel(Tree(), pMusic);
    EXPECT_FALSE(pMusic->isExpanded());
    EXPECT_EQ(pMusic->childCount(), 2);
    EXPECT_EQ(CDirTreeCtrl::IsChecked(pMusic), 0); // label clicks never tick

    EXPECT_EQ(CDirTreeCtrl::GetItemPath(pJazz), vol + "/Music/Jazz/");
}

TEST_F(TreeTest, RootItemPathsEndInOneSlash)
{
    const std::string vol = m_temp.Dir("vol");
    // "/" already ends in a slash and must not get a second one, while the temporary folder's path
    // needs one added.
    Open({"/", vol});
    EXPECT_EQ(CDirTreeCtrl::GetItemPath(Tree().topLevelItem(0)), "/");
    EXPECT_EQ(CDirTreeCtrl::GetItemPath(Tree().topLevelItem(1)), vol + "/");
}

// The state of one item after a sequence of check box clicks.
struct TickCase {
    const char* name;
    // An empty list of names stands for the volume itself.
    std::vector<std::vector<std::string>> clicks; // items clicked (under the volume), in order
    // The order matters: children present at the click are ticked by it, while children loaded
    // later take the tick over from their parent.
    bool bLoadAFirst;                              // select A before the clicks (loads A1, A2)
    bool bLoadAAfter;                              // select A after the clicks
    // An item is bold when it or something below it is ticked. A folder with only some children
    // ticked is therefore {0, true}.
    std::vector<std::pair<std::vector<std::string>, std::pair<int, bool>>> expected; // item -> (tick, bold)
};

// Test names show the case name rather than the bytes of the case.
void PrintTo(const TickCase& c, std::ostream* os)
{
    *os << c.name;
}

class TickRules : public TreeTest, public ::testing::WithParamInterface<TickCase> {};

TEST_P(TickRules, TicksAndBoldFollowTheClicks)
{
    const TickCase& c = GetParam();
    const std::string vol = m_temp.Dir("vol");
    m_temp.Dir("vol/A/A1/A1x");
    m_temp.Dir("vol/A/A2");
    m_temp.Dir("vol/B");
    Open({vol});
    // Takes the names by value, so putting the volume in front leaves the test case unchanged.
    // {"A", "A1"} becomes {vol, "A", "A1"}, and {} becomes {vol}.
    auto full = [&](std::vector<std::string> names) {
        names.insert(names.begin(), vol);
        return names;
    };
    // Making an item current is enough to load its children; no click is needed, so no tick
    // changes here.
    if (c.bLoadAFirst)
        Tree().setCurrentItem(Item(full({"A"})));
    for (const auto& click : c.clicks)
        ClickCheckBox(Tree(), Item(full(click)));
    if (c.bLoadAAfter)
        Tree().setCurrentItem(Item(full({"A"})));
    for (const auto& [names, state] : c.expected) {
        QTreeWidgetItem* pItem = Item(full(names));
        ASSERT_NE(pItem, nullptr);
        // The volume's list of names is empty, and back() on an empty vector is undefined.
        const std::string label = names.empty() ? "volume" : names.back();
        EXPECT_EQ(CDirTreeCtrl::IsChecked(pItem), state.first) << c.name << ": tick of " << label;
        EXPECT_EQ(CDirTreeCtrl::IsBold(pItem), state.second) << c.name << ": bold of " << label;
    }
}

// The volume holds just A and B, and A holds A1 and A2. Take the clicks A, then A1, with A loaded:
// the first ticks A, A1 and A2, and the second clears A1. A then loses its tick but stays bold
// because of A2, and the volume is bold without a tick, since B was never ticked.
INSTANTIATE_TEST_SUITE_P(
    Table, TickRules,
    ::testing::Values(
        TickCase{"tick a folder whose children are not loaded",
                 {{"A"}}, false, false,
                 {{{}, {0, true}}, {{"A"}, {1, true}}, {{"B"}, {0, false}}}},
        TickCase{"children loaded under a ticked folder arrive ticked",
                 {{"A"}}, false, true,
                 {{{"A"}, {1, true}}, {{"A", "A1"}, {1, true}}, {{"A", "A2"}, {1, true}}}},
        TickCase{"ticking a loaded folder ticks its children",
                 {{"A"}}, true, false,
                 {{{"A", "A1"}, {1, true}}, {{"A", "A2"}, {1, true}}}},
        TickCase{"unticking one child unticks the parent, which stays bold",
                 {{"A"}, {"A", "A1"}}, true, false,
                 {{{}, {0, true}}, {{"A"}, {0, true}}, {{"A", "A1"}, {0, false}}, {{"A", "A2"}, {1, true}}}},
        TickCase{"all children ticked one by one tick the parent",
                 {{"A", "A1"}, {"A", "A2"}}, true, false,
                 {{{}, {0, true}}, {{"A"}, {1, true}}}},
        TickCase{"every first-level folder ticked ticks the volume",
                 {{"A"}, {"B"}}, false, false,
                 {{{}, {1, true}}, {{"A"}, {1, true}}, {{"B"}, {1, true}}}},
        TickCase{"a second click unticks everything and bold goes up the chain",
                 {{"A", "A1"}, {"A", "A1"}}, true, false,
                 {{{}, {0, false}}, {{"A"}, {0, false}}, {{"A", "A1"}, {0, false}}}},
        TickCase{"ticking the volume ticks all its loaded folders",
                 {{"A"}, {}}, true, false,
                 {{{}, {1, true}}, {{"A"}, {1, true}}, {{"B"}, {1, true}}}}));

TEST_F(TreeTest, UntickingATickedVolumeUnticksAllLoadedItems)
{
    const std::string vol = m_temp.Dir("vol");
    m_temp.Dir("vol/A/A1");
    Open({vol});
    // Loads A1 before the clicks, so that both the ticking and the unticking have to reach two
    // levels down.
    Tree().setCurrentItem(Item({vol, "A"}));
    ClickCheckBox(Tree(), Item({vol}));
    ClickCheckBox(Tree(), Item({vol}));
    for (QTreeWidgetItem* pItem : {Item({vol}), Item({vol, "A"}), Item({vol, "A", "A1"})}) {
        EXPECT_EQ(CDirTreeCtrl::IsChecked(pItem), 0);
        EXPECT_FALSE(CDirTreeCtrl::IsBold(pItem));
    }
}

// A key press does not go through the check box's rectangle, yet it must reach the parent as a
// mouse click does: ticking the only child ticks the volume.
TEST_F(TreeTest, SpaceTicksByTheSameRules)
{
    const std::string vol = m_temp.Dir("vol");
    m_temp.Dir("vol/A");
    Open({vol});
    Tree().setFocus();
    Tree().setCurrentItem(Item({vol, "A"}));
    QTest::keyClick(&Tree(), Qt::Key_Space);
    EXPECT_EQ(CDirTreeCtrl::IsChecked(Item({vol, "A"})), 1);
    EXPECT_EQ(CDirTreeCtrl::IsChecked(Item({vol})), 1); // its only child
}

TEST_F(TreeTest, CoveredFoldersAreNotListedButAPrefixSiblingIs)
{
    const std::string vol = m_temp.Dir("vol");
    m_temp.File("vol/Music/Jazz/j.mid");
    m_temp.File("vol/Music/m.mid");
    m_temp.File("vol/Music2/m2.mid");
    // Stays unticked, so that the volume does not become ticked through its children and take the
    // place of the two folders in the list.
    m_temp.Dir("vol/Other");
    Open({vol});
    Tree().setCurrentItem(Item({vol, "Music"}));
    ClickCheckBox(Tree(), Item({vol, "Music2"}));
    ClickCheckBox(Tree(), Item({vol, "Music", "Jazz"})); // ticks Music too (its only child)
    ASSERT_EQ(CDirTreeCtrl::IsChecked(Item({vol, "Music"})), 1);

    Tree().SearchCheckedFolders(&Tree());
    EXPECT_EQ(g_bSearchAborted, 0);
    EXPECT_TRUE(m_boxes.boxes.empty());
    // Three folders are ticked, but Jazz lies inside Music and would be walked twice if it were
    // listed too. That leaves Music and Music2.
    EXPECT_EQ(g_nFolderCount, 2u);
    EXPECT_TRUE(Tree().IsCoveredFolder(vol + "/Music/Jazz/"));
    EXPECT_TRUE(Tree().IsCoveredFolder(vol + "/Music/"));
    EXPECT_FALSE(Tree().IsCoveredFolder(vol + "/Other/"));
    // The text starts with "/Music2" but not with "/Music2/". Comparing with the closing slash is
    // what keeps a sibling with a longer name apart.
    EXPECT_FALSE(Tree().IsCoveredFolder(vol + "/Music2x/"));
    std::vector<std::string> folders{Tree().GetFolderAt(0), Tree().GetFolderAt(1)};
    std::sort(folders.begin(), folders.end());
    EXPECT_EQ(folders, (std::vector<std::string>{vol + "/Music/", vol + "/Music2/"}));

    std::vector<std::string> found = Tree().m_midiFiles;
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{vol + "/Music/Jazz/j.mid", vol + "/Music/m.mid",
                                               vol + "/Music2/m2.mid"}));
}

TEST_F(TreeTest, UntickedChildLeavesOnlyTheTickedChildrenToWalk)
{
    const std::string vol = m_temp.Dir("vol");
    m_temp.File("vol/A/own.mid");
    m_temp.File("vol/A/A1/one.mid");
    m_temp.File("vol/A/A2/two.mid");
    Open({vol});
    Tree().setCurrentItem(Item({vol, "A"}));
    ClickCheckBox(Tree(), Item({vol, "A"}));
    // Clearing A1 also clears A, so A is no longer walked as a whole. Its own file own.mid drops
    // out along with one.mid, and only A2 is left.
    ClickCheckBox(Tree(), Item({vol, "A", "A1"}));
    Tree().SearchCheckedFolders(&Tree());
    EXPECT_EQ(g_nFolderCount, 1u);
    EXPECT_EQ(Tree().m_midiFiles, std::vector<std::string>{vol + "/A/A2/two.mid"});
}

TEST_F(TreeTest, NothingTickedAbandonsWithoutAStrip)
{
    const std::string vol = m_temp.Dir("vol");
    m_temp.File("vol/A/a.mid");
    Open({vol});
    // The flag is global and may still be set from an earlier test. Clearing it shows that this
    // call sets it.
    g_bSearchAborted = 0;
    Tree().SearchCheckedFolders(&Tree());
    EXPECT_EQ(g_bSearchAborted, 1);
    ASSERT_EQ(m_boxes.boxes.size(), 1u);
    EXPECT_EQ(m_boxes.boxes[0].text, "Nothing is selected");
    EXPECT_EQ(m_boxes.boxes[0].caption, "MIDI");
    EXPECT_EQ(m_boxes.boxes[0].style, MB_OK | MB_ICONEXCLAMATION);
    // The check for ticked folders comes before the strip is made, so abandoning leaves no strip
    // on the tree.
    EXPECT_EQ(Tree().findChild<QWidget*>(QStringLiteral("STATUS")), nullptr);
    EXPECT_TRUE(Tree().m_midiFiles.empty());
}

struct WarningCase {
    const char* name;
    // Given to the boxes in the order they appear. A No ends the questions, so "No at the first"
    // needs one answer although two volumes are ticked.
    std::vector<int> answers;
    std::size_t nBoxes;
    bool bAborted;
};

// Test names show the case name rather than the bytes of the case.
void PrintTo(const WarningCase& c, std::ostream* os)
{
    *os << c.name;
}

class WholeVolumeWarning : public TreeTest, public ::testing::WithParamInterface<WarningCase> {};

TEST_P(WholeVolumeWarning, IsAskedOncePerTickedVolume)
{
    const WarningCase& c = GetParam();
    const std::string vol1 = m_temp.Dir("vol1");
    const std::string vol2 = m_temp.Dir("vol2");
    m_temp.File("vol1/root1.mid");
    m_temp.File("vol2/sub/root2.mid");
    m_temp.Dir("vol3/C");
    // With D unticked, ticking C does not tick vol3. If C were the only folder, the volume would
    // be ticked too and a third warning would appear.
    m_temp.Dir("vol3/D");
    Open({vol1, vol2, m_temp.Path("vol3")});
    ClickCheckBox(Tree(), Item({vol1}));
    ClickCheckBox(Tree(), Item({vol2}));
    ClickCheckBox(Tree(), Item({m_temp.Path("vol3"), "C"})); // a folder, not a whole volume
    m_boxes.answers.assign(c.answers.begin(), c.answers.end());
    Tree().SearchCheckedFolders(&Tree());

    ASSERT_EQ(m_boxes.boxes.size(), c.nBoxes) << c.name;
    for (const auto& box : m_boxes.boxes) {
        EXPECT_EQ(box.text, kWarning);
        EXPECT_EQ(box.caption, "MIDI");
        EXPECT_EQ(box.style, MB_YESNO | MB_ICONEXCLAMATION);
    }
    // One No abandons the whole search, even after a Yes for another volume.
    EXPECT_EQ(g_bSearchAborted, c.bAborted ? 1 : 0) << c.name;
    if (!c.bAborted) {
        // The volume collected last is walked first; the root's own files count.
        EXPECT_EQ(Tree().m_midiFiles, (std::vector<std::string>{vol2 + "/sub/root2.mid", vol1 + "/root1.mid"}));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, WholeVolumeWarning,
                         ::testing::Values(WarningCase{"Yes twice", {IDYES, IDYES}, 2, false},
                                           WarningCase{"No at the second", {IDYES, IDNO}, 2, true},
                                           WarningCase{"No at the first", {IDNO}, 1, true}));

// The names below a folder in walk order: listing order, a subfolder's files
// at the point where the subfolder is met.
void ExpectedWalk(const std::string& folder, std::vector<std::string>& out)
{
    for (const std::string& name : ListingOrder(folder)) {
        const std::string path = folder + "/" + name;
        struct stat st {};
        // lstat does not follow links, so a link to a folder is not entered here and the recursion
        // cannot loop. The trees compared this way hold no links.
        lstat(path.c_str(), &st);
        // The folder test comes before the name test, so a folder called x.mid is entered and not
        // listed as a file.
        if (S_ISDIR(st.st_mode))
            ExpectedWalk(path, out);
        else if (IsMidiFileName(name))
            out.push_back(path);
    }
}

TEST_F(TreeTest, WalksInReverseCollectionOrderAndListingOrderInside)
{
    const std::string vol1 = m_temp.Dir("vol1");
    const std::string vol2 = m_temp.Dir("vol2");
    for (const char* name : {"a.mid", "SONG.MID", "b.Mid", ".mid", "song.midi", "mid", "x.kar", "sub/c.mid",
                             "sub/deep/d.mid", "e.mid", ".hidden/h.mid"})
        m_temp.File(std::string("vol1/Tunes/") + name);
    m_temp.File("vol2/Other/z.mid");
    m_temp.File("vol2/Other/x.mid/inside.mid"); // a folder named like a MIDI file
    Open({vol1, vol2});
    // Tunes is the only folder of vol1, so this ticks the volume as well, and the next click does
    // the same for vol2. Both searches therefore start at the volume and raise the warning, which
    // has to be answered Yes for the walk to go on.
    ClickCheckBox(Tree(), Item({vol1, "Tunes"}));
    ClickCheckBox(Tree(), Item({vol2, "Other"}));
    Tree().SearchCheckedFolders(&Tree());
    ASSERT_EQ(g_bSearchAborted, 0);

    std::vector<std::string> expected;
    ExpectedWalk(vol2 + "/Other", expected); // collected last, walked first
    ExpectedWalk(vol1 + "/Tunes", expected);
    EXPECT_EQ(Tree().m_midiFiles, expected);
    // ExpectedWalk filters with the program's own IsMidiFileName, so a wrong filter could pass the
    // comparison above. The fixed total guards against that: two files from Other, and eight of
    // the eleven names in Tunes.
    EXPECT_EQ(expected.size(), 10u);
    const auto& found = Tree().m_midiFiles;
    // The folder x.mid must not appear as a file, though inside.mid below it does. The next two
    // lines pin the extension: capitals count, ".midi" does not.
    EXPECT_EQ(std::count(found.begin(), found.end(), vol2 + "/Other/x.mid"), 0);
    EXPECT_EQ(std::count(found.begin(), found.end(), vol1 + "/Tunes/SONG.MID"), 1);
    EXPECT_EQ(std::count(found.begin(), found.end(), vol1 + "/Tunes/song.midi"), 0);
    // The strip stays on the tree after the walk, in its top-left corner.
    QWidget* pStrip = Tree().findChild<QWidget*>(QStringLiteral("STATUS"));
    ASSERT_NE(pStrip, nullptr);
    EXPECT_EQ(pStrip->geometry(), QRect(0, 0, 210, 22));
}

TEST_F(TreeTest, SymbolicLinkLoopsEndAndAddNothingTwice)
{
    const std::string vol = m_temp.Dir("vol");
    m_temp.File("vol/A/a.mid");
    // A relative target is resolved from the folder holding the link, so ".." in A means the
    // volume. The next link reaches the same place by its full path, which gives two loops to
    // recognise.
    std::filesystem::create_directory_symlink("..", vol + "/A/up");
    std::filesystem::create_directory_symlink(vol, vol + "/A/top");
    Open({vol});
    ClickCheckBox(Tree(), Item({vol, "A"}));
    Tree().SearchCheckedFolders(&Tree());
    EXPECT_EQ(Tree().m_midiFiles, (std::vector<std::string>{vol + "/A/a.mid"}));
}

// A volume with a link to a folder outside it, a loop back to the volume, a
// link to a file and dangling links.
class LinkTreeTest : public TreeTest {
protected:
    void SetUp() override
    {
        m_vol = m_temp.Dir("vol");
        m_outside = m_temp.Dir("outside");
        m_temp.File("vol/Music/Jazz/j.mid");
        m_temp.File("outside/o.mid");
        m_temp.File("outside/Inner/i.mid");
        // Gives Inner a subfolder, so that its arrow can be checked after it has been reached
        // through the link.
        m_temp.Dir("outside/Inner/Deep");
        std::filesystem::create_directory_symlink(m_outside, m_vol + "/Away");
        // Leads from Music back to the volume, and from there through Away to the outside folder.
        // A walk of Music alone thus reaches all three real files.
        std::filesystem::create_directory_symlink("..", m_vol + "/Music/Up");
        std::filesystem::create_symlink(m_vol + "/Music/Jazz/j.mid", m_vol + "/tune.mid");
        // A link can be made without its target existing. This one and the next must add neither a
        // folder nor a file.
        std::filesystem::create_directory_symlink(m_temp.Path("missing"), m_vol + "/Dangling");
        std::filesystem::create_symlink(m_temp.Path("missing.mid"), m_vol + "/dangling.mid");
    }

    std::string m_vol;
    std::string m_outside;
};

TEST_F(LinkTreeTest, LinkedFolderIsShownAndLoadsLikeAFolder)
{
    Open({m_vol});
    // Folders and links to folders, in listing order; no dangling link and
    // no link to a file.
    std::vector<std::string> expected;
    for (const std::string& name : ListingOrder(m_vol))
        if (name == "Music" || name == "Away")
            expected.push_back(name);
    EXPECT_EQ(ChildTexts(Item({m_vol})), expected);

    QTreeWidgetItem* pAway = Item({m_vol, "Away"});
    EXPECT_EQ(pAway->data(0, CDirTreeCtrl::ImageRole).toInt(), CDirTreeCtrl::IMAGE_FOLDER_LINK);
    EXPECT_EQ(pAway->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    EXPECT_EQ(pAway->childCount(), 0); // not loaded yet
    ClickLabel(Tree(), pAway);
    EXPECT_TRUE(pAway->isExpanded());
    EXPECT_EQ(ChildTexts(pAway), std::vector<std::string>{"Inner"});
    QTreeWidgetItem* pInner = Item({m_vol, "Away", "Inner"});
    EXPECT_EQ(pInner->data(0, CDirTreeCtrl::ImageRole).toInt(), CDirTreeCtrl::IMAGE_FOLDER);
    EXPECT_EQ(pInner->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    // The path keeps the link's name and is not resolved to the outside folder.
    EXPECT_EQ(CDirTreeCtrl::GetItemPath(pInner), m_vol + "/Away/Inner/");

    // The loop back to the volume shows the volume's folders again.
    ClickLabel(Tree(), Item({m_vol, "Music"}));
    // Up can be found only after the click on Music has loaded it, so these two clicks cannot
    // change places.
    ClickLabel(Tree(), Item({m_vol, "Music", "Up"}));
    EXPECT_EQ(ChildTexts(Item({m_vol, "Music", "Up"})), expected);
}

// The items whose check boxes are clicked (paths of names under the volumes)
// and the real files the search hands over, each once.
struct LinkTickCase {
    const char* name;
    std::vector<std::vector<std::string>> clicks;
    std::vector<std::string> files; // relative to the temporary folder
};

void PrintTo(const LinkTickCase& c, std::ostream* os)
{
    *os << c.name;
}

class LinkTicks : public LinkTreeTest, public ::testing::WithParamInterface<LinkTickCase> {};

TEST_P(LinkTicks, SearchFindsTheFilesBehindLinksOnce)
{
    const LinkTickCase& c = GetParam();
    Open({m_vol, m_outside});
    // Copied, because the first name is replaced: "vol" becomes the full path, which is how the
    // tree names its volumes.
    for (std::vector<std::string> names : c.clicks) {
        names.front() = m_temp.Path(names.front());
        QTreeWidgetItem* pItem = Item(names);
        ASSERT_NE(pItem, nullptr) << c.name;
        ClickCheckBox(Tree(), pItem);
    }
    // Goes through the dialog's own button, so the handing over of the tree's list to the dialog
    // is tested too.
    QTest::mouseClick(m_dlg->m_btnSearch, Qt::LeftButton);
    ASSERT_EQ(g_bSearchAborted, 0) << c.name;
    ASSERT_EQ(m_dlg->m_pFileList, &Tree().m_midiFiles) << c.name;

    std::vector<std::string> found;
    // Resolving the links gives one real file the same text whichever way it was reached.
    // Duplicates are kept on purpose: a file found both directly and through a link would make the
    // lists differ.
    for (const std::string& path : Tree().m_midiFiles)
        found.push_back(std::filesystem::canonical(path).string());
    std::sort(found.begin(), found.end());
    std::vector<std::string> expected;
    for (const std::string& rel : c.files)
        expected.push_back(std::filesystem::canonical(m_temp.Path(rel)).string());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected) << c.name;
}

// In the second case Away and outside are the same real folder, so its two files may come only
// once. In the last case tune.mid is a link to j.mid and must not add that file again.
INSTANTIATE_TEST_SUITE_P(
    Table, LinkTicks,
    ::testing::Values(
        LinkTickCase{"the link", {{"vol", "Away"}}, {"outside/o.mid", "outside/Inner/i.mid"}},
        LinkTickCase{"the link and the folder it leads to",
                     {{"vol", "Away"}, {"outside"}},
                     {"outside/o.mid", "outside/Inner/i.mid"}},
        LinkTickCase{"a folder with a loop back to the volume",
                     {{"vol", "Music"}},
                     {"vol/Music/Jazz/j.mid", "outside/o.mid", "outside/Inner/i.mid"}},
        LinkTickCase{"the whole volume and the folder outside",
                     {{"vol"}, {"outside"}},
                     {"vol/Music/Jazz/j.mid", "outside/o.mid", "outside/Inner/i.mid"}}));

TEST_F(TreeTest, FolderThatCannotBeEnteredIsSkipped)
{
    const std::string vol = m_temp.Dir("vol");
    m_temp.File("vol/Gone/g.mid");
    m_temp.File("vol/Kept/k.mid");
    m_temp.File("vol/Kept/Locked/l.mid");
    m_temp.File("vol/Kept/z.mid");
    Open({vol});
    ClickCheckBox(Tree(), Item({vol, "Gone"}));
    ClickCheckBox(Tree(), Item({vol, "Kept"}));
    // Removed after it was listed: skipped, nothing listed under its name.
    std::filesystem::remove_all(vol + "/Gone");
    // Permissions do not stop root, so the folder is locked only for other users, and the expected
    // list below depends on the same flag.
    const bool bCanLock = geteuid() != 0;
    if (bCanLock)
        chmod((vol + "/Kept/Locked").c_str(), 0);
    Tree().SearchCheckedFolders(&Tree());
    EXPECT_EQ(g_bSearchAborted, 0);
    std::vector<std::string> found = Tree().m_midiFiles;
    // Sorted on both sides, because this test is about which files are found and not about their
    // order.
    std::sort(found.begin(), found.end());
    std::vector<std::string> expected{vol + "/Kept/k.mid", vol + "/Kept/z.mid"};
    if (!bCanLock) // root enters any folder
        expected.push_back(vol + "/Kept/Locked/l.mid");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
}

TEST_F(TreeTest, CancelOnTheStripStopsBeforeTheNextTickedFolder)
{
    const std::string vol = m_temp.Dir("vol");
    m_temp.File("vol/A/a.mid");
    m_temp.File("vol/B/b.mid");
    Open({vol});
    ClickCheckBox(Tree(), Item({vol, "A"}));
    ClickCheckBox(Tree(), Item({vol, "B"}));
    // The click waits until the walk's first step pumps the queue.
    QTimer::singleShot(0, &Tree(), [this] {
        // Looked up inside the timer's function, because the strip does not exist until the search
        // has started. A failed ASSERT here leaves only this function, not the test.
        auto* pCancel = Tree().findChild<QPushButton*>(QStringLiteral("IDC_STATUS_CANCEL"));
        ASSERT_NE(pCancel, nullptr);
        pCancel->click();
    });
    Tree().SearchCheckedFolders(&Tree());
    // A cancelled walk ends like an abandoned search: the flag is set and no files are handed
    // over, not even a partial list.
    EXPECT_EQ(g_bSearchAborted, 1);
    EXPECT_TRUE(Tree().m_midiFiles.empty());
    EXPECT_TRUE(g_progress.IsCancelled());
}

} // namespace
