// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A folder that cannot be opened, even by tests that run as root: the folder
// has no permissions, and while the object lives the calling thread works as
// an ordinary user (see OrdinaryUser.h).

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "OrdinaryUser.h"

namespace miditest {

class UnreadableFolder {
public:
    explicit UnreadableFolder(const std::filesystem::path& path) : m_path(path)
    {
        std::filesystem::create_directories(m_path);
        std::filesystem::permissions(m_path, std::filesystem::perms::none);
        m_pUser = std::make_unique<OrdinaryUser>();
    }
    ~UnreadableFolder()
    {
        m_pUser.reset();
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
    std::unique_ptr<OrdinaryUser> m_pUser; // from the moment the folder is closed
};

} // namespace miditest
