// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "MidiFileWalk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace {

// File systems that describe the kernel rather than hold files.
bool IsPseudoFileSystem(int fd)
{
    struct statfs fs {};
    if (fstatfs(fd, &fs) != 0)
        return false;
    switch (static_cast<std::uint32_t>(fs.f_type)) {
    case 0x9fa0u:     // proc
    case 0x62656572u: // sysfs
    case 0x1cd1u:     // devpts
    case 0x27e0ebu:   // cgroup
    case 0x63677270u: // cgroup2
    case 0x64626720u: // debugfs
    case 0x74726163u: // tracefs
    case 0x73636673u: // securityfs
    case 0xcafe4a11u: // bpf
    case 0x6165676cu: // pstore
    case 0x62656570u: // configfs
    case 0x65735543u: // fusectl
    case 0x19800202u: // mqueue
    case 0x42494e4du: // binfmt_misc
    case 0x6e736673u: // nsfs
    case 0xf97cff8cu: // selinuxfs
    case 0x67596969u: // rpc_pipefs
    case 0x2bad1deau: // inotifyfs
    case 0x50495045u: // pipefs
    case 0x534f434bu: // sockfs
        return true;
    default:
        return false;
    }
}

// An open file descriptor, closed when it goes.
class CFd {
public:
    explicit CFd(int fd) noexcept : m_fd(fd) {}
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;
    ~CFd()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    int get() const noexcept { return m_fd; }
    explicit operator bool() const noexcept { return m_fd >= 0; }

private:
    int m_fd;
};

struct Entry {
    std::string name;
    unsigned char type;
};

// The whole listing of the open folder fd, "." and ".." left out; false when
// it cannot be read. Read in one go so that only one listing is open at a
// time, whatever the depth of the tree; read straight from the kernel on fd
// itself, which spares the duplicate descriptor and the checks a directory
// stream makes on every folder.
bool ReadListing(int fd, std::vector<char>& buffer, std::vector<Entry>& entries, int& nError)
{
    buffer.resize(32768); // room for many entries; one takes at most about 280 bytes
    bool bRead = false;
    for (;;) {
        const ssize_t n = getdents64(fd, buffer.data(), buffer.size());
        if (n < 0) {
            nError = errno;
            return bRead; // what was read before an error counts, as with readdir
        }
        if (n == 0)
            return true;
        bRead = true;
        for (std::size_t pos = 0; pos < static_cast<std::size_t>(n);) {
            const char* pRecord = buffer.data() + pos;
            unsigned short nLength = 0;
            std::memcpy(&nLength, pRecord + offsetof(struct dirent64, d_reclen), sizeof nLength);
            const unsigned char type = static_cast<unsigned char>(pRecord[offsetof(struct dirent64, d_type)]);
            const std::string_view name = pRecord + offsetof(struct dirent64, d_name);
            pos += nLength;
            if (name == "." || name == "..")
                continue;
            entries.push_back({std::string(name), type});
        }
    }
}

CFileId IdOf(const struct stat& st)
{
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

constexpr int kOpenFolder = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

} // namespace

bool IsMidiFileName(std::string_view name)
{
    if (name.empty())
        return false;
    static constexpr std::string_view ext = ".mid";
    const std::string_view tail = name.size() > ext.size() ? name.substr(name.size() - ext.size()) : name;
    if (tail.size() != ext.size())
        return false;
    for (std::size_t i = 0; i < ext.size(); ++i) {
        char c = tail[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != ext[i])
            return false;
    }
    return true;
}

std::size_t CFileIdHash::operator()(const CFileId& id) const noexcept
{
    return std::hash<std::uint64_t>()(id.ino) ^ (std::hash<std::uint64_t>()(id.dev) << 1);
}

CMidiFileWalk::CMidiFileWalk(FileCallback onFile, CancelCallback isCancelled)
    : m_onFile(std::move(onFile)), m_isCancelled(std::move(isCancelled))
{
}

bool CMidiFileWalk::Walk(const std::string& folder)
{
    m_path = folder;
    if (m_path.empty() || m_path.back() != '/')
        m_path += '/';
    const CFd fd(open(folder.empty() ? "." : folder.c_str(), kOpenFolder));
    if (!fd) {
        ReportFolderError(errno, folder);
        return !(m_isCancelled && m_isCancelled());
    }
    return WalkFolder(fd.get(), std::nullopt);
}

