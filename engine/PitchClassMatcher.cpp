// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "PitchClassMatcher.h"

#include "PitchLetters.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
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
    constexpr std::size_t npos = std::string_view::npos;
    const std::size_t n = classes.size();
    if (!m_bUsable || m_nNotes == 0 || n < m_nNotes)
        return npos;
    const auto* const c = reinterpret_cast<const unsigned char*>(classes.data());
    if (m_bEveryKey)
        return m_nNotes == 1 ? 0 : FindSteps(c, n);
    return FindNotes(c, n);
}

// Places i to i + 15 are tried together while every byte they compare lies in
// the code; the last few places one by one. Most blocks are done with after
// their first two comparisons.
std::size_t CPitchClassMatcher::FindNotes(const unsigned char* c, std::size_t n) const
{
    const std::size_t m = m_nNotes;
    const auto* const p = reinterpret_cast<const unsigned char*>(m_pattern.data());
    std::size_t i = 0;
#if defined(__SSE2__)
    if (m >= 2) {
        auto notes = [&](std::size_t j) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + i + j)); };
        auto want = [&](std::size_t j) { return _mm_set1_epi8(static_cast<char>(p[j])); };
        const __m128i want0 = want(0);
        const __m128i want1 = want(1);
        for (; i + 15 + m <= n; i += 16) {
            __m128i eq = _mm_and_si128(_mm_cmpeq_epi8(notes(0), want0), _mm_cmpeq_epi8(notes(1), want1));
            if (!_mm_movemask_epi8(eq))
                continue;
            for (std::size_t j = 2; j < m; ++j)
                eq = _mm_and_si128(eq, _mm_cmpeq_epi8(notes(j), want(j)));
            if (const int bits = _mm_movemask_epi8(eq))
                return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(bits)));
        }
    }
#endif
    for (; i + m <= n; ++i)
        if (std::memcmp(c + i, p, m) == 0)
            return i;
    return std::string_view::npos;
}

// The same over the steps between neighbouring notes: a transposition of the
// melody stands at a place exactly when the steps there are the melody's.
std::size_t CPitchClassMatcher::FindSteps(const unsigned char* c, std::size_t n) const
{
    const std::size_t m = m_nNotes; // m - 1 steps
    const auto* const s = reinterpret_cast<const unsigned char*>(m_pattern.data());
    std::size_t i = 0;
#if defined(__SSE2__)
    {
        auto want = [&](std::size_t j) { return _mm_set1_epi8(static_cast<char>(s[j])); };
        const __m128i want0 = want(0);
        const __m128i want1 = m > 2 ? want(1) : want0;
        const __m128i twelve = _mm_set1_epi8(12);
        const __m128i zero = _mm_setzero_si128();
        // The steps from places i + j to i + j + 1 of the block, 0 to 11.
        auto steps = [&](std::size_t j) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + i + j));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + i + j + 1));
            const __m128i d = _mm_sub_epi8(b, a);
            return _mm_add_epi8(d, _mm_and_si128(_mm_cmpgt_epi8(zero, d), twelve));
        };
        for (; i + 15 + m <= n; i += 16) {
            __m128i eq = _mm_cmpeq_epi8(steps(0), want0);
            if (m > 2)
                eq = _mm_and_si128(eq, _mm_cmpeq_epi8(steps(1), want1));
            if (!_mm_movemask_epi8(eq))
                continue;
            for (std::size_t j = 2; j + 1 < m; ++j)
                eq = _mm_and_si128(eq, _mm_cmpeq_epi8(steps(j), want(j)));
            if (const int bits = _mm_movemask_epi8(eq))
                return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(bits)));
        }
    }
#endif
    for (; i + m <= n; ++i) {
        std::size_t j = 0;
        while (j + 1 < m && StepUp(c[i + j], c[i + j + 1]) == s[j])
            ++j;
        if (j + 1 == m)
            return i;
    }
    return std::string_view::npos;
}
