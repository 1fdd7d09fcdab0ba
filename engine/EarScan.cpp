// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "EarScan.h"

#include "VectorClones.h"

#include "MelodyPosition.h"
#include "NearMatcher.h"
#include "PitchLetters.h"

#include <algorithm>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <cstring>
#include <iterator>
#include <type_traits>
#include <span>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t kKeys = 12;
constexpr std::size_t kLanes = CEarScanner::kLanes;
constexpr std::size_t kRows = CEarScanner::kRows;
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

// best = the lower of best and score, lane by lane.
template <class V>
inline __attribute__((always_inline)) void LowerTo(V& best, const V& score)
{
#if defined(__clang__)
    best = __builtin_elementwise_min(best, score);
#else
    best = score < best ? score : best;
#endif
}

// One step of the scan for the letter whose masks are e: for each lane (a
// key), bit i of pv and mv tells whether the least changes for the melody's
// first i + 1 notes, over the runs that end at the current letter, are one
// more (pv) or one fewer (mv) than for its first i notes; score follows the
// count for the whole melody (its last note at bit nShift), best its least.
// A run may start at any letter: no bit comes in at the bottom.
template <class V, class W>
inline __attribute__((always_inline)) void ScanStep(const V& e, V& pv, V& mv, V& score, V& best, W nShift)
{
    const V xv = e | mv;
    const V xh = (((e & pv) + pv) ^ pv) | e;
    V ph = mv | ~(xh | pv);
    V mh = pv & xh;
    score += ((ph >> nShift) & 1) - ((mh >> nShift) & 1);
    LowerTo(best, score);
    ph <<= 1;
    mh <<= 1;
    pv = mh | ~(xv | ph);
    mv = ph & xv;
}

// The melody in every key against kStreams pieces of one line, n letters
// each, side by side, a ScanStep a letter of each. Each step waits on the
// one before; pieces scanned together keep the processor's units busy while
// it waits.
template <class V, class W, std::size_t kStreams>
inline __attribute__((always_inline)) int ScanKeys(const W (*eqRows)[kLanes], const std::uint8_t* pRow,
                                                   const unsigned char* const* starts, std::size_t n, int nLast)
{
    V eq[13];
    std::memcpy(eq, eqRows, sizeof eq);
    V pv[kStreams], mv[kStreams], score[kStreams], best[kStreams];
    for (std::size_t s = 0; s < kStreams; ++s) {
        pv[s] = ~V{};
        mv[s] = V{};
        score[s] = best[s] = V{} + static_cast<W>(nLast + 1);
    }
    const W nShift = static_cast<W>(nLast);
    for (std::size_t j = 0; j < n; ++j) {
        // Unrolled, so that every stream's vectors stay in registers.
#pragma GCC unroll 4
        for (std::size_t s = 0; s < kStreams; ++s)
            ScanStep(eq[pRow[starts[s][j]]], pv[s], mv[s], score[s], best[s], nShift);
    }
    for (std::size_t s = 1; s < kStreams; ++s)
        LowerTo(best[0], best[s]);
    W nBest = best[0][0];
    for (std::size_t t = 1; t < kLanes; ++t)
        nBest = std::min<W>(nBest, best[0][t]);
    return static_cast<int>(nBest);
}


// The scans that are run, by lane width and number of pieces.
#define MIDI_SCAN_KEYS(NAME, LANES, WORD, STREAMS)                                                                     \
    MIDI_VECTOR_CLONES int NAME(const WORD (*eq)[kLanes], const std::uint8_t* pRow,                                   \
                                const unsigned char* const* starts, std::size_t n, int nLast)                         \
    {                                                                                                                  \
        return ScanKeys<LANES, WORD, STREAMS>(eq, pRow, starts, n, nLast);                                            \
    }
MIDI_SCAN_KEYS(ScanKeys16x1, Lanes16, std::uint16_t, 1)
MIDI_SCAN_KEYS(ScanKeys16x2, Lanes16, std::uint16_t, 2)
MIDI_SCAN_KEYS(ScanKeys16x4, Lanes16, std::uint16_t, 4)
MIDI_SCAN_KEYS(ScanKeys32x1, Lanes32, std::uint32_t, 1)
MIDI_SCAN_KEYS(ScanKeys32x2, Lanes32, std::uint32_t, 2)
MIDI_SCAN_KEYS(ScanKeys64x1, Lanes64, std::uint64_t, 1)
#undef MIDI_SCAN_KEYS

