// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file, or the folder it lies in, that cannot be written while the object
// lives, even by tests that run as root: the write permissions are taken away
// and the calling thread works as an ordinary user (see OrdinaryUser.h).

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "OrdinaryUser.h"

namespace miditest {

class ReadOnlyPlace {
public:
    enum class Kind { Folder, File };

    ReadOnlyPlace(const std::filesystem::path& file, Kind kind)
        : m_target(kind == Kind::Folder ? file.parent_path() : file),
          m_saved(std::filesystem::status(m_target).permissions())
    {
        using std::filesystem::perms;
        std::filesystem::permissions(m_target, perms::owner_write | perms::group_write | perms::others_write,
                                     std::filesystem::perm_options::remove);
        m_pUser = std::make_unique<OrdinaryUser>();
    }
    ~ReadOnlyPlace()
    {
        m_pUser.reset();
        std::filesystem::permissions(m_target, m_saved);
    }
    ReadOnlyPlace(const ReadOnlyPlace&) = delete;
    ReadOnlyPlace& operator=(const ReadOnlyPlace&) = delete;

    // False when it can be written all the same (a file system that ignores
    // permissions): a test then has nothing to show.
    bool IsReadOnly() const { return ::faccessat(AT_FDCWD, m_target.c_str(), W_OK, AT_EACCESS) != 0; }

private:
    std::filesystem::path m_target;
    std::filesystem::perms m_saved;
    std::unique_ptr<OrdinaryUser> m_pUser;
};

} // namespace miditest
