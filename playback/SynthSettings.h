// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// FluidSynth settings by name and value ("audio.driver" = "pulseaudio",
// "synth.gain" = "0.5"), applied over FluidSynth's defaults. Values are text;
// numeric settings take the number the text holds.

#include <string>
#include <utility>
#include <vector>

using SynthSettings = std::vector<std::pair<std::string, std::string>>;
