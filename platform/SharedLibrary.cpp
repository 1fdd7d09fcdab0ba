// SPDX-FileCopyrightText: 2027 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SharedLibrary.h"

#include <dlfcn.h>

namespace {

std::string LoaderReason()
{
    const char* strError = dlerror();
    return strError ? strError : "no reason given";
}

} // namespace

CSharedLibrary::CSharedLibrary(std::string strSoname)
    : m_strSoname(std::move(strSoname))
{
    // RTLD_NOW resolves the library's functions here, so an unresolved one throws now instead of
    // failing at a later call.
    m_pHandle = dlopen(m_strSoname.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_pHandle)
        throw std::runtime_error(m_strSoname + " cannot be loaded: " + LoaderReason());
}

void* CSharedLibrary::Address(const char* strName) const
{
    // Drops any older error, so the reason given below belongs to this lookup.
    dlerror();
    void* pAddress = dlsym(m_pHandle, strName);
    // A symbol whose address is null is refused too, with "no reason given".
    if (!pAddress)
        throw std::runtime_error(m_strSoname + " has no " + strName + ": " + LoaderReason());
    return pAddress;
}
