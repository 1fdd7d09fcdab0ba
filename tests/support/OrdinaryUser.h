// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// File permissions that hold even for tests that run as root: while an
// OrdinaryUser lives, the calling thread (and the threads it starts) works
// without the capabilities that override file permissions, as an ordinary
// user does.

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace miditest {

class OrdinaryUser {
public:
    OrdinaryUser()
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        if (syscall(SYS_capget, &header, m_saved) != 0)
            return;
        m_bSaved = true;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        for (const int nCap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
            reduced[nCap / 32].effective &= ~(1u << (nCap % 32));
        syscall(SYS_capset, &header, reduced);
    }
    ~OrdinaryUser()
    {
        if (m_bSaved) {
            __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
            syscall(SYS_capset, &header, m_saved);
        }
    }
    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;

private:
    __user_cap_data_struct m_saved[2]{};
    bool m_bSaved = false;
};

} // namespace miditest
