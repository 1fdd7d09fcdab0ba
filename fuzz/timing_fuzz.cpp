// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the scan of a MIDI file's timing that the player makes
// before playing: any bytes, and the times it gives.

#include "MidiTiming.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const CMidiTiming timing = ReadMidiTiming(std::span<const unsigned char>(data, size));
    // Every tempo event takes at least six bytes.
    if (timing.tempos.size() > size / 6)
        __builtin_trap();
    const double dTotal = timing.TotalSeconds();
    if (!std::isfinite(dTotal) || dTotal < 0 || timing.Seconds(timing.nEndTick / 2) > dTotal)
        __builtin_trap();
    for (std::size_t i = 1; i < timing.tempos.size(); ++i)
        if (timing.tempos[i].nTick < timing.tempos[i - 1].nTick)
            __builtin_trap();
    if (timing.IsSmpte()) {
        const CMetricalTime metrical = MetricalForSmpte(timing.nDivision);
        if (metrical.nDivision > 0x7FFF || (metrical.nDivision != 0) != (timing.SmpteTicksPerSecond() > 0))
            __builtin_trap();
    }
    return 0;
}
