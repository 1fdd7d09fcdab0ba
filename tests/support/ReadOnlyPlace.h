// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file, or the folder it lies in, that cannot be written while the object
// lives, even by tests that run as root: the write permissions are taken away
// and the calling thread works as an ordinary user (see OrdinaryUser.h). Or
// the folder on a read-only file system: where the test may mount (root with
// the right to), the calling thread gets a mount namespace of its own in which
// the folder is mounted read-only over itself, and goes back to the process's
// when the object goes.

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "OrdinaryUser.h"

namespace miditest {

class ReadOnlyPlace {
public:
    enum class Kind { Folder, File, Mount };

    ReadOnlyPlace(const std::filesystem::path& file, Kind kind)
        : m_target(kind == Kind::File ? file : file.parent_path()),
          m_saved(std::filesystem::status(m_target).permissions())
    {
        if (kind == Kind::Mount) {
            MountReadOnly();
            return;
        }
        using std::filesystem::perms;
        std::filesystem::permissions(m_target, perms::owner_write | perms::group_write | perms::others_write,
                                     std::filesystem::perm_options::remove);
        m_pUser = std::make_unique<OrdinaryUser>();
    }
    ~ReadOnlyPlace()
    {
        m_pUser.reset();
        if (m_nOwnNamespace >= 0) {
            ::setns(m_nOwnNamespace, CLONE_NEWNS);
            ::close(m_nOwnNamespace);
        }
        std::filesystem::permissions(m_target, m_saved);
    }
    ReadOnlyPlace(const ReadOnlyPlace&) = delete;
    ReadOnlyPlace& operator=(const ReadOnlyPlace&) = delete;

    // False when it can be written all the same (a file system that ignores
    // permissions): a test then has nothing to show.
    bool IsReadOnly() const { return ::faccessat(AT_FDCWD, m_target.c_str(), W_OK, AT_EACCESS) != 0; }

private:
    void MountReadOnly()
    {
        const int fd = ::open("/proc/thread-self/ns/mnt", O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        if (::unshare(CLONE_FS | CLONE_NEWNS) != 0) {
            ::close(fd);
            return;
        }
        m_nOwnNamespace = fd;
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
        if (::mount(m_target.c_str(), m_target.c_str(), nullptr, MS_BIND, nullptr) == 0)
            ::mount(nullptr, m_target.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr);
    }

    std::filesystem::path m_target;
    int m_nOwnNamespace = -1; // the process's mount namespace, to go back to
    std::filesystem::perms m_saved;
    std::unique_ptr<OrdinaryUser> m_pUser;
};

} // namespace miditest