// The packed scan: eight pieces of a line side by side, their 96 lanes
// (eight times the twelve keys, none left empty) in kVectors vectors of V.
// A vector's lanes belong to two pieces or more; its masks for a step are
// the parts of each piece's row ORed together (table: for each vector, its
// kParts parts, the first belonging to piece 32v/12 for lanes of 32, the
// rows of each). Fewer instructions a note than four pieces of sixteen
// lanes, and as many steps in flight as there are vectors.
template <class V, std::size_t kVectors, std::size_t kParts>
inline __attribute__((always_inline)) int ScanKeysPacked(const std::uint16_t* table, const std::uint8_t* pRow,
                                                         const unsigned char* const* starts, std::size_t n, int nLast)
{
    constexpr std::size_t kWidth = sizeof(V) / sizeof(std::uint16_t);
    constexpr std::size_t kStreams = kVectors * kWidth / kKeys;
    static_assert(kStreams * kKeys == kVectors * kWidth && kStreams == CEarScanner::kPackedPieces);
    V pv[kVectors], mv[kVectors], score[kVectors], best[kVectors];
    for (std::size_t v = 0; v < kVectors; ++v) {
        pv[v] = ~V{};
        mv[v] = V{};
        score[v] = best[v] = V{} + static_cast<std::uint16_t>(nLast + 1);
    }
    const auto nShift = static_cast<std::uint16_t>(nLast);
    for (std::size_t j = 0; j < n; ++j) {
        std::size_t rows[kStreams];
#pragma GCC unroll 8
        for (std::size_t s = 0; s < kStreams; ++s)
            rows[s] = pRow[starts[s][j]];
#pragma GCC unroll 8
        for (std::size_t v = 0; v < kVectors; ++v) {
            const std::size_t nFirst = v * kWidth / kKeys;
            const std::size_t nLastPiece = (v * kWidth + kWidth - 1) / kKeys;
            V e;
            std::memcpy(&e, table + ((v * kParts) * kRows + rows[nFirst]) * kWidth, sizeof e);
#pragma GCC unroll 4
            for (std::size_t a = 1; a <= nLastPiece - nFirst; ++a) {
                V part;
                std::memcpy(&part, table + ((v * kParts + a) * kRows + rows[nFirst + a]) * kWidth, sizeof part);
                e |= part;
            }
            ScanStep(e, pv[v], mv[v], score[v], best[v], nShift);
        }
    }
    for (std::size_t v = 1; v < kVectors; ++v)
        LowerTo(best[0], best[v]);
    std::uint16_t nBest = best[0][0];
    for (std::size_t t = 1; t < kWidth; ++t)
        nBest = std::min<std::uint16_t>(nBest, best[0][t]);
    return static_cast<int>(nBest);
}


// The packed scan in vectors of 32 lanes (AVX-512) or of 16 (AVX2); on other
// processors four pieces are scanned instead.
#if MIDI_WIDE_VECTORS
typedef std::uint16_t Lanes16x32 __attribute__((vector_size(32 * sizeof(std::uint16_t))));
MIDI_WIDE_TARGET int ScanKeys16x8Wide(const std::uint16_t* table, const std::uint8_t* pRow,
                                                             const unsigned char* const* starts, std::size_t n,
                                                             int nLast)
{
    return ScanKeysPacked<Lanes16x32, 3, CEarScanner::kPackedParts32>(table, pRow, starts, n, nLast);
}
#endif
#if MIDI_AVX2_VECTORS
MIDI_AVX2_TARGET int ScanKeys16x8(const std::uint16_t* table, const std::uint8_t* pRow,
                                                const unsigned char* const* starts, std::size_t n, int nLast)
{
    return ScanKeysPacked<Lanes16, 6, CEarScanner::kPackedParts16>(table, pRow, starts, n, nLast);
}
#endif

// A contour against kStreams pieces of one line in the same way, the
// letters taken two at a time as the steps between them (n letters, n - 1
// steps, a piece).
template <std::size_t kStreams>
int ScanSteps(const std::uint64_t* eq, const std::uint8_t* pRow, const unsigned char* const* starts, std::size_t n,
              int nLast)
{
    std::uint64_t pv[kStreams], mv[kStreams];
    int nScore[kStreams], nBest[kStreams];
    std::uint8_t nPrev[kStreams];
    for (std::size_t s = 0; s < kStreams; ++s) {
        pv[s] = ~std::uint64_t{0};
        mv[s] = 0;
        nScore[s] = nBest[s] = nLast + 1;
        nPrev[s] = pRow[starts[s][0]];
    }
    for (std::size_t j = 1; j < n; ++j) {
        for (std::size_t s = 0; s < kStreams; ++s) {
            const std::uint8_t nRow = pRow[starts[s][j]];
            const std::uint64_t e = eq[kStepRow[nPrev[s]][nRow]];
            nPrev[s] = nRow;
            const std::uint64_t xv = e | mv[s];
            const std::uint64_t xh = (((e & pv[s]) + pv[s]) ^ pv[s]) | e;
            std::uint64_t ph = mv[s] | ~(xh | pv[s]);
            std::uint64_t mh = pv[s] & xh;
            nScore[s] += static_cast<int>((ph >> nLast) & 1) - static_cast<int>((mh >> nLast) & 1);
            nBest[s] = std::min(nBest[s], nScore[s]);
            ph <<= 1;
            mh <<= 1;
            pv[s] = mh | ~(xv | ph);
            mv[s] = ph & xv;
        }
    }
    int nLeast = nBest[0];
    for (std::size_t s = 1; s < kStreams; ++s)
        nLeast = std::min(nLeast, nBest[s]);
    return nLeast;
}

// A line of n letters cut into kStreams pieces of one length (the last one
// ends where the line does), each overlapping the next by at least nOverlap
// letters, so that every run of up to nOverlap letters lies whole in one of
// them. n must be at least 2 * kStreams * nOverlap.
template <std::size_t kStreams>
struct CPieces {
    const unsigned char* starts[kStreams];
    std::size_t nLength;

    CPieces(const unsigned char* p, std::size_t n, std::size_t nOverlap)
    {
        nLength = (n + (kStreams - 1) * nOverlap + kStreams - 1) / kStreams;
        for (std::size_t s = 0; s + 1 < kStreams; ++s)
            starts[s] = p + s * (nLength - nOverlap);
        starts[kStreams - 1] = p + (n - nLength);
    }
};

// What the exact search compares at each note of a line: the interval (0 to
// 11 semitones up) to the next note, or with bContour the step to it (0 up,
// 1 down, 2 repeat).
inline std::uint8_t UnitAt(const unsigned char* p, std::size_t j, bool bContour)
{
    const int nInterval = ((static_cast<int>(p[j + 1]) - static_cast<int>(p[j])) % 12 + 12) % 12;
    if (!bContour)
        return static_cast<std::uint8_t>(nInterval);
    return static_cast<std::uint8_t>(nInterval == 0 ? 2 : nInterval <= 6 ? 0 : 1);
}

