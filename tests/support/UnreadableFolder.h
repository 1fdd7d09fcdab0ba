// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A folder that cannot be opened, even by tests that run as root: the folder
// has no permissions, and while the object lives the calling thread (and the
// threads it starts) works without the capabilities that override file
// permissions, as an ordinary user does.

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace miditest {

class UnreadableFolder {
public:
    explicit UnreadableFolder(const std::filesystem::path& path) : m_path(path)
    {
        std::filesystem::create_directories(m_path);
        std::filesystem::permissions(m_path, std::filesystem::perms::none);
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        if (syscall(SYS_capget, &header, m_saved) != 0)
            return;
        m_bSaved = true;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        for (const int nCap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
            reduced[nCap / 32].effective &= ~(1u << (nCap % 32));
        syscall(SYS_capset, &header, reduced);
    }
    ~UnreadableFolder()
    {
        if (m_bSaved) {
            __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
            syscall(SYS_capset, &header, m_saved);
        }
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all);
    }
    UnreadableFolder(const UnreadableFolder&) = delete;
    UnreadableFolder& operator=(const UnreadableFolder&) = delete;

    // False when the folder can be opened all the same (a file system that
    // ignores permissions): a test then has nothing to show.
    bool IsUnreadable() const
    {
        const int fd = ::open(m_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
        return fd < 0;
    }
    std::string Path() const { return m_path.string(); }

private:
    std::filesystem::path m_path;
    __user_cap_data_struct m_saved[2]{};
    bool m_bSaved = false;
};

} // namespace miditest
