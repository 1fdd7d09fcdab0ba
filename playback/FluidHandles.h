// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Owners of FluidSynth's objects (each deleted with its own function), the
// settings overrides callers may pass, and the text of FluidSynth's last error
// on the calling thread (FluidSynth logs its causes instead of returning them).

#include <memory>
#include <string>

#include <fluidsynth.h>

#include "SynthSettings.h"

namespace fluid {

struct SettingsDeleter {
    void operator()(fluid_settings_t* p) const { delete_fluid_settings(p); }
};
struct SynthDeleter {
    void operator()(fluid_synth_t* p) const { delete_fluid_synth(p); }
};
struct PlayerDeleter {
    void operator()(fluid_player_t* p) const { delete_fluid_player(p); }
};
struct AudioDriverDeleter {
    void operator()(fluid_audio_driver_t* p) const { delete_fluid_audio_driver(p); }
};
struct FileRendererDeleter {
    void operator()(fluid_file_renderer_t* p) const { delete_fluid_file_renderer(p); }
};

using Settings = std::unique_ptr<fluid_settings_t, SettingsDeleter>;
using Synth = std::unique_ptr<fluid_synth_t, SynthDeleter>;
using Player = std::unique_ptr<fluid_player_t, PlayerDeleter>;
using AudioDriver = std::unique_ptr<fluid_audio_driver_t, AudioDriverDeleter>;
using FileRenderer = std::unique_ptr<fluid_file_renderer_t, FileRendererDeleter>;

// New settings with the overrides applied; an unknown name or a value of the
// wrong kind throws std::invalid_argument.
Settings MakeSettings(const SynthSettings& overrides);

// A string setting's value ("" when unset).
std::string GetString(fluid_settings_t* pSettings, const char* szName);

// Routes FluidSynth's messages away from stderr (once per process) and
// forgets this thread's last error.
void ClearLastError();
// FluidSynth's last error or warning logged on this thread since ClearLastError.
std::string LastError();

} // namespace fluid