// Whether the units from note j of the line on are the pattern's.
inline bool PatternAt(const unsigned char* p, std::size_t j, std::string_view pattern, bool bContour)
{
    for (std::size_t k = 0; k < pattern.size(); ++k)
        if (UnitAt(p, j + k, bContour) != static_cast<std::uint8_t>(pattern[k]))
            return false;
    return true;
}

enum class EHolds { kNo, kYes, kNotClasses };

constexpr std::size_t kMaxFilterUnits = 6;

// The shortest pieces of a query worth looking for before a line is scanned:
// four notes (three intervals, one place in some 1,700 by chance) of a
// melody, six steps (one in 729) of a contour.
constexpr std::size_t kMinMelodyPiece = 4;
constexpr std::size_t kMinContourPiece = 6;

// The units of the sizeof(V) notes from note j on (and the kFilter - 1 after
// them) into units[0 .. kFilter); marks in notClasses the bytes of the block
// that are no pitch class. V is a vector of 32 bytes (with AVX-512 the
// scan is FindPiecesWide's, on masks).
template <std::size_t kFilter, bool kContour, class V>
inline __attribute__((always_inline)) void BlockUnits(const unsigned char* p, std::size_t j, V* units, V& notClasses)
{
    V prev;
    std::memcpy(&prev, p + j, sizeof prev);
    notClasses |= reinterpret_cast<V>(prev > kLineBreakClass);
#pragma GCC unroll 8
    for (std::size_t k = 0; k < kFilter; ++k) {
        V next;
        std::memcpy(&next, p + j + k + 1, sizeof next);
        V unit = next - prev;
        unit += reinterpret_cast<V>(unit > 11) & 12;
        if constexpr (kContour)
            unit = (reinterpret_cast<V>(unit == 0) & 2) | (reinterpret_cast<V>(unit > 6) & 1);
        units[k] = unit;
        prev = next;
    }
}

// What the bytes [pFrom, pTo) are: pitch classes (0 to 11) only, classes
// with a line break among them, or bytes that are neither among them.
enum class ESpan { kClasses, kBroken, kOther };
inline ESpan SpanOf(const unsigned char* pFrom, const unsigned char* pTo)
{
    ESpan span = ESpan::kClasses;
    for (; pFrom != pTo; ++pFrom) {
        if (*pFrom > kLineBreakClass)
            return ESpan::kOther;
        if (*pFrom == kLineBreakClass)
            span = ESpan::kBroken;
    }
    return span;
}

// The bytes of a block whose first kFilter units are the piece's.
template <std::size_t kFilter, class V>
inline __attribute__((always_inline)) void HitsOf(const V* units, std::string_view piece, V& hit)
{
    hit = reinterpret_cast<V>(units[0] == static_cast<std::uint8_t>(piece[0]));
#pragma GCC unroll 8
    for (std::size_t k = 1; k < kFilter; ++k)
        hit &= reinterpret_cast<V>(units[k] == static_cast<std::uint8_t>(piece[k]));
}


// FindPieces with the number of units looked at first fixed, so that the
// scan of a block is unrolled whole.
// Piece k at note nStart of the n at p, its first units known to stand
// there: its units from note nStart, notes nStart to nStart + the piece's
// units, of one line, handed to onPlace.
template <bool kContour, class OnPlace>
inline __attribute__((always_inline)) EHolds TryPieceAt(const unsigned char* p, std::size_t n,
                                                        std::span<const std::string_view> pieces, std::size_t k,
                                                        std::size_t nStart, OnPlace& onPlace)
{
    if (nStart + pieces[k].size() >= n || !PatternAt(p, nStart, pieces[k], kContour))
        return EHolds::kNo;
    switch (SpanOf(p + nStart, p + nStart + pieces[k].size() + 1)) {
    case ESpan::kOther: return EHolds::kNotClasses;
    case ESpan::kBroken: return EHolds::kNo;
    case ESpan::kClasses: break;
    }
    return onPlace(k, nStart) ? EHolds::kYes : EHolds::kNo;
}

#if MIDI_WIDE_VECTORS
// FindPiecesBy 64 notes a time with AVX-512, the places that pass kept as
// masks. Everything with its instructions is compiled for it (a function
// without them cannot take them in).

// The units of the 64 notes at pBlock (and the kFilter - 1 after them) into
// units; marks in notClasses the notes that are no pitch class.
template <std::size_t kFilter, bool kContour>
MIDI_WIDE_TARGET inline __attribute__((always_inline)) void WideUnits(const unsigned char* pBlock, __m512i* units,
                                                                      __mmask64& notClasses)
{
    __m512i prev = _mm512_loadu_si512(pBlock);
    notClasses |= _mm512_cmpgt_epu8_mask(prev, _mm512_set1_epi8(static_cast<char>(kLineBreakClass)));
#pragma GCC unroll 8
    for (std::size_t k = 0; k < kFilter; ++k) {
        const __m512i next = _mm512_loadu_si512(pBlock + k + 1);
        __m512i unit = _mm512_sub_epi8(next, prev);
        unit = _mm512_mask_add_epi8(unit, _mm512_cmpgt_epu8_mask(unit, _mm512_set1_epi8(11)), unit,
                                    _mm512_set1_epi8(12));
        if constexpr (kContour) {
            // 0 up (1 to 6 semitones), 1 down (7 to 11), 2 repeat.
            const __m512i step = _mm512_maskz_mov_epi8(_mm512_cmpgt_epu8_mask(unit, _mm512_set1_epi8(6)),
                                                       _mm512_set1_epi8(1));
            unit = _mm512_mask_mov_epi8(step, _mm512_cmpeq_epi8_mask(unit, _mm512_setzero_si512()),
                                        _mm512_set1_epi8(2));
        }
        units[k] = unit;
        prev = next;
    }
}

