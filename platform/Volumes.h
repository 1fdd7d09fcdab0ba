// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The machine's volumes as the folder tree shows them: "/" first, then the
// mount points of the file systems that hold the user's files, read from
// /proc/self/mounts. File systems that describe the kernel or the session
// (proc, sysfs, tmpfs, cgroup, ...) are left out.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// What a volume is, which decides its image in the tree.
enum class VolumeKind { HardDisk, Optical, Removable, Network };

struct CVolume {
    std::string strPath;   // the mount point, as the mount table gives it ("/", "/home", "/media/usb")
    std::string strDevice; // the mounted device or source ("/dev/sda1", "server:/export")
    std::string strType;   // the file system type ("ext4", "iso9660", "nfs4")
    VolumeKind nKind = VolumeKind::HardDisk;
};

// File system types that are never shown (kernel and session file systems,
// overlay and squashfs images, automount triggers).
bool IsPseudoFileSystemType(std::string_view type);

// File system types reached over a network (nfs, cifs, sshfs, ...).
bool IsNetworkFileSystemType(std::string_view type);

// The kind of a mounted file system: optical by type (iso9660, udf), network
// by type, removable when isRemovableDevice says so for the device or the
// mount point lies under /media or /run/media, otherwise a hard disk.
VolumeKind VolumeKindOf(const CVolume& volume, const std::function<bool(const std::string& device)>& isRemovableDevice);

// Turns mount table text (the format of /proc/self/mounts, with its octal
// escapes) into the volume list: "/" first (also when the table lacks it),
// then every other mount point in table order, each once, leaving out pseudo
// file systems, mount points under /proc, /sys and /dev, and mount points that
// isFolder rejects (bind-mounted files).
std::vector<CVolume> ParseMountTable(std::string_view text,
                                     const std::function<bool(const std::string& device)>& isRemovableDevice,
                                     const std::function<bool(const std::string& path)>& isFolder);

// Whether a block device (such as /dev/sdb1) is marked removable in /sys; a
// partition answers for its disk.
bool IsRemovableBlockDevice(const std::string& device);

// The volumes of this machine, from /proc/self/mounts.
std::vector<CVolume> ListVolumes();