bool CMidiFileWalk::WalkFolder(int fd, std::optional<std::uint64_t> parentDev)
{
    if (m_isCancelled && m_isCancelled())
        return false;
    struct stat self {};
    if (fstat(fd, &self) != 0 || m_folders.contains(IdOf(self)))
        return true; // entered before: a link loop, or a second way into it
    // Another file system can begin only where the device changes.
    if (parentDev != IdOf(self).dev && IsPseudoFileSystem(fd))
        return true;
    std::vector<Entry> entries;
    int nError = 0;
    const bool bListed = ReadListing(fd, m_listing, entries, nError);
    if (nError != 0)
        ReportFolderError(nError, m_path.size() > 1 ? m_path.substr(0, m_path.size() - 1) : m_path);
    if (!bListed)
        return true;
    m_folders.insert(IdOf(self));

    for (const Entry& e : entries) {
        unsigned char type = e.type;
        struct stat st {};
        bool bStat = false; // st holds the entry itself
        if (type == DT_UNKNOWN) {
            if (fstatat(fd, e.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            bStat = true;
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
        }
        if (type == DT_LNK) {
            // What the link leads to; a dangling link (or a loop of links)
            // is passed over.
            struct stat target {};
            if (fstatat(fd, e.name.c_str(), &target, 0) != 0)
                continue;
            if (S_ISDIR(target.st_mode)) {
                if (!EnterSubfolder(fd, self.st_dev, e.name))
                    return false;
            } else if (IsMidiFileName(e.name)) {
                AddLinkedFile(fd, e.name, IdOf(target));
            }
            continue;
        }
        if (type == DT_DIR) {
            if (!EnterSubfolder(fd, self.st_dev, e.name))
                return false;
            continue;
        }
        if (!IsMidiFileName(e.name))
            continue;
        // Only once a link to a file has been followed can a file be met a
        // second time; until then no file needs a look of its own.
        if (!m_linkedFiles.empty() && (bStat || fstatat(fd, e.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            && m_linkedFiles.contains(IdOf(st)))
            continue;
        HandOut(fd, e.name);
    }
    return true;
}

void CMidiFileWalk::HandOut(int fd, const std::string& name)
{
    if (!m_onStampedFile) {
        m_onFile(m_path + name);
        return;
    }
    CFileStamp stamp;
    const bool bStamp = StatFileStampAt(fd, name.c_str(), stamp);
    m_onStampedFile(m_path + name, bStamp, stamp);
}

bool CMidiFileWalk::EnterSubfolder(int parentFd, std::uint64_t parentDev, const std::string& name)
{
    const CFd child(openat(parentFd, name.c_str(), kOpenFolder));
    if (!child) {
        // Cannot be entered: skipped whole. One that went since the listing
        // was never missed.
        if (errno != ENOENT)
            ReportFolderError(errno, m_path + name);
        return true;
    }
    const std::size_t len = m_path.size();
    m_path += name;
    m_path += '/';
    const bool bGoOn = WalkFolder(child.get(), parentDev);
    m_path.resize(len);
    return bGoOn;
}

void CMidiFileWalk::AddLinkedFile(int fd, const std::string& name, const CFileId& target)
{
    if (m_linkedFiles.contains(target))
        return; // handed out through another link
    const std::string path = m_path + name;
    // A file whose real folder this walk has entered is listed there under
    // its own name, when that name is a MIDI file's.
    if (IsListedInEnteredFolder(path))
        return;
    m_linkedFiles.insert(target);
    HandOut(fd, name);
}

bool CMidiFileWalk::IsListedInEnteredFolder(const std::string& path) const
{
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::canonical(path, ec);
    if (ec || !IsMidiFileName(real.filename().native()))
        return false;
    struct stat folder {};
    return stat(real.parent_path().c_str(), &folder) == 0 && m_folders.contains(IdOf(folder));
}

bool CMidiFileWalk::TakeFile(const std::string& path)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return true;
    if (m_linkedFiles.contains(IdOf(st)) || IsListedInEnteredFolder(path))
        return false;
    m_linkedFiles.insert(IdOf(st));
    return true;
}

void CMidiFileWalk::ReportFolderError(int nError, const std::string& path) const
{
    if (m_onFolderError)
        m_onFolderError(path, nError);
}

bool WalkMidiFiles(const std::string& folder,
                   const std::function<void(const std::string& path)>& onFile,
                   const std::function<bool()>& isCancelled)
{
    return CMidiFileWalk(onFile, isCancelled).Walk(folder);
}
