// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The timing of a Standard MIDI File as a player needs it: the division, the
// set-tempo events of every track in time order, and the tick of the last
// event, so that a tick becomes seconds and the tune's length is known. Also
// the metrical division and fixed tempo that keep an SMPTE-timed file's ticks
// at their times, for players that only know metrical time.
//
// The scan reads the bytes once; every step stays inside the data whatever
// it holds, and a chunk or track that ends early just ends the scan there.

#include <cstdint>
#include <span>
#include <vector>

struct CTempoChange {
    std::uint64_t nTick;
    std::uint32_t nMicroseconds; // a quarter note
};

struct CMidiTiming {
    std::uint16_t nDivision = 0;       // as in the header; 0 when there is none
    std::vector<CTempoChange> tempos;  // by tick; of equal ticks the later one read wins
    std::uint64_t nEndTick = 0;        // the latest event of any track

    // Division in SMPTE frames (the high bit set).
    bool IsSmpte() const { return (nDivision & 0x8000u) != 0; }
    // Ticks a second of an SMPTE division (29 frames meaning 29.97); 0 for a
    // metrical one or one that gives none.
    double SmpteTicksPerSecond() const;
    // Seconds from the start of the file to nTick.
    double Seconds(std::uint64_t nTick) const;
    double TotalSeconds() const { return Seconds(nEndTick); }
};

// The timing of the file data (an empty timing when it has no header).
CMidiTiming ReadMidiTiming(std::span<const unsigned char> data);

// For an SMPTE-timed file: a metrical division and a tempo (microseconds a
// quarter note) under which every tick keeps its time. Division 0 when the
// SMPTE division gives no time (0 ticks a frame, no frames).
struct CMetricalTime {
    std::uint16_t nDivision = 0;
    double dMicroseconds = 0.0;
};
CMetricalTime MetricalForSmpte(std::uint16_t nSmpteDivision);
