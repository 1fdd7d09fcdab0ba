// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "MidiTiming.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

// Reads the bytes of a Standard MIDI File into a tempo list and an end tick, and turns ticks into
// seconds. ReadMidiTiming walks the chunks and passes each track to ScanTrack, which adds to one
// shared CMidiTiming through a bounds-checked reader. The tempos are sorted after the last track,
// because Seconds goes through them once and stops at the first one past its tick.
constexpr std::uint32_t kDefaultTempo = 500000; // 120 quarter notes a minute

class CByteReader {
public:
    CByteReader(std::span<const unsigned char> data) : m_Data(data) {}
    bool AtEnd() const { return m_nAt >= m_Data.size(); }
    // Cannot wrap below zero, since Byte and Skip never move m_nAt past the end.
    std::size_t Left() const { return m_Data.size() - m_nAt; }
    std::optional<unsigned char> Byte()
    {
        if (AtEnd())
            return std::nullopt;
        return m_Data[m_nAt++];
    }
    // A variable-length quantity of at most four bytes.
    std::optional<std::uint32_t> Number()
    {
        std::uint32_t nValue = 0;
        // Seven bits a byte, highest first, with the high bit meaning that more follow: 0x81 0x48
        // gives (1 << 7) | 0x48 = 200. A fourth byte that still has the high bit set makes the
        // number invalid.
        for (int i = 0; i < 4; ++i) {
            const auto byte = Byte();
            if (!byte)
                return std::nullopt;
            nValue = (nValue << 7) | (*byte & 0x7Fu);
            if ((*byte & 0x80u) == 0)
                return nValue;
        }
        return std::nullopt;
    }
    // Skips n bytes; false when fewer are left.
    bool Skip(std::size_t n)
    {
        // Compared with what is left instead of adding to m_nAt, so a huge n cannot overflow the
        // sum.
        if (n > Left())
            return false;
        m_nAt += n;
        return true;
    }
    const unsigned char* Here() const { return m_Data.data() + m_nAt; }

private:
    std::span<const unsigned char> m_Data;
    std::size_t m_nAt = 0;
};

std::uint32_t BigEndian(const unsigned char* p, int nBytes)
{
    std::uint32_t n = 0;
    for (int i = 0; i < nBytes; ++i)
        n = (n << 8) | p[i];
    return n;
}

// Reads one track's events into timing; stops at its end, at End of Track or
// at the first event that cannot be read.
void ScanTrack(std::span<const unsigned char> track, CMidiTiming& timing)
{
    CByteReader in(track);
    std::uint64_t nTick = 0;
    unsigned char nRunning = 0;
    while (!in.AtEnd()) {
        const auto delta = in.Number();
        const auto first = in.Byte();
        if (!delta || !first)
            return;
        nTick += *delta;
        // Counted before the event's data is checked, so an event cut short still moves the end
        // tick.
        timing.nEndTick = std::max(timing.nEndTick, nTick);
        unsigned char nStatus = *first;
        bool bHaveFirstData = false;
        // A byte below 0x80 is data under the previous channel status (running status). After 90
        // 3C 40, the event 3E 40 has its 3E already read as the first byte, so only one more is
        // skipped below.
        if (nStatus < 0x80) {
            if (nRunning == 0)
                return;
            nStatus = nRunning;
            bHaveFirstData = true;
        } else if (nStatus < 0xF0) {
            nRunning = nStatus;
        }
        if (nStatus < 0xF0) {
            // Program change (0xC0) and channel pressure (0xD0) carry one data byte, the other
            // channel messages two.
            const int nData = (nStatus & 0xF0) == 0xC0 || (nStatus & 0xF0) == 0xD0 ? 1 : 2;
            if (!in.Skip(static_cast<std::size_t>(nData - (bHaveFirstData ? 1 : 0))))
                return;
        } else if (nStatus == 0xF0 || nStatus == 0xF7) {
            const auto length = in.Number();
            if (!length || !in.Skip(*length))
                return;
        } else if (nStatus == 0xFF) {
            const auto type = in.Byte();
            const auto length = type ? in.Number() : std::nullopt;
            // Checked before the tempo bytes are read through Here, which has no bounds check of
            // its own.
            if (!length || *length > in.Left())
                return;
            // The tempo is three bytes, highest first: 07 A1 20 is 500,000 microseconds.
            if (*type == 0x51 && *length >= 3)
                timing.tempos.push_back({nTick, BigEndian(in.Here(), 3)});
            in.Skip(*length);
            if (*type == 0x2F)
                return;
        } else {
            return; // no other system message belongs in a file
        }
    }
}

} // namespace

