// SPDX-FileCopyrightText: 2027 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A shared library opened by name when a run first needs it. The libraries
// only a search by ear uses (audio files, pitch tracking) bring some hundred
// further libraries with them; linked in, loading those would cost every
// start of every program more than a whole search over 10,000 cached files.

#include <stdexcept>
#include <string>

class CSharedLibrary {
public:
    // Opens the library strSoname (as "libaubio.so.5"); throws
    // std::runtime_error naming it, with the loader's reason, when it cannot
    // be loaded.
    explicit CSharedLibrary(std::string strSoname);
    // The library stays loaded: what was taken from it may still be in use.
    ~CSharedLibrary() = default;
    CSharedLibrary(const CSharedLibrary&) = delete;
    CSharedLibrary& operator=(const CSharedLibrary&) = delete;

    // The function called strName, as a pointer of type F (give it as
    // decltype(&function) from the library's own header); throws
    // std::runtime_error when the library has none of that name.
    template <class F>
    F Function(const char* strName) const
    {
        return reinterpret_cast<F>(Address(strName));
    }

    const std::string& Soname() const { return m_strSoname; }

private:
    void* Address(const char* strName) const;

    std::string m_strSoname;
    void* m_pHandle = nullptr;
};
