// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "EarScan.h"

#include "MelodyPosition.h"
#include "NearMatcher.h"
#include "PitchLetters.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kKeys = 12;
constexpr std::size_t kLanes = 16;
constexpr std::uint8_t kNoClass = 12; // the row of bytes that are no note

// The row of each byte: its pitch class, kNoClass for any other byte.
constexpr std::array<std::uint8_t, 256> kRowOfLetter = [] {
    std::array<std::uint8_t, 256> rows{};
    for (std::size_t c = 0; c < rows.size(); ++c)
        rows[c] = kPitchClassOfLetter[c] < 0 ? kNoClass : static_cast<std::uint8_t>(kPitchClassOfLetter[c]);
    return rows;
}();
constexpr std::array<std::uint8_t, 256> kRowOfClass = [] {
    std::array<std::uint8_t, 256> rows{};
    for (std::size_t c = 0; c < rows.size(); ++c)
        rows[c] = c < kKeys ? static_cast<std::uint8_t>(c) : kNoClass;
    return rows;
}();

// The contour step from a note of row a to one of row b: 0 up, 1 down, 2
// repeat, as ContourOfCode counts them (a byte that is no note counts as
// class -1 there).
constexpr std::array<std::array<std::uint8_t, 13>, 13> kStepRow = [] {
    std::array<std::array<std::uint8_t, 13>, 13> steps{};
    for (int a = 0; a < 13; ++a)
        for (int b = 0; b < 13; ++b) {
            const int nA = a == kNoClass ? -1 : a;
            const int nB = b == kNoClass ? -1 : b;
            const int nStep = ((nB - nA) % 12 + 12) % 12;
            steps[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] =
                static_cast<std::uint8_t>(nStep == 0 ? 2 : nStep <= 6 ? 0 : 1);
        }
    return steps;
}();

// The longest query a scan takes: a note per bit of a 64-bit lane. Longer
// ones go through the near matcher, one key after another.
constexpr std::size_t kMaxScanLength = 64;

typedef std::uint16_t Lanes16 __attribute__((vector_size(kLanes * sizeof(std::uint16_t))));
typedef std::uint32_t Lanes32 __attribute__((vector_size(kLanes * sizeof(std::uint32_t))));
typedef std::uint64_t Lanes64 __attribute__((vector_size(kLanes * sizeof(std::uint64_t))));

// One line against the melody in every key: for each lane (a key), bit i of
// pv and mv tells whether the least changes for the melody's first i + 1
// notes, over the runs that end at the current letter, are one more (pv) or
// one fewer (mv) than for its first i notes; score follows the count for the
// whole melody, best its least. A run may start at any letter: no bit comes
// in at the bottom.
template <class V, class W>
inline __attribute__((always_inline)) int ScanKeys(const std::array<std::array<std::uint64_t, kLanes>, 13>& eq64,
                                                   const std::uint8_t* pRow, const unsigned char* p, std::size_t n,
                                                   int nLast)
{
    V eq[13];
    for (std::size_t r = 0; r < 13; ++r)
        for (std::size_t t = 0; t < kLanes; ++t)
            eq[r][t] = static_cast<W>(eq64[r][t]);
    V pv = ~V{};
    V mv = V{};
    V score = V{} + static_cast<W>(nLast + 1);
    V best = score;
    const W nShift = static_cast<W>(nLast);
    for (std::size_t j = 0; j < n; ++j) {
        const V e = eq[pRow[p[j]]];
        const V xv = e | mv;
        const V xh = (((e & pv) + pv) ^ pv) | e;
        V ph = mv | ~(xh | pv);
        V mh = pv & xh;
        score += ((ph >> nShift) & 1) - ((mh >> nShift) & 1);
        const V lower = reinterpret_cast<V>(score < best);
        best = (score & lower) | (best & ~lower);
        ph <<= 1;
        mh <<= 1;
        pv = mh | ~(xv | ph);
        mv = ph & xv;
    }
    W nBest = best[0];
    for (std::size_t t = 1; t < kLanes; ++t)
        nBest = std::min<W>(nBest, best[t]);
    return static_cast<int>(nBest);
}

#if defined(__x86_64__) && (defined(__clang__) || defined(__GNUC__))
#define MIDI_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define MIDI_VECTOR_CLONES
#endif

MIDI_VECTOR_CLONES int ScanKeys16(const std::array<std::array<std::uint64_t, kLanes>, 13>& eq, const std::uint8_t* pRow,
                                  const unsigned char* p, std::size_t n, int nLast)
{
    return ScanKeys<Lanes16, std::uint16_t>(eq, pRow, p, n, nLast);
}

MIDI_VECTOR_CLONES int ScanKeys32(const std::array<std::array<std::uint64_t, kLanes>, 13>& eq, const std::uint8_t* pRow,
                                  const unsigned char* p, std::size_t n, int nLast)
{
    return ScanKeys<Lanes32, std::uint32_t>(eq, pRow, p, n, nLast);
}