// The places of the 64 where the piece's first kFilter units stand.
template <std::size_t kFilter>
MIDI_WIDE_TARGET inline __attribute__((always_inline)) __mmask64 WideHits(const __m512i* units,
                                                                          std::string_view piece)
{
    __mmask64 hit = ~__mmask64{0};
#pragma GCC unroll 8
    for (std::size_t k = 0; k < kFilter; ++k)
        hit &= _mm512_cmpeq_epi8_mask(units[k], _mm512_set1_epi8(piece[k]));
    return hit;
}

template <std::size_t kFilter, bool kContour, class OnPlace>
MIDI_WIDE_TARGET inline __attribute__((always_inline)) EHolds FindPiecesWide(const unsigned char* p, std::size_t n,
                                                                             std::span<const std::string_view> pieces,
                                                                             OnPlace& onPlace)
{
    __mmask64 notClasses = 0;
    // The places of a block from note j, its notes and the kFilter after
    // them at pBlock: each where the first units of a piece stand is tried.
    const auto block = [&](const unsigned char* pBlock, std::size_t j) MIDI_WIDE_TARGET __attribute__((always_inline)) {
        __m512i units[kFilter];
        WideUnits<kFilter, kContour>(pBlock, units, notClasses);
        for (std::size_t nPiece = 0; nPiece < pieces.size(); ++nPiece)
            for (std::uint64_t nBits = WideHits<kFilter>(units, pieces[nPiece]); nBits != 0; nBits &= nBits - 1)
                if (const EHolds holds = TryPieceAt<kContour>(p, n, pieces, nPiece,
                                                              j + static_cast<std::size_t>(__builtin_ctzll(nBits)),
                                                              onPlace);
                    holds != EHolds::kNo)
                    return holds;
        return EHolds::kNo;
    };
    std::size_t j = 0;
    for (; j + 64 + kFilter <= n; j += 64)
        if (const EHolds holds = block(p + j, j); holds != EHolds::kNo)
            return holds;
    // The rest as blocks copied and filled out, as FindPiecesBy takes it.
    for (; j < n; j += 64) {
        unsigned char rest[64 + kFilter] = {};
        std::memcpy(rest, p + j, std::min(n - j, sizeof rest));
        if (const EHolds holds = block(rest, j); holds != EHolds::kNo)
            return holds;
    }
    return notClasses != 0 ? EHolds::kNotClasses : EHolds::kNo;
}
#endif

template <std::size_t kFilter, bool kContour, class V, class OnPlace>
inline __attribute__((always_inline)) EHolds FindPiecesBy(const unsigned char* p, std::size_t n,
                                                          std::span<const std::string_view> pieces,
                                                          std::size_t nMinUnits, OnPlace& onPlace)
{
    auto tryAt = [&](std::size_t k, std::size_t nStart) {
        return TryPieceAt<kContour>(p, n, pieces, k, nStart, onPlace);
    };
    if constexpr (kFilter == 0) {
        // An empty piece stands everywhere: no blocks then.
        if (std::any_of(p, p + n, [](unsigned char c) { return c > kLineBreakClass; }))
            return EHolds::kNotClasses;
        for (std::size_t j = 0; j + nMinUnits < n; ++j)
            for (std::size_t nPiece = 0; nPiece < pieces.size(); ++nPiece)
                if (const EHolds holds = tryAt(nPiece, j); holds != EHolds::kNo)
                    return holds;
        return EHolds::kNo;
    } else {
        constexpr std::size_t kBlock = sizeof(V);
        V notClasses{};
        // ORs into any the bytes of the block's places from note j on (their
        // notes and the kFilter after them at pBlock) where the first units
        // of a piece stand; the units into units.
        auto anyHit = [&](const unsigned char* pBlock, V* units, V& any) __attribute__((always_inline)) {
            BlockUnits<kFilter, kContour, V>(pBlock, 0, units, notClasses);
            for (std::size_t nPiece = 0; nPiece < pieces.size(); ++nPiece) {
                V hit;
                HitsOf<kFilter, V>(units, pieces[nPiece], hit);
                any |= hit;
            }
        };
        // Each place of the block where the first units of a piece stand is
        // tried.
        auto block = [&](const unsigned char* pBlock, std::size_t j) __attribute__((always_inline)) {
            V units[kFilter];
            V any{};
            anyHit(pBlock, units, any);
            if (!AnyByte(any))
                return EHolds::kNo;
            for (std::size_t nPiece = 0; nPiece < pieces.size(); ++nPiece) {
                V hit;
                HitsOf<kFilter, V>(units, pieces[nPiece], hit);
                std::uint64_t words[kBlock / 8];
                std::memcpy(words, &hit, sizeof words);
                for (std::size_t w = 0; w < kBlock / 8; ++w)
                    // One bit a place that passed: the top bit of its byte.
                    for (std::uint64_t nBits = words[w] & 0x8080808080808080ULL; nBits != 0; nBits &= nBits - 1)
                        if (const EHolds holds =
                                tryAt(nPiece, j + w * 8 + static_cast<std::size_t>(__builtin_ctzll(nBits)) / 8);
                            holds != EHolds::kNo)
                            return holds;
            }
            return EHolds::kNo;
        };
        std::size_t j = 0;
        // Blocks whose every note and the kFilter after it lie in the line.
        for (; j + kBlock + kFilter <= n; j += kBlock)
            if (const EHolds holds = block(p + j, j); holds != EHolds::kNo)
                return holds;
        // The rest of the line as blocks copied and filled out with class 0:
        // a place whose units run past the line's end is turned down by
        // tryAt before it reads there.
        for (; j < n; j += kBlock) {
            unsigned char rest[kBlock + kFilter] = {};
            std::memcpy(rest, p + j, std::min(n - j, sizeof rest));
            if (const EHolds holds = block(rest, j); holds != EHolds::kNo)
                return holds;
        }
        return AnyByte(notClasses) ? EHolds::kNotClasses : EHolds::kNo;
    }
}

