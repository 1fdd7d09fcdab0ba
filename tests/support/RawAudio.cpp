// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "RawAudio.h"

#include <cstdlib>
#include <fstream>

namespace miditest {

// A file that cannot be opened gives no samples, and an odd byte at the end is dropped.
std::vector<std::int16_t> ReadRawSamples(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::vector<std::int16_t> samples;
    std::int16_t n = 0;
    while (file.read(reinterpret_cast<char*>(&n), sizeof n))
        samples.push_back(n);
    return samples;
}

double FirstSound(const std::vector<std::int16_t>& samples)
{
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(samples[i]) > 500)
            return static_cast<double>(i / 2) / kRawRate;
    }
    return -1.0;
}

} // namespace miditest