MIDI_VECTOR_CLONES int ScanKeys64(const std::array<std::array<std::uint64_t, kLanes>, 13>& eq, const std::uint8_t* pRow,
                                  const unsigned char* p, std::size_t n, int nLast)
{
    return ScanKeys<Lanes64, std::uint64_t>(eq, pRow, p, n, nLast);
}

// One line against a contour, in the same way, its letters taken two at a
// time as the steps between them.
int ScanSteps(const std::array<std::array<std::uint64_t, kLanes>, 13>& eq, const std::uint8_t* pRow,
              const unsigned char* p, std::size_t n, int nLast)
{
    std::uint64_t pv = ~std::uint64_t{0};
    std::uint64_t mv = 0;
    int nScore = nLast + 1;
    int nBest = nScore;
    std::uint8_t nPrev = pRow[p[0]];
    for (std::size_t j = 1; j < n; ++j) {
        const std::uint8_t nRow = pRow[p[j]];
        const std::uint64_t e = eq[kStepRow[nPrev][nRow]][0];
        nPrev = nRow;
        const std::uint64_t xv = e | mv;
        const std::uint64_t xh = (((e & pv) + pv) ^ pv) | e;
        std::uint64_t ph = mv | ~(xh | pv);
        std::uint64_t mh = pv & xh;
        nScore += static_cast<int>((ph >> nLast) & 1) - static_cast<int>((mh >> nLast) & 1);
        nBest = std::min(nBest, nScore);
        ph <<= 1;
        mh <<= 1;
        pv = mh | ~(xv | ph);
        mv = ph & xv;
    }
    return nBest;
}

} // namespace

CEarScanner::CEarScanner(std::string_view code, bool bContour) : m_strCode(code), m_bContour(bContour)
{
    if (m_strCode.size() > kMaxScanLength)
        return; // the near matcher's, one key after another
    for (std::size_t i = 0; i < m_strCode.size(); ++i) {
        const std::uint64_t nBit = std::uint64_t{1} << i;
        if (m_bContour) {
            const char c = m_strCode[i];
            const int nStep = c == 'U' ? 0 : c == 'D' ? 1 : c == 'R' ? 2 : -1;
            if (nStep >= 0)
                m_eq[static_cast<std::size_t>(nStep)][0] |= nBit;
            continue;
        }
        const int nPitch = kPitchClassOfLetter[static_cast<unsigned char>(m_strCode[i])];
        for (std::size_t t = 0; nPitch >= 0 && t < kKeys; ++t)
            m_eq[(static_cast<std::size_t>(nPitch) + t) % kKeys][t] |= nBit;
    }
}

int CEarScanner::LineDistance(std::string_view line, bool bClasses, int nBest) const
{
    const std::size_t nLength = m_strCode.size();
    // The letters the query has beyond the line's notes (or steps) are
    // changes whatever the run: a line that short cannot come nearer.
    const std::size_t nUnits = m_bContour ? (line.empty() ? 0 : line.size() - 1) : line.size();
    if (nUnits == 0 || nUnits + static_cast<std::size_t>(nBest) <= nLength)
        return nBest;
    if (nLength > kMaxScanLength) {
        thread_local std::string letters;
        letters.assign(line);
        if (bClasses)
            for (char& c : letters)
                c = static_cast<unsigned char>(c) < kKeys ? kPitchLetters[static_cast<unsigned char>(c)] : '\0';
        const std::string_view text = m_bContour ? std::string_view(letters = ContourOfCode(letters)) : letters;
        const int nDistance = NearMatchWrongNotes(m_strCode, text, !m_bContour, nBest - 1);
        return nDistance >= 0 ? nDistance : nBest;
    }
    const std::uint8_t* pRow = bClasses ? kRowOfClass.data() : kRowOfLetter.data();
    const auto* p = reinterpret_cast<const unsigned char*>(line.data());
    const int nLast = static_cast<int>(nLength) - 1;
    int nDistance;
    if (m_bContour)
        nDistance = ScanSteps(m_eq, pRow, p, line.size(), nLast);
    else if (nLength <= 16)
        nDistance = ScanKeys16(m_eq, pRow, p, line.size(), nLast);
    else if (nLength <= 32)
        nDistance = ScanKeys32(m_eq, pRow, p, line.size(), nLast);
    else
        nDistance = ScanKeys64(m_eq, pRow, p, line.size(), nLast);
    return std::min(nDistance, nBest);
}

int CEarScanner::Distance(std::string_view code, bool bClasses) const
{
    const char chBreak = bClasses ? static_cast<char>(kLineBreakClass) : kLineBreakLetter;
    int nBest = static_cast<int>(m_strCode.size());
    for (std::size_t nAt = 0; nAt <= code.size() && nBest > 0;) {
        std::size_t nEnd = code.find(chBreak, nAt);
        if (nEnd == std::string_view::npos)
            nEnd = code.size();
        nBest = LineDistance(code.substr(nAt, nEnd - nAt), bClasses, nBest);
        nAt = nEnd + 1;
    }
    return nBest;
}

int CEarScanner::DistanceOfLetters(std::string_view fileCode) const
{
    return Distance(fileCode, false);
}

int CEarScanner::DistanceOfClasses(std::string_view classes) const
{
    return Distance(classes, true);
}