// The units of the shortest piece (nMinUnits), and how many of each piece's
// first units a block is looked at for (nFilter): enough for few places to
// pass, four intervals (melodies keep to small ones, so that three pass too
// often), six steps (one in 729). False when no piece can stand in n notes.
inline bool FilterOfPieces(std::span<const std::string_view> pieces, std::size_t n, bool bContour,
                           std::size_t& nMinUnits, std::size_t& nFilter)
{
    nMinUnits = n;
    for (const std::string_view piece : pieces)
        nMinUnits = std::min(nMinUnits, piece.size());
    if (pieces.empty() || n <= nMinUnits)
        return false;
    nFilter = std::min<std::size_t>(nMinUnits, bContour ? kMaxFilterUnits : 4);
    return true;
}

// The places of lines of pitch classes (kLineBreakClass between them) where
// any of the pieces (patterns of units) stands within one line, handed to
// onPlace(piece, start) until it returns true: kYes then, else kNo.
// A block of notes (sizeof(V)) is looked at a time for the first units of
// every piece; only where they stand is the rest compared. kNotClasses
// when a byte is neither a pitch class nor a break: what was handed out
// then means nothing.
template <class V, class OnPlace>
inline __attribute__((always_inline)) EHolds FindPieces(const unsigned char* p, std::size_t n,
                                                        std::span<const std::string_view> pieces, bool bContour,
                                                        OnPlace&& onPlace)
{
    std::size_t nMinUnits = 0;
    std::size_t nFilter = 0;
    if (!FilterOfPieces(pieces, n, bContour, nMinUnits, nFilter))
        return EHolds::kNo;
    if (nFilter == 0)
        return FindPiecesBy<0, false, V>(p, n, pieces, nMinUnits, onPlace);
    if (bContour) {
        switch (nFilter) {
        case 1: return FindPiecesBy<1, true, V>(p, n, pieces, nMinUnits, onPlace);
        case 2: return FindPiecesBy<2, true, V>(p, n, pieces, nMinUnits, onPlace);
        case 3: return FindPiecesBy<3, true, V>(p, n, pieces, nMinUnits, onPlace);
        case 4: return FindPiecesBy<4, true, V>(p, n, pieces, nMinUnits, onPlace);
        case 5: return FindPiecesBy<5, true, V>(p, n, pieces, nMinUnits, onPlace);
        default: return FindPiecesBy<kMaxFilterUnits, true, V>(p, n, pieces, nMinUnits, onPlace);
        }
    }
    switch (nFilter) {
    case 1: return FindPiecesBy<1, false, V>(p, n, pieces, nMinUnits, onPlace);
    case 2: return FindPiecesBy<2, false, V>(p, n, pieces, nMinUnits, onPlace);
    case 3: return FindPiecesBy<3, false, V>(p, n, pieces, nMinUnits, onPlace);
    default: return FindPiecesBy<4, false, V>(p, n, pieces, nMinUnits, onPlace);
    }
}

#if MIDI_WIDE_VECTORS
// The same with AVX-512.
template <class OnPlace>
MIDI_WIDE_TARGET inline __attribute__((always_inline)) EHolds
FindPiecesWideOf(const unsigned char* p, std::size_t n, std::span<const std::string_view> pieces, bool bContour,
                 OnPlace&& onPlace)
{
    std::size_t nMinUnits = 0;
    std::size_t nFilter = 0;
    if (!FilterOfPieces(pieces, n, bContour, nMinUnits, nFilter))
        return EHolds::kNo;
    if (nFilter == 0)
        return FindPiecesBy<0, false, Bytes32>(p, n, pieces, nMinUnits, onPlace);
    if (bContour) {
        switch (nFilter) {
        case 1: return FindPiecesWide<1, true>(p, n, pieces, onPlace);
        case 2: return FindPiecesWide<2, true>(p, n, pieces, onPlace);
        case 3: return FindPiecesWide<3, true>(p, n, pieces, onPlace);
        case 4: return FindPiecesWide<4, true>(p, n, pieces, onPlace);
        case 5: return FindPiecesWide<5, true>(p, n, pieces, onPlace);
        default: return FindPiecesWide<kMaxFilterUnits, true>(p, n, pieces, onPlace);
        }
    }
    switch (nFilter) {
    case 1: return FindPiecesWide<1, false>(p, n, pieces, onPlace);
    case 2: return FindPiecesWide<2, false>(p, n, pieces, onPlace);
    case 3: return FindPiecesWide<3, false>(p, n, pieces, onPlace);
    default: return FindPiecesWide<4, false>(p, n, pieces, onPlace);
    }
}
#endif

// Whether lines of pitch classes hold the pattern somewhere. Everything it
// calls is compiled into it, so that the vector clone's instructions serve
// the whole scan.
template <class V>
inline __attribute__((always_inline)) EHolds LineHoldsPatternIn(const unsigned char* p, std::size_t n,
                                                                std::string_view pattern, bool bContour)
{
    return FindPieces<V>(p, n, std::span(&pattern, 1), bContour, [](std::size_t, std::size_t) { return true; });
}

// Every place where any of the pieces stands, as (piece, start) in no
// particular order, into places (replaced).
template <class V>
inline __attribute__((always_inline)) EHolds PiecePlacesIn(const unsigned char* p, std::size_t n,
                                                           const std::vector<std::string_view>& pieces, bool bContour,
                                                           std::vector<std::pair<std::size_t, std::size_t>>& places)
{
    places.clear();
    return FindPieces<V>(p, n, pieces, bContour, [&places](std::size_t k, std::size_t nStart) {
        places.emplace_back(k, nStart);
        return false;
    });
}

