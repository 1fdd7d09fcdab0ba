// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "PitchClassMatcher.h"

#include "PitchLetters.h"

#include "VectorClones.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// The step from class a up to class b, 0 to 11 (any bytes give 0 to 11).
inline unsigned char StepUp(unsigned char a, unsigned char b)
{
    const int d = static_cast<int>(b) - static_cast<int>(a);
    return static_cast<unsigned char>(((d % 12) + 12) % 12);
}

} // namespace

int CPitchClassMatcher::ClassOf(char letter)
{
    return kPitchClassOfLetter[static_cast<unsigned char>(letter)];
}

void CPitchClassMatcher::ToLetters(std::string_view classes, std::string& letters)
{
    letters.resize(classes.size());
    for (std::size_t i = 0; i < classes.size(); ++i)
        letters[i] = kPitchLetters[static_cast<unsigned char>(classes[i]) % 12];
}

CPitchClassMatcher::CPitchClassMatcher(std::string_view melodyCode, bool bEveryKey)
    : m_bEveryKey(bEveryKey), m_nNotes(melodyCode.size())
{
    std::string classes;
    for (const char letter : melodyCode) {
        const int nClass = ClassOf(letter);
        if (nClass < 0) {
            m_bUsable = false;
            return;
        }
        classes += static_cast<char>(nClass);
    }
    if (!bEveryKey) {
        m_pattern = std::move(classes);
        return;
    }
    for (std::size_t i = 1; i < classes.size(); ++i)
        m_pattern += static_cast<char>(
            StepUp(static_cast<unsigned char>(classes[i - 1]), static_cast<unsigned char>(classes[i])));
}

std::size_t CPitchClassMatcher::Find(std::string_view classes) const
{
    return FindEach(classes, [](std::size_t) { return true; });
}

