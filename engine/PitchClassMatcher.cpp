// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "PitchClassMatcher.h"

#include "PitchLetters.h"

#include "VectorClones.h"

#include <algorithm>
#include <cstring>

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

namespace {

// The first place where the m classes of pattern stand in the code c of n
// classes. Places i to i + 31 are tried together while every byte they
// compare lies in the code, the first three classes first: most blocks are
// done with after them. The last few places one by one.
MIDI_VECTOR_CLONES std::size_t FindClasses(const unsigned char* c, std::size_t n, const unsigned char* p,
                                           std::size_t m)
{
    std::size_t i = 0;
    const std::size_t nFirst = std::min<std::size_t>(m, 3);
    // Whether place i + j of the block holds class k, into eq.
    auto equal = [&](std::size_t j, unsigned char k, Bytes32& eq) {
        Bytes32 v;
        std::memcpy(&v, c + i + j, 32);
        eq &= reinterpret_cast<Bytes32>(v == k);
    };
    for (; i + 31 + m <= n; i += 32) {
        Bytes32 eq = ~Bytes32{};
        for (std::size_t j = 0; j < nFirst; ++j)
            equal(j, p[j], eq);
        if (!AnyByte(eq))
            continue;
        for (std::size_t j = nFirst; j < m; ++j)
            equal(j, p[j], eq);
        if (const std::size_t nAt = FirstSetByte(eq); nAt < 32)
            return i + nAt;
    }
    for (; i + m <= n; ++i)
        if (std::memcmp(c + i, p, m) == 0)
            return i;
    return std::string_view::npos;
}

// The same over the m - 1 steps between neighbouring notes, s: a
// transposition of the melody stands at a place exactly when the steps there
// are the melody's.
MIDI_VECTOR_CLONES std::size_t FindStepsOf(const unsigned char* c, std::size_t n, const unsigned char* s,
                                           std::size_t m)
{
    std::size_t i = 0;
    const std::size_t nSteps = m - 1;
    const std::size_t nFirst = std::min<std::size_t>(nSteps, 3);
    // Whether the steps from places i + j to i + j + 1 of the block (0 to
    // 11) are k, into eq.
    auto equal = [&](std::size_t j, unsigned char k, Bytes32& eq) {
        Bytes32 a, b;
        std::memcpy(&a, c + i + j, 32);
        std::memcpy(&b, c + i + j + 1, 32);
        Bytes32 d = b - a;
        d += reinterpret_cast<Bytes32>(d > 11) & 12;
        eq &= reinterpret_cast<Bytes32>(d == k);
    };
    for (; i + 31 + m <= n; i += 32) {
        Bytes32 eq = ~Bytes32{};
        for (std::size_t j = 0; j < nFirst; ++j)
            equal(j, s[j], eq);
        if (!AnyByte(eq))
            continue;
        for (std::size_t j = nFirst; j < nSteps; ++j)
            equal(j, s[j], eq);
        if (const std::size_t nAt = FirstSetByte(eq); nAt < 32)
            return i + nAt;
    }
    for (; i + m <= n; ++i) {
        std::size_t j = 0;
        while (j < nSteps && StepUp(c[i + j], c[i + j + 1]) == s[j])
            ++j;
        if (j == nSteps)
            return i;
    }
    return std::string_view::npos;
}

} // namespace

std::size_t CPitchClassMatcher::FindNotes(const unsigned char* c, std::size_t n) const
{
    return FindClasses(c, n, reinterpret_cast<const unsigned char*>(m_pattern.data()), m_nNotes);
}

std::size_t CPitchClassMatcher::FindSteps(const unsigned char* c, std::size_t n) const
{
    return FindStepsOf(c, n, reinterpret_cast<const unsigned char*>(m_pattern.data()), m_nNotes);
}