// Both in blocks of 32 notes, compiled for each processor, and where it has
// AVX-512 in blocks of 64, everything they call flattened into them.
MIDI_VECTOR_CLONES MIDI_FLATTEN EHolds LineHoldsPattern32(const unsigned char* p, std::size_t n,
                                                          std::string_view pattern, bool bContour)
{
    return LineHoldsPatternIn<Bytes32>(p, n, pattern, bContour);
}
MIDI_VECTOR_CLONES MIDI_FLATTEN EHolds PiecePlaces32(const unsigned char* p, std::size_t n,
                                                     const std::vector<std::string_view>& pieces, bool bContour,
                                                     std::vector<std::pair<std::size_t, std::size_t>>& places)
{
    return PiecePlacesIn<Bytes32>(p, n, pieces, bContour, places);
}
#if MIDI_WIDE_VECTORS
MIDI_WIDE_TARGET EHolds LineHoldsPattern64(const unsigned char* p, std::size_t n, std::string_view pattern,
                                           bool bContour)
{
    return FindPiecesWideOf(p, n, std::span(&pattern, 1), bContour, [](std::size_t, std::size_t) { return true; });
}
MIDI_WIDE_TARGET EHolds PiecePlaces64(const unsigned char* p, std::size_t n, const std::vector<std::string_view>& pieces,
                                      bool bContour, std::vector<std::pair<std::size_t, std::size_t>>& places)
{
    places.clear();
    return FindPiecesWideOf(p, n, pieces, bContour, [&places](std::size_t k, std::size_t nStart) {
        places.emplace_back(k, nStart);
        return false;
    });
}
#endif

EHolds LineHoldsPattern(const unsigned char* p, std::size_t n, std::string_view pattern, bool bContour)
{
#if MIDI_WIDE_VECTORS
    if (HasWideVectors())
        return LineHoldsPattern64(p, n, pattern, bContour);
#endif
    return LineHoldsPattern32(p, n, pattern, bContour);
}

EHolds PiecePlaces(const unsigned char* p, std::size_t n, const std::vector<std::string_view>& pieces, bool bContour,
                   std::vector<std::pair<std::size_t, std::size_t>>& places)
{
#if MIDI_WIDE_VECTORS
    if (HasWideVectors())
        return PiecePlaces64(p, n, pieces, bContour, places);
#endif
    return PiecePlaces32(p, n, pieces, bContour, places);
}

} // namespace

CEarScanner::CEarScanner(std::string_view code, bool bContour) : m_strCode(code), m_bContour(bContour)
{
    // The scans' masks (a query too long for them has none), and what an
    // exact occurrence compares: intervals (a melody in any key) or steps.
    const bool bMasks = m_strCode.size() <= kMaxScanLength;
    m_bExactPossible = true;
    for (std::size_t i = 0; i < m_strCode.size(); ++i) {
        const std::uint64_t nBit = bMasks ? std::uint64_t{1} << i : 0;
        const char c = m_strCode[i];
        if (m_bContour) {
            const int nStep = c == 'U' ? 0 : c == 'D' ? 1 : c == 'R' ? 2 : -1;
            m_bExactPossible = m_bExactPossible && nStep >= 0;
            if (nStep >= 0)
                m_eqSteps[static_cast<std::size_t>(nStep)] |= nBit;
            m_strPattern += static_cast<char>(nStep < 0 ? 0 : nStep);
            continue;
        }
        const int nPitch = kPitchClassOfLetter[static_cast<unsigned char>(c)];
        m_bExactPossible = m_bExactPossible && nPitch >= 0;
        if (nPitch < 0)
            continue;
        for (std::size_t t = 0; t < kKeys; ++t)
            m_eq64[(static_cast<std::size_t>(nPitch) + t) % kKeys][t] |= nBit;
        if (i > 0) {
            const int nPrev = kPitchClassOfLetter[static_cast<unsigned char>(m_strCode[i - 1])];
            m_strPattern += static_cast<char>(((nPitch - nPrev) % 12 + 12) % 12);
        }
    }
    for (std::size_t r = 0; r < kRows; ++r)
        for (std::size_t t = 0; t < kLanes; ++t) {
            m_eq32[r][t] = static_cast<std::uint32_t>(m_eq64[r][t]);
            m_eq16[r][t] = static_cast<std::uint16_t>(m_eq64[r][t]);
        }
    // Lane l of vector v of a packing holds key (vW + l) % 12 of piece
    // (vW + l) / 12 (W lanes a vector); part a of v, piece vW / 12 + a.
    auto pack = [this](auto& table) {
        constexpr std::size_t kWidth = std::extent_v<std::remove_reference_t<decltype(table[0][0][0])>>;
        for (std::size_t v = 0; v < std::size(table); ++v)
            for (std::size_t a = 0; a < std::size(table[v]); ++a)
                for (std::size_t r = 0; r < kRows; ++r)
                    for (std::size_t l = 0; l < kWidth; ++l) {
                        const std::size_t nLane = v * kWidth + l;
                        table[v][a][r][l] = nLane / kKeys == v * kWidth / kKeys + a ? m_eq16[r][nLane % kKeys] : 0;
                    }
    };
    pack(m_eqPacked32);
    pack(m_eqPacked16);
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
    const std::size_t n = line.size();
    const int nLast = static_cast<int>(nLength) - 1;
    // A run nearer than nBest has fewer than nLength + nBest notes (a step
    // more for a contour): pieces that overlap by that much hold it whole.
    // Lines long enough are scanned as two pieces side by side, or four for
    // a melody in lanes of 16 bits: each step waits on the one before, and
    // four keep the processor busy while they wait.
    const std::size_t nOverlap = nLength + static_cast<std::size_t>(nBest) + 1;
    const bool bTwo = n >= 4 * nOverlap;
    int nDistance;
    if (n >= 2 * kPackedPieces * nOverlap && !m_bContour && nLength <= 16 &&
        (HasWideVectors() || HasAvx2Vectors())) {
        const CPieces<kPackedPieces> eight(p, n, nOverlap);
#if MIDI_WIDE_VECTORS
        if (HasWideVectors())
            nDistance = ScanKeys16x8Wide(&m_eqPacked32[0][0][0][0], pRow, eight.starts, eight.nLength, nLast);
        else
#endif
#if MIDI_AVX2_VECTORS
            nDistance = ScanKeys16x8(&m_eqPacked16[0][0][0][0], pRow, eight.starts, eight.nLength, nLast);
#else
            nDistance = nBest;
#endif
    } else if (n >= 8 * nOverlap && !m_bContour && nLength <= 16) {
        const CPieces<4> four(p, n, nOverlap);
        nDistance = ScanKeys16x4(m_eq16, pRow, four.starts, four.nLength, nLast);
    } else if (bTwo) {
        const CPieces<2> two(p, n, nOverlap);
        if (m_bContour)
            nDistance = ScanSteps<2>(m_eqSteps.data(), pRow, two.starts, two.nLength, nLast);
        else if (nLength <= 16)
            nDistance = ScanKeys16x2(m_eq16, pRow, two.starts, two.nLength, nLast);
        else if (nLength <= 32)
            nDistance = ScanKeys32x2(m_eq32, pRow, two.starts, two.nLength, nLast);
        else
            nDistance = ScanKeys64x1(m_eq64, pRow, &p, n, nLast);
    } else if (m_bContour) {
        nDistance = ScanSteps<1>(m_eqSteps.data(), pRow, &p, n, nLast);
    } else if (nLength <= 16) {
        nDistance = ScanKeys16x1(m_eq16, pRow, &p, n, nLast);
    } else if (nLength <= 32) {
        nDistance = ScanKeys32x1(m_eq32, pRow, &p, n, nLast);
    } else {
        nDistance = ScanKeys64x1(m_eq64, pRow, &p, n, nLast);
    }
    return std::min(nDistance, nBest);
}

