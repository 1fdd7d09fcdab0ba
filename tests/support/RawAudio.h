// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Listening to what FluidSynth wrote: raw 16-bit stereo samples in the
// machine's byte order at 44,100 frames a second (its file renderer's and
// file audio driver's output for a ".raw" file).

#include <cstdint>
#include <filesystem>
#include <vector>

namespace miditest {

constexpr int kRawRate = 44100;

std::vector<std::int16_t> ReadRawSamples(const std::filesystem::path& path);

// Seconds to the first stereo frame that is clearly audible, or -1.
double FirstSound(const std::vector<std::int16_t>& samples);

} // namespace miditest
