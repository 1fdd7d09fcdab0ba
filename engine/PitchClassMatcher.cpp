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

// The first place of the blocks of 32 places from i on, while the nReach
// bytes from each place lie in the code of n, where every unit j < nUnits
// stands (equal(i, j, eq) clears the bytes of eq whose places lack unit j),
// the first three units tried first: most blocks are done with after them.
// npos when none holds one, i then at the first place left.
template <class Equal>
inline __attribute__((always_inline)) std::size_t FirstInBlocks(std::size_t n, std::size_t nReach, std::size_t nUnits,
                                                                std::size_t& i, Equal&& equal)
{
    const std::size_t nFirst = std::min<std::size_t>(nUnits, 3);
    for (; i + 31 + nReach <= n; i += 32) {
        Bytes32 eq = ~Bytes32{};
        for (std::size_t j = 0; j < nFirst; ++j)
            equal(i, j, eq);
        if (!AnyByte(eq))
            continue;
        for (std::size_t j = nFirst; j < nUnits; ++j)
            equal(i, j, eq);
        if (const std::size_t nAt = FirstSetByte(eq); nAt < 32)
            return i + nAt;
    }
    return std::string_view::npos;
}

// The first place where the m classes of pattern stand in the code c of n
// classes: 32 places at a time, the last few one by one.
MIDI_VECTOR_CLONES std::size_t FindClasses(const unsigned char* c, std::size_t n, const unsigned char* p,
                                           std::size_t m)
{
    std::size_t i = 0;
    const std::size_t nAt = FirstInBlocks(n, m, m, i, [&](std::size_t nBlock, std::size_t j, Bytes32& eq) {
        Bytes32 v;
        std::memcpy(&v, c + nBlock + j, 32);
        eq &= reinterpret_cast<Bytes32>(v == p[j]);
    });
    if (nAt != std::string_view::npos)
        return nAt;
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
    // The steps from places nBlock + j to nBlock + j + 1 (0 to 11) against s[j].
    const std::size_t nAt = FirstInBlocks(n, m, nSteps, i, [&](std::size_t nBlock, std::size_t j, Bytes32& eq) {
        Bytes32 a, b;
        std::memcpy(&a, c + nBlock + j, 32);
        std::memcpy(&b, c + nBlock + j + 1, 32);
        Bytes32 d = b - a;
        d += reinterpret_cast<Bytes32>(d > 11) & 12;
        eq &= reinterpret_cast<Bytes32>(d == s[j]);
    });
    if (nAt != std::string_view::npos)
        return nAt;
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