int CEarScanner::Distance(std::string_view code, bool bClasses, int nMost) const
{
    const char chBreak = bClasses ? static_cast<char>(kLineBreakClass) : kLineBreakLetter;
    const int nLength = static_cast<int>(m_strCode.size());
    if (nMost == 0 && nLength > 0)
        return HoldsExactly(code, bClasses) ? 0 : -1;
    // Where many files hold the query exactly (a short contour does in most
    // songs), the look for an exact occurrence, a fraction of a scan, settles
    // them at 0; where few do, it is tried now and then only.
    if (nLength > 0 && WorthLookingForExact()) {
        const bool bExact = HoldsExactly(code, bClasses);
        m_nExactTries.fetch_add(1, std::memory_order_relaxed);
        if (bExact) {
            m_nExactFound.fetch_add(1, std::memory_order_relaxed);
            return 0;
        }
    }
    // Only a line nearer than nMost + 1 counts.
    int nBest = nMost < nLength ? nMost + 1 : nLength;
    if (bClasses && nBest < nLength) {
        if (const int nFiltered = FilteredCodeDistance(code, nBest); nFiltered >= 0)
            return nFiltered <= nMost ? nFiltered : -1;
    }
    for (std::size_t nAt = 0; nAt <= code.size() && nBest > 0;) {
        std::size_t nEnd = code.find(chBreak, nAt);
        if (nEnd == std::string_view::npos)
            nEnd = code.size();
        const std::string_view line = code.substr(nAt, nEnd - nAt);
        nBest = bClasses && nBest < nLength ? FilteredLineDistance(line, nBest) : LineDistance(line, bClasses, nBest);
        nAt = nEnd + 1;
    }
    return nBest <= nMost ? nBest : -1;
}

int CEarScanner::FilteredCodeDistance(std::string_view code, int nBest) const
{
    // Cut into nBest pieces, the query keeps one piece whole in any run
    // fewer than nBest changes away (each change touches at most one piece):
    // the run lies around a place where that piece stands exactly (its
    // intervals, or its steps), from nBest - 1 notes before where the
    // query's start would be to as many after its end, within the place's
    // line. The pieces are looked for in every line at once (none across a
    // break). Where they are too short to be rare, or stand so often that
    // the windows would cover much of the code, the lines are scanned whole.
    const std::size_t nLength = m_strCode.size();
    const std::size_t nPieces = static_cast<std::size_t>(nBest);
    const std::size_t nSlack = nPieces - 1;
    const std::size_t nMinPiece = m_bContour ? kMinContourPiece : kMinMelodyPiece; // in notes
    if (!m_bExactPossible || nLength / nPieces < nMinPiece)
        return -1;
    thread_local std::vector<std::string_view> pieces;
    thread_local std::vector<std::pair<std::size_t, std::size_t>> places;  // (piece, note of the code)
    thread_local std::vector<std::pair<std::size_t, std::size_t>> windows; // [begin, end) in notes of the code
    pieces.clear();
    windows.clear();
    // Piece k: the query's notes (or steps) from nLength * k / nPieces on.
    auto offsetOf = [&](std::size_t k) { return nLength * k / nPieces; };
    for (std::size_t k = 0; k < nPieces; ++k) {
        const std::size_t nSize = offsetOf(k + 1) - offsetOf(k);
        pieces.push_back(std::string_view(m_strPattern).substr(offsetOf(k), m_bContour ? nSize : nSize - 1));
    }
    const auto* p = reinterpret_cast<const unsigned char*>(code.data());
    if (PiecePlaces(p, code.size(), pieces, m_bContour, places) == EHolds::kNotClasses ||
        places.size() * (nLength + 2 * nSlack) >= code.size())
        return -1;
    for (const auto& [k, nAt] : places) {
        const std::size_t nOffset = offsetOf(k);
        std::size_t nBegin = nAt >= nOffset + nSlack ? nAt - nOffset - nSlack : 0;
        // A contour's run of steps ends a note further on.
        std::size_t nEnd = std::min(code.size(), nAt - nOffset + nLength + nSlack + (m_bContour ? 1 : 0));
        if (const void* pBreak = memrchr(p + nBegin, kLineBreakClass, nAt - nBegin))
            nBegin = static_cast<std::size_t>(static_cast<const unsigned char*>(pBreak) - p) + 1;
        if (const void* pBreak = std::memchr(p + nAt, kLineBreakClass, nEnd - nAt))
            nEnd = static_cast<std::size_t>(static_cast<const unsigned char*>(pBreak) - p);
        windows.emplace_back(nBegin, nEnd);
    }
    std::sort(windows.begin(), windows.end());
    for (std::size_t i = 0; i < windows.size() && nBest > 0;) {
        // Overlapping windows are scanned together; windows of two lines
        // never overlap, a break lying between them.
        auto [nBegin, nEnd] = windows[i];
        for (++i; i < windows.size() && windows[i].first <= nEnd; ++i)
            nEnd = std::max(nEnd, windows[i].second);
        nBest = LineDistance(code.substr(nBegin, nEnd - nBegin), true, nBest);
    }
    return nBest;
}

