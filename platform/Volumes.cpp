// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Volumes.h"

#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_set>

namespace {

bool StartsWith(std::string_view text, std::string_view prefix)
{
    // substr stops at the end of text, so a text shorter than the prefix just compares unequal.
    return text.substr(0, prefix.size()) == prefix;
}

// True when path is prefix itself or lies below it ("/dev" and "/dev/shm"
// for "/dev", but not "/devices").
bool IsAtOrBelow(std::string_view path, std::string_view prefix)
{
    // path[prefix.size()] is read only when path is longer than prefix. The prefix must come
    // without a trailing slash, or paths below it would not match.
    return StartsWith(path, prefix) && (path.size() == prefix.size() || path[prefix.size()] == '/');
}

// The mount table escapes blanks, tabs, newlines and backslashes in octal
// (\040, \011, \012, \134).
std::string DecodeField(std::string_view field)
{
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        // Needs three characters after the backslash; a shorter or malformed escape is copied
        // unchanged.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string_view digits = field.substr(i + 1, 3);
            // A first digit of at most 3 keeps the value within one byte: \377 is 3*64 + 7*8 + 7 =
            // 255.
            if (digits.size() == 3 && digits[0] >= '0' && digits[0] <= '3' && digits[1] >= '0' && digits[1] <= '7'
                && digits[2] >= '0' && digits[2] <= '7') {
                // For \040 this is 0*64 + 4*8 + 0 = 32, a blank.
                out += static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0'));
                // Together with the loop's ++i this passes all four characters of the escape.
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

// Reads to the end instead of asking for the size, which files under /proc and /sys don't report
// truly. A file that cannot be opened gives "".
std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

bool IsPseudoFileSystemType(std::string_view type)
{
    // The array size must match the list: spare places would be empty strings and match an empty
    // type. Types are compared whole and case-sensitively.
    static constexpr std::array<std::string_view, 34> kPseudo = {
        "proc", "sysfs", "tmpfs", "devtmpfs", "ramfs", "cgroup", "cgroup2", "devpts", "mqueue",
        "debugfs", "tracefs", "securityfs", "pstore", "bpf", "configfs", "fusectl", "hugetlbfs",
        "autofs", "binfmt_misc", "efivarfs", "nsfs", "rpc_pipefs", "nfsd", "selinuxfs", "rootfs",
        "overlay", "squashfs", "fuse.portal", "fuse.gvfsd-fuse", "fuse.lxcfs", "fuse.snapfuse",
        "sockfs", "pipefs", "none",
    };
    for (std::string_view pseudo : kPseudo)
        if (type == pseudo)
            return true;
    return false;
}

bool IsNetworkFileSystemType(std::string_view type)
{
    // FUSE mounts appear as "fuse." and the helper's name, so each helper needs its own entry; one
    // not listed is judged by its path and device.
    static constexpr std::array<std::string_view, 17> kNetwork = {
        "nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "ceph", "glusterfs", "9p", "lustre",
        "davfs", "fuse.sshfs", "fuse.rclone", "fuse.s3fs", "fuse.davfs2", "fuse.glusterfs",
    };
    for (std::string_view network : kNetwork)
        if (type == network)
            return true;
    return false;
}

// The first matching rule decides, so a disc mounted at /media/dvd is Optical and a network share
// below /media is Network, not Removable.
VolumeKind VolumeKindOf(const CVolume& volume, const std::function<bool(const std::string& device)>& isRemovableDevice)
{
    if (volume.strType == "iso9660" || volume.strType == "udf")
        return VolumeKind::Optical;
    if (IsNetworkFileSystemType(volume.strType))
        return VolumeKind::Network;
    if (IsAtOrBelow(volume.strPath, "/media") || IsAtOrBelow(volume.strPath, "/run/media"))
        return VolumeKind::Removable;
    // The device is asked about last, as this may read the file system; an empty function skips
    // the test.
    if (isRemovableDevice && isRemovableDevice(volume.strDevice))
        return VolumeKind::Removable;
    return VolumeKind::HardDisk;
}

// The result holds "/" as its first entry even for an empty text. Both functions may be empty:
// without isFolder no path is checked, and without isRemovableDevice only the path can make a
// volume Removable.
std::vector<CVolume> ParseMountTable(std::string_view text,
                                     const std::function<bool(const std::string& device)>& isRemovableDevice,
                                     const std::function<bool(const std::string& path)>& isFolder)
{
    std::vector<CVolume> volumes;
    CVolume root;
    root.strPath = "/";
    volumes.push_back(root);
    bool bRootSeen = false;
    std::unordered_set<std::string> seen{"/"};

    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;

        // Only device, path and type are needed; further fields are ignored and a line with fewer
        // than three is skipped.
        std::array<std::string_view, 3> fields;
        std::size_t nFields = 0;
        std::size_t pos = 0;
        while (nFields < fields.size() && pos < line.size()) {
            while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
                ++pos;
            const std::size_t fieldStart = pos;
            while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t')
                ++pos;
            if (pos > fieldStart)
                fields[nFields++] = line.substr(fieldStart, pos - fieldStart);
        }
        if (nFields < fields.size())
            continue;

        CVolume volume;
        // Decoding has to follow the split: in "/media/My\040Disk" the decoded blank would
        // otherwise end the path early.
        volume.strDevice = DecodeField(fields[0]);
        volume.strPath = DecodeField(fields[1]);
        volume.strType = DecodeField(fields[2]);
        if (volume.strPath.empty() || volume.strPath[0] != '/')
            continue;
        // The root is handled before the filters below, so a system whose root is an "overlay"
        // still gets its device and type.
        if (volume.strPath == "/") {
            // The root keeps its place at the head; the first line for it
            // tells its device and type.
            if (!bRootSeen) {
                bRootSeen = true;
                volume.nKind = VolumeKindOf(volume, isRemovableDevice);
                volumes.front() = volume;
            }
            continue;
        }
        if (IsPseudoFileSystemType(volume.strType))
            continue;
        if (IsAtOrBelow(volume.strPath, "/proc") || IsAtOrBelow(volume.strPath, "/sys")
            || IsAtOrBelow(volume.strPath, "/dev"))
            continue;
        // The first line that passes the filters above claims the path. As dropped types never get
        // here, an "autofs" line does not hide the "nfs" mount that follows at the same path.
        if (!seen.insert(volume.strPath).second)
            continue;
        // Asked late because it may touch the file system. It drops mounts laid over a single
        // file, and a path refused here is not asked about again.
        if (isFolder && !isFolder(volume.strPath))
            continue;
        volume.nKind = VolumeKindOf(volume, isRemovableDevice);
        volumes.push_back(std::move(volume));
    }
    return volumes;
}

bool IsRemovableBlockDevice(const std::string& device)
{
    // Names such as "tmpfs" or "server:/share" are no device nodes and end here without a lookup.
    if (!StartsWith(device, "/dev/"))
        return false;
    std::error_code ec;
    // Follows links such as those in /dev/disk/by-uuid to the real node, say /dev/sdb1, because
    // /sys/class/block knows only that name.
    const std::filesystem::path resolved = std::filesystem::canonical(device, ec);
    if (ec)
        return false;
    const std::filesystem::path sysEntry = std::filesystem::path("/sys/class/block") / resolved.filename();
    // The entry is itself a link. It must be resolved before parent_path is taken: the parent of
    // .../sdb/sdb1 is the disk, while that of the link is only /sys/class/block.
    std::filesystem::path sysDevice = std::filesystem::canonical(sysEntry, ec);
    if (ec)
        return false;
    // A partition's own folder has no "removable" flag; its disk's folder has.
    if (std::filesystem::exists(sysDevice / "partition", ec))
        sysDevice = sysDevice.parent_path();
    // The flag is read as "1" with a newline, so only the first character is compared; a missing
    // file reads as "" and means not removable.
    const std::string flag = ReadWholeFile((sysDevice / "removable").string());
    return !flag.empty() && flag[0] == '1';
}

std::vector<CVolume> ListVolumes()
{
    const auto isFolder = [](const std::string& path) {
        struct stat st {};
        return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    };
    // /proc/self/mounts shows the mounts as this process sees them. If it cannot be read, the text
    // is empty and only the root entry comes back.
    return ParseMountTable(ReadWholeFile("/proc/self/mounts"), IsRemovableBlockDevice, isFolder);
}
