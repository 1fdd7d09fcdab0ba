// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Linked into every test program: each test process gets a cache folder of
// its own ($XDG_CACHE_HOME, made before main and removed at exit), so that no
// test reads or writes the user's cache of file codes and no two tests see
// each other's entries; and a data folder inside it ($XDG_DATA_HOME), where a
// catalogue made on first start goes instead of the user's. Child processes
// started by a test inherit both.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace miditest {

class CTestCacheHome {
public:
    CTestCacheHome() : m_owner(::getpid())
    {
        const char* szTmp = std::getenv("TMPDIR");
        std::string folder = std::string(szTmp && *szTmp ? szTmp : "/tmp") + "/midi-test-cache-XXXXXX";
        if (::mkdtemp(folder.data())) {
            m_folder = folder;
            ::setenv("XDG_CACHE_HOME", m_folder.c_str(), 1);
            ::setenv("XDG_DATA_HOME", (m_folder + "/data").c_str(), 1);
        } else {
            // No folder of its own: paths that cannot be made, never the user's.
            ::setenv("XDG_CACHE_HOME", "/proc/midi-test-no-cache", 1);
            ::setenv("XDG_DATA_HOME", "/proc/midi-test-no-data", 1);
        }
    }
    ~CTestCacheHome()
    {
        // A forked child that exits normally must not remove its parent's folder.
        if (m_folder.empty() || ::getpid() != m_owner)
            return;
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }

private:
    pid_t m_owner;
    std::string m_folder;
};

// Inline: a program that gets this object through two support libraries still
// has one folder.
inline const CTestCacheHome g_testCacheHome;

} // namespace miditest