double CMidiTiming::SmpteTicksPerSecond() const
{
    if (!IsSmpte())
        return 0.0;
    // The high byte is the negated frame rate: in 0xE728, 0xE7 is -25, so 25 frames of 0x28 = 40
    // ticks give 1,000 ticks a second.
    const int nFrames = -static_cast<int>(static_cast<std::int8_t>(nDivision >> 8));
    const double dFrames = nFrames == 29 ? 29.97 : nFrames;
    return dFrames > 0 ? dFrames * (nDivision & 0xFF) : 0.0;
}

double CMidiTiming::Seconds(std::uint64_t nTick) const
{
    if (IsSmpte()) {
        const double dRate = SmpteTicksPerSecond();
        return dRate > 0 ? static_cast<double>(nTick) / dRate : 0.0;
    }
    if (nDivision == 0)
        return 0.0;
    double dMicroseconds = 0.0;
    std::uint64_t nAt = 0;
    std::uint32_t nTempo = kDefaultTempo;
    // Adds up each stretch at the tempo in force. With division 480 and a change to 250,000 at
    // tick 960, tick 1440 is 960 * 500,000 / 480 + 480 * 250,000 / 480 = 1,250,000 microseconds,
    // or 1.25 seconds.
    for (const CTempoChange& change : tempos) {
        if (change.nTick > nTick)
            break;
        dMicroseconds += static_cast<double>(change.nTick - nAt) * nTempo / nDivision;
        nAt = change.nTick;
        nTempo = change.nMicroseconds;
    }
    dMicroseconds += static_cast<double>(nTick - nAt) * nTempo / nDivision;
    return dMicroseconds / 1e6;
}

CMidiTiming ReadMidiTiming(std::span<const unsigned char> data)
{
    CMidiTiming timing;
    // 14 bytes are the 8 of the chunk's name and length plus the 6 of the three header fields.
    if (data.size() < 14 || std::memcmp(data.data(), "MThd", 4) != 0)
        return timing;
    const std::uint32_t nHeader = BigEndian(data.data() + 4, 4);
    if (nHeader < 6)
        return timing;
    timing.nDivision = static_cast<std::uint16_t>(BigEndian(data.data() + 12, 2));
    // A header longer than 6 bytes is skipped whole; a length beyond the data puts nAt past the
    // end, and the loop does not run.
    std::size_t nAt = 8 + static_cast<std::size_t>(std::min<std::uint64_t>(nHeader, data.size()));
    while (nAt + 8 <= data.size()) {
        const unsigned char* pChunk = data.data() + nAt;
        // Cut to the bytes that remain, so a truncated last track is still scanned and subspan
        // stays in range.
        const std::size_t nLength =
            static_cast<std::size_t>(std::min<std::uint64_t>(BigEndian(pChunk + 4, 4), data.size() - nAt - 8));
        if (std::memcmp(pChunk, "MTrk", 4) == 0)
            ScanTrack(data.subspan(nAt + 8, nLength), timing);
        nAt += 8 + nLength;
    }
    // Stable, so changes at the same tick keep their reading order and Seconds ends up with the
    // last one.
    std::stable_sort(timing.tempos.begin(), timing.tempos.end(),
                     [](const CTempoChange& a, const CTempoChange& b) { return a.nTick < b.nTick; });
    return timing;
}

CMetricalTime MetricalForSmpte(std::uint16_t nSmpteDivision)
{
    CMidiTiming timing;
    timing.nDivision = nSmpteDivision;
    const double dTicksPerSecond = timing.SmpteTicksPerSecond();
    if (dTicksPerSecond <= 0)
        return {};
    // A quarter note as long as a second of whole frames (30 for 29.97): the
    // division stays below 128 * 255 and the tempo near one second.
    const int nFrames = -static_cast<int>(static_cast<std::int8_t>(nSmpteDivision >> 8));
    const int nWholeFrames = nFrames == 29 ? 30 : nFrames;
    const auto nDivision = static_cast<std::uint16_t>(nWholeFrames * (nSmpteDivision & 0xFF));
    // For 29 frames of 80 ticks the division is 30 * 80 = 2,400 and the rate 29.97 * 80 = 2,397.6,
    // so a quarter note lasts about 1,001,001 microseconds and each tick keeps its length.
    return {nDivision, nDivision / dTicksPerSecond * 1e6};
}
