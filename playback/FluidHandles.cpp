// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "FluidHandles.h"

#include <mutex>
#include <stdexcept>

namespace fluid {

namespace {

// Turns name and value texts into FluidSynth settings and keeps what the library logs, so that
// callers can put the cause into their own errors. ClearLastError installs KeepMessage and empties
// the calling thread's text, a later FluidSynth failure on that thread fills it, and LastError
// returns a copy. The text is one per thread and so needs no lock, but messages logged on other
// threads do not appear in it.
thread_local std::string t_strLastError;

// FluidSynth calls this on the thread that failed; keeps the message for the
// error this thread is about to report.
void KeepMessage(int nLevel, const char* szMessage, void*)
{
    if ((nLevel == FLUID_PANIC || nLevel == FLUID_ERR || nLevel == FLUID_WARN) && szMessage)
        t_strLastError = szMessage;
}

} // namespace

Settings MakeSettings(const SynthSettings& overrides)
{
    Settings settings(new_fluid_settings());
    if (!settings)
        throw std::runtime_error("FluidSynth could not create its settings.");
    for (const auto& [strName, strValue] : overrides) {
        int nResult = FLUID_FAILED;
        // The type registered for the name picks the setter; an unknown name matches no case, so
        // nResult stays FLUID_FAILED and the throw below follows.
        switch (fluid_settings_get_type(settings.get(), strName.c_str())) {
        case FLUID_STR_TYPE: nResult = fluid_settings_setstr(settings.get(), strName.c_str(), strValue.c_str()); break;
        case FLUID_INT_TYPE: nResult = fluid_settings_setint(settings.get(), strName.c_str(), std::stoi(strValue)); break;
        case FLUID_NUM_TYPE: nResult = fluid_settings_setnum(settings.get(), strName.c_str(), std::stod(strValue)); break;
        default: break;
        }
        if (nResult != FLUID_OK)
            throw std::invalid_argument("FluidSynth setting " + strName + " cannot be set to \"" + strValue + "\".");
    }
    return settings;
}

std::string GetString(fluid_settings_t* pSettings, const char* szName)
{
    char* szValue = nullptr;
    // The text handed out is the caller's own copy and must go back through fluid_free.
    if (fluid_settings_dupstr(pSettings, szName, &szValue) != FLUID_OK || !szValue)
        return {};
    std::string strValue(szValue);
    fluid_free(szValue);
    return strValue;
}

void ClearLastError()
{
    static std::once_flag s_once;
    std::call_once(s_once, [] {
        for (int nLevel : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fluid_set_log_function(nLevel, KeepMessage, nullptr);
    });
    t_strLastError.clear();
}

std::string LastError()
{
    return t_strLastError;
}

} // namespace fluid