namespace {

// The places from i on where the m - 1 steps s stand, looked at one by one,
// each going to sink until it takes one (returned); npos when none is.
inline std::size_t StepsOneByOne(const unsigned char* c, std::size_t n, const unsigned char* s, std::size_t m,
                                 std::size_t i, const CPitchClassMatcher::CPlaceSink& sink)
{
    const std::size_t nSteps = m - 1;
    for (; i + m <= n; ++i) {
        std::size_t j = 0;
        while (j < nSteps && StepUp(c[i + j], c[i + j + 1]) == s[j])
            ++j;
        if (j == nSteps && sink(i))
            return i;
    }
    return std::string_view::npos;
}

// The places of the blocks of sizeof(V) places from i on (32; with AVX-512
// FindInWideBlocks takes 64 on masks), while the nReach bytes from each place lie in
// the code of n, where every unit j < nUnits stands (equal(i, j, eq) clears
// the bytes of eq whose places lack unit j), the first three units tried
// first: most blocks are done with after them. Each goes to sink, in order,
// until it takes one (returned); npos when none is taken, i then at the
// first place left.
template <class V, class Equal>
inline __attribute__((always_inline)) std::size_t FirstInBlocks(std::size_t n, std::size_t nReach, std::size_t nUnits,
                                                                std::size_t& i, Equal&& equal,
                                                                const CPitchClassMatcher::CPlaceSink& sink)
{
    constexpr std::size_t kBlock = sizeof(V);
    const std::size_t nFirst = std::min<std::size_t>(nUnits, 3);
    for (; i + kBlock - 1 + nReach <= n; i += kBlock) {
        V eq = ~V{};
        for (std::size_t j = 0; j < nFirst; ++j)
            equal(i, j, eq);
        if (!AnyByte(eq))
            continue;
        for (std::size_t j = nFirst; j < nUnits; ++j)
            equal(i, j, eq);
        std::uint64_t words[kBlock / 8];
        std::memcpy(words, &eq, sizeof words);
        for (std::size_t w = 0; w < kBlock / 8; ++w)
            // One bit a place that holds them all: the top bit of its byte.
            for (std::uint64_t nBits = words[w] & 0x8080808080808080ULL; nBits != 0; nBits &= nBits - 1)
                if (const std::size_t nAt = i + w * 8 + static_cast<std::size_t>(__builtin_ctzll(nBits)) / 8;
                    sink(nAt))
                    return nAt;
    }
    return std::string_view::npos;
}

// The first place where the m classes of pattern stand in the code c of n
// classes: a block of places at a time, the last few one by one.
template <class V>
inline __attribute__((always_inline)) std::size_t FindClassesIn(const unsigned char* c, std::size_t n,
                                                                const unsigned char* p, std::size_t m,
                                                                const CPitchClassMatcher::CPlaceSink& sink)
{
    std::size_t i = 0;
    const std::size_t nAt = FirstInBlocks<V>(
        n, m, m, i,
        [&](std::size_t nBlock, std::size_t j, V& eq) {
            V v;
            std::memcpy(&v, c + nBlock + j, sizeof v);
            eq &= reinterpret_cast<V>(v == p[j]);
        },
        sink);
    if (nAt != std::string_view::npos)
        return nAt;
    for (; i + m <= n; ++i)
        if (std::memcmp(c + i, p, m) == 0 && sink(i))
            return i;
    return std::string_view::npos;
}

// The same over the m - 1 steps between neighbouring notes, s: a
// transposition of the melody stands at a place exactly when the steps there
// are the melody's.
template <class V>
inline __attribute__((always_inline)) std::size_t FindStepsIn(const unsigned char* c, std::size_t n,
                                                              const unsigned char* s, std::size_t m,
                                                              const CPitchClassMatcher::CPlaceSink& sink)
{
    std::size_t i = 0;
    const std::size_t nSteps = m - 1;
    // The steps from places nBlock + j to nBlock + j + 1 (0 to 11) against s[j].
    const std::size_t nAt = FirstInBlocks<V>(
        n, m, nSteps, i,
        [&](std::size_t nBlock, std::size_t j, V& eq) {
            V a, b;
            std::memcpy(&a, c + nBlock + j, sizeof a);
            std::memcpy(&b, c + nBlock + j + 1, sizeof b);
            V d = b - a;
            d += reinterpret_cast<V>(d > 11) & 12;
            eq &= reinterpret_cast<V>(d == s[j]);
        },
        sink);
    if (nAt != std::string_view::npos)
        return nAt;
    return StepsOneByOne(c, n, s, m, i, sink);
}

MIDI_VECTOR_CLONES MIDI_FLATTEN std::size_t FindClasses32(const unsigned char* c, std::size_t n,
                                                          const unsigned char* p, std::size_t m,
                                                          const CPitchClassMatcher::CPlaceSink& sink)
{
    return FindClassesIn<Bytes32>(c, n, p, m, sink);
}
MIDI_VECTOR_CLONES MIDI_FLATTEN std::size_t FindSteps32(const unsigned char* c, std::size_t n,
                                                        const unsigned char* s, std::size_t m,
                                                        const CPitchClassMatcher::CPlaceSink& sink)
{
    return FindStepsIn<Bytes32>(c, n, s, m, sink);
}
#if MIDI_WIDE_VECTORS
// The same 64 places at a time with AVX-512, the places that still hold
// kept as a mask.
template <class Units>
MIDI_WIDE_TARGET inline __attribute__((always_inline)) std::size_t
FindInWideBlocks(std::size_t n, std::size_t nReach, std::size_t nUnits, std::size_t& i, Units&& unitsAt,
                 const unsigned char* pattern, const CPitchClassMatcher::CPlaceSink& sink)
{
    const std::size_t nFirst = std::min<std::size_t>(nUnits, 3);
    // The first three units' compares do not wait on each other.
    const auto firstUnits = [&](std::size_t nAt) MIDI_WIDE_TARGET __attribute__((always_inline)) {
        if (nFirst < 3) {
            __mmask64 eq = ~__mmask64{0};
            for (std::size_t j = 0; j < nFirst; ++j)
                eq &= _mm512_cmpeq_epi8_mask(unitsAt(nAt + j), _mm512_set1_epi8(static_cast<char>(pattern[j])));
            return eq;
        }
        const __mmask64 eq0 = _mm512_cmpeq_epi8_mask(unitsAt(nAt), _mm512_set1_epi8(static_cast<char>(pattern[0])));
        const __mmask64 eq1 =
            _mm512_cmpeq_epi8_mask(unitsAt(nAt + 1), _mm512_set1_epi8(static_cast<char>(pattern[1])));
        const __mmask64 eq2 =
            _mm512_cmpeq_epi8_mask(unitsAt(nAt + 2), _mm512_set1_epi8(static_cast<char>(pattern[2])));
        return eq0 & eq1 & eq2;
    };
    for (; i + 63 + nReach <= n; i += 64) {
        __mmask64 eq = firstUnits(i);
        if (eq == 0)
            continue;
        for (std::size_t j = nFirst; j < nUnits && eq != 0; ++j)
            eq &= _mm512_cmpeq_epi8_mask(unitsAt(i + j), _mm512_set1_epi8(static_cast<char>(pattern[j])));
        for (std::uint64_t nBits = eq; nBits != 0; nBits &= nBits - 1)
            if (const std::size_t nAt = i + static_cast<std::size_t>(__builtin_ctzll(nBits)); sink(nAt))
                return nAt;
    }
    return std::string_view::npos;
}

MIDI_WIDE_TARGET std::size_t FindClasses64(const unsigned char* c, std::size_t n, const unsigned char* p,
                                           std::size_t m, const CPitchClassMatcher::CPlaceSink& sink)
{
    std::size_t i = 0;
    const auto classesAt = [c](std::size_t nAt) MIDI_WIDE_TARGET __attribute__((always_inline)) {
        return _mm512_loadu_si512(c + nAt);
    };
    if (const std::size_t nAt = FindInWideBlocks(n, m, m, i, classesAt, p, sink); nAt != std::string_view::npos)
        return nAt;
    for (; i + m <= n; ++i)
        if (std::memcmp(c + i, p, m) == 0 && sink(i))
            return i;
    return std::string_view::npos;
}

MIDI_WIDE_TARGET std::size_t FindSteps64(const unsigned char* c, std::size_t n, const unsigned char* s,
                                         std::size_t m, const CPitchClassMatcher::CPlaceSink& sink)
{
    std::size_t i = 0;
    const std::size_t nSteps = m - 1;
    // The steps from each of the 64 places to the next (0 to 11).
    const auto stepsAt = [c](std::size_t nAt) MIDI_WIDE_TARGET __attribute__((always_inline)) {
        const __m512i d = _mm512_sub_epi8(_mm512_loadu_si512(c + nAt + 1), _mm512_loadu_si512(c + nAt));
        return _mm512_mask_add_epi8(d, _mm512_cmpgt_epu8_mask(d, _mm512_set1_epi8(11)), d, _mm512_set1_epi8(12));
    };
    if (const std::size_t nAt = FindInWideBlocks(n, m, nSteps, i, stepsAt, s, sink); nAt != std::string_view::npos)
        return nAt;
    return StepsOneByOne(c, n, s, m, i, sink);
}
#endif

} // namespace

std::size_t CPitchClassMatcher::FindWith(std::string_view classes, const CPlaceSink& sink) const
{
    constexpr std::size_t npos = std::string_view::npos;
    const std::size_t n = classes.size();
    if (!m_bUsable || m_nNotes == 0 || n < m_nNotes)
        return npos;
    const auto* const c = reinterpret_cast<const unsigned char*>(classes.data());
    const auto* const p = reinterpret_cast<const unsigned char*>(m_pattern.data());
    if (m_bEveryKey && m_nNotes == 1) {
        // One note stands everywhere in some key.
        for (std::size_t i = 0; i < n; ++i)
            if (sink(i))
                return i;
        return npos;
    }
#if MIDI_WIDE_VECTORS
    if (HasWideVectors())
        return m_bEveryKey ? FindSteps64(c, n, p, m_nNotes, sink) : FindClasses64(c, n, p, m_nNotes, sink);
#endif
    return m_bEveryKey ? FindSteps32(c, n, p, m_nNotes, sink) : FindClasses32(c, n, p, m_nNotes, sink);
}
