// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The volume list read from the mount table.
#include "Volumes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <ostream>

namespace {

// Checks the volume list in two ways: ParseMountTable on fixed mount tables, and ListVolumes on
// the machine that runs the test. Each MountCase pairs a table with the volumes expected from it,
// and the parameterised test parses that table with two fixed predicates, so the outcome depends
// on the text and not on real devices or folders. The live test cannot know the exact volumes, so
// it checks general rules instead.
struct Expected {
    std::string path;
    VolumeKind kind;
};

struct MountCase {
    const char* name;
    std::string table;
    std::vector<Expected> volumes;
};

// Test names show the case name rather than the bytes of the case.
void PrintTo(const MountCase& c, std::ostream* os)
{
    *os << c.name;
}

class MountTable : public ::testing::TestWithParam<MountCase> {};

TEST_P(MountTable, GivesRootFirstThenRealFileSystems)
{
    const MountCase& c = GetParam();
    // Just one device counts as removable here. /mnt/stick on /dev/sdb1 is therefore Removable
    // through this answer, while /run/media/me/CARD on /dev/sdc1 must be recognised without it.
    const auto isRemovable = [](const std::string& device) { return device == "/dev/sdb1"; };
    // Rejects the file mounted at /etc/hostname. /dev/termination-log passes this predicate, so
    // its absence from the expected list has to come from the parser itself.
    const auto isFolder = [](const std::string& path) { return path != "/etc/hostname"; };
    const std::vector<CVolume> volumes = ParseMountTable(c.table, isRemovable, isFolder);
    std::vector<std::string> paths;
    std::vector<VolumeKind> kinds;
    for (const CVolume& v : volumes) {
        paths.push_back(v.strPath);
        kinds.push_back(v.nKind);
    }
    // Expected has no device or type, so paths and kinds are compared as plain lists, leaving the
    // other CVolume fields unchecked.
    std::vector<std::string> expectedPaths;
    std::vector<VolumeKind> expectedKinds;
    for (const Expected& e : c.volumes) {
        expectedPaths.push_back(e.path);
        expectedKinds.push_back(e.kind);
    }
    // Vector equality is element by element, so a wrong order or a volume listed twice fails as
    // well as a missing one.
    EXPECT_EQ(paths, expectedPaths) << c.name;
    EXPECT_EQ(kinds, expectedKinds) << c.name;
}

// The expectations fix the parser's edge cases: /data mounted twice is listed once, \040 in a path
// becomes a space, the two-field /srv line is skipped, and a table with no root line still yields
// "/" as a hard disk.
INSTANTIATE_TEST_SUITE_P(
    Table, MountTable,
    ::testing::Values(
        MountCase{"desktop",
                  "sysfs /sys sysfs rw 0 0\n"
                  "proc /proc proc rw 0 0\n"
                  "udev /dev devtmpfs rw 0 0\n"
                  "/dev/sda2 / ext4 rw 0 0\n"
                  "tmpfs /run tmpfs rw 0 0\n"
                  "cgroup2 /sys/fs/cgroup cgroup2 rw 0 0\n"
                  "/dev/sda3 /home ext4 rw 0 0\n"
                  "/dev/sr0 /media/me/DISC iso9660 ro 0 0\n"
                  "/dev/sdb1 /mnt/stick vfat rw 0 0\n"
                  "server:/music /net/music nfs4 rw 0 0\n"
                  "//nas/share /mnt/nas cifs rw 0 0\n"
                  "me@host: /home/me/remote fuse.sshfs rw 0 0\n"
                  "/dev/sdc1 /run/media/me/CARD exfat rw 0 0\n"
                  "/dev/loop0 /snap/core/1 squashfs ro 0 0\n"
                  "gvfsd-fuse /run/user/1000/gvfs fuse.gvfsd-fuse rw 0 0\n",
                  {{"/", VolumeKind::HardDisk},
                   {"/home", VolumeKind::HardDisk},
                   {"/media/me/DISC", VolumeKind::Optical},
                   {"/mnt/stick", VolumeKind::Removable},
                   {"/net/music", VolumeKind::Network},
                   {"/mnt/nas", VolumeKind::Network},
                   {"/home/me/remote", VolumeKind::Network},
                   {"/run/media/me/CARD", VolumeKind::Removable}}},
        MountCase{"container: overlay root, bind-mounted files, duplicates",
                  "overlay / overlay rw 0 0\n"
                  "proc /proc proc rw 0 0\n"
                  "/dev/vda /etc/hostname ext4 rw 0 0\n"
                  "/dev/vda /data ext4 rw 0 0\n"
                  "/dev/vda /data ext4 rw 0 0\n"
                  "/dev/vda /dev/termination-log ext4 rw 0 0\n"
                  "/dev/vdb /mnt/data\\040disk xfs rw 0 0\n",
                  {{"/", VolumeKind::HardDisk}, {"/data", VolumeKind::HardDisk},
                   {"/mnt/data disk", VolumeKind::HardDisk}}},
        MountCase{"no root line, blank and short lines", "\n/dev/sda1 /srv\n/dev/sdd1 /media ext4 rw 0 0\n",
                  {{"/", VolumeKind::HardDisk}, {"/media", VolumeKind::Removable}}},
        MountCase{"removable root", "/dev/sdb1 / ext4 rw 0 0\n/dev/sdb1 / ext4 rw 0 0\n",
                  {{"/", VolumeKind::Removable}}}));

TEST(Volumes, ListVolumesStartsWithRoot)
{
    const std::vector<CVolume> volumes = ListVolumes();
    ASSERT_FALSE(volumes.empty());
    EXPECT_EQ(volumes.front().strPath, "/");
    // The root is exempt because it is listed whatever its type, as with the overlay root in the
    // container case above.
    for (const CVolume& v : volumes)
        EXPECT_FALSE(IsPseudoFileSystemType(v.strType) && v.strPath != "/") << v.strPath;
}

} // namespace