int CEarScanner::FilteredLineDistance(std::string_view line, int nBest) const
{
    const int nDistance = FilteredCodeDistance(line, nBest);
    return nDistance >= 0 ? nDistance : LineDistance(line, true, nBest);
}

int CEarScanner::MostLookedForInPieces() const
{
    // As FilteredCodeDistance cuts the query: nMost + 1 pieces, each at
    // least the shortest worth looking for.
    const std::size_t nMinPiece = m_bContour ? kMinContourPiece : kMinMelodyPiece;
    if (!m_bExactPossible || m_strCode.size() < 2 * nMinPiece)
        return 0;
    return static_cast<int>(m_strCode.size() / nMinPiece) - 1;
}

bool CEarScanner::WorthLookingForExact() const
{
    if (!m_bExactPossible)
        return false;
    const std::uint64_t nTries = m_nExactTries.load(std::memory_order_relaxed);
    const std::uint64_t nFound = m_nExactFound.load(std::memory_order_relaxed);
    // The first files tell; then a quarter of them found, or every 16th
    // file to see whether that has changed.
    return nTries < kExactTrial || nFound * 4 >= nTries ||
           m_nExactSkipped.fetch_add(1, std::memory_order_relaxed) % 16 == 0;
}

bool CEarScanner::HoldsExactly(std::string_view code, bool bClasses) const
{
    if (!m_bExactPossible)
        return false;
    if (bClasses) {
        // As the cache gives them: nothing but classes and breaks, every
        // line looked at at once where they lie.
        const EHolds holds =
            LineHoldsPattern(reinterpret_cast<const unsigned char*>(code.data()), code.size(), m_strPattern, m_bContour);
        if (holds != EHolds::kNotClasses)
            return holds == EHolds::kYes;
    }
    const char chBreak = bClasses ? static_cast<char>(kLineBreakClass) : kLineBreakLetter;
    thread_local std::string classes;
    for (std::size_t nAt = 0; nAt <= code.size();) {
        std::size_t nEnd = code.find(chBreak, nAt);
        if (nEnd == std::string_view::npos)
            nEnd = code.size();
        std::string_view line = code.substr(nAt, nEnd - nAt);
        nAt = nEnd + 1;
        if (bClasses) {
            // Lines of nothing but classes, looked at where they lie.
            const EHolds holds =
                LineHoldsPattern(reinterpret_cast<const unsigned char*>(line.data()), line.size(), m_strPattern, m_bContour);
            if (holds == EHolds::kYes)
                return true;
            if (holds == EHolds::kNo)
                continue;
        }
        // Letters are looked at as classes. A byte that is no note matches
        // no note of a melody, so a run cannot take it in: the line is cut
        // there. Between two steps of a contour it counts as class -1, that
        // is 11.
        const std::uint8_t* pRow = bClasses ? kRowOfClass.data() : kRowOfLetter.data();
        classes.clear();
        for (const char c : line) {
            const std::uint8_t nRow = pRow[static_cast<unsigned char>(c)];
            classes += static_cast<char>(m_bContour && nRow == kNoClass ? 11 : nRow);
        }
        for (std::size_t nPart = 0; nPart < classes.size();) {
            std::size_t nPartEnd = classes.find(static_cast<char>(kNoClass), nPart);
            if (nPartEnd == std::string::npos)
                nPartEnd = classes.size();
            const auto* p = reinterpret_cast<const unsigned char*>(classes.data()) + nPart;
            const std::size_t n = nPartEnd - nPart;
            if (LineHoldsPattern(p, n, m_strPattern, m_bContour) == EHolds::kYes)
                return true;
            nPart = nPartEnd + 1;
        }
    }
    return false;
}

int CEarScanner::DistanceOfLetters(std::string_view fileCode) const
{
    return Distance(fileCode, false, static_cast<int>(m_strCode.size()));
}

int CEarScanner::DistanceOfClasses(std::string_view classes) const
{
    return Distance(classes, true, static_cast<int>(m_strCode.size()));
}

int CEarScanner::DistanceOfLetters(std::string_view fileCode, int nMost) const
{
    return Distance(fileCode, false, nMost);
}

int CEarScanner::DistanceOfClasses(std::string_view classes, int nMost) const
{
    return Distance(classes, true, nMost);
}
