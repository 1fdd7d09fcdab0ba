// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundFont.h"

#include <filesystem>
#include <system_error>

#include "FluidHandles.h"
#include "TuneSession.h"

// Chooses the default SoundFont by looking for a file, and checks a chosen one by loading it into
// a temporary synthesizer that makes no sound.
std::string DefaultSoundFont()
{
    const char* szAlternative = "/usr/share/sounds/sf2/default-GM.sf2";
    // With an error code, a failed lookup counts as absent instead of throwing.
    std::error_code ec;
    if (std::filesystem::exists(szAlternative, ec)) // follows the alternative's link
        return szAlternative;
    return "/usr/share/sounds/sf2/TimGM6mb.sf2";
}

void CheckSoundFont(const std::string& strSoundFont)
{
    fluid::ClearLastError();
    // Declared before the synthesizer, which uses these settings and must be deleted first.
    fluid::Settings settings = fluid::MakeSettings({{"synth.dynamic-sample-loading", "1"}});
    fluid::Synth synth(new_fluid_synth(settings.get()));
    if (!synth)
        throw std::runtime_error("FluidSynth could not create a synthesizer.");
    LoadSoundFont(synth.get(), strSoundFont, std::string());
}
