// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "MelodyMatcher.h"

#include "NoteEntry.h"
#include "PitchLetters.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

int PitchAt(std::string_view code, std::size_t i)
{
    return kPitchClassOfLetter[static_cast<unsigned char>(code[i])];
}

// The steps between neighbouring letters, each 0..11 semitones upwards;
// kNoStep where either neighbour is not a code letter.
constexpr char kNoStep = 0x7F;
std::string Steps(std::string_view code)
{
    std::string steps;
    if (code.size() < 2)
        return steps;
    steps.resize(code.size() - 1);
    int prev = PitchAt(code, 0);
    for (std::size_t i = 1; i < code.size(); ++i) {
        const int cur = PitchAt(code, i);
        steps[i - 1] = (prev < 0 || cur < 0) ? kNoStep : static_cast<char>((cur - prev + 12) % 12);
        prev = cur;
    }
    return steps;
}

// The most steps FindSteps takes: four bits a step in a machine word.
constexpr std::size_t kMaxWordSteps = 16;

// The index in fileCode of the first letter of the earliest run whose steps
// are melodySteps (1 to kMaxWordSteps steps of 0..11), npos when there is
// none. One pass without any copy of the code: the steps of the last letters
// are kept four bits each in a word and compared with the melody's at every
// letter; a step beside a character that is no code letter is 15, which no
// melody step equals. This is what a search of every key spends its time on.
std::size_t FindSteps(std::string_view melodySteps, std::string_view fileCode)
{
    const std::size_t nSteps = melodySteps.size();
    std::uint64_t nPattern = 0;
    for (const char s : melodySteps)
        nPattern = nPattern << 4 | static_cast<std::uint64_t>(s);
    const std::uint64_t nMask = nSteps == kMaxWordSteps ? ~std::uint64_t{0} : (std::uint64_t{1} << (4 * nSteps)) - 1;
    const auto* const p = reinterpret_cast<const unsigned char*>(fileCode.data());
    std::uint64_t nWord = 0;
    int prev = kPitchClassOfLetter[p[0]];
    for (std::size_t i = 1; i < fileCode.size(); ++i) {
        const int cur = kPitchClassOfLetter[p[i]];
        int step = cur - prev;
        step += step < 0 ? 12 : 0;
        step = (cur | prev) < 0 ? 15 : step;
        prev = cur;
        nWord = nWord << 4 | static_cast<std::uint64_t>(step);
        // i steps seen so far: the run of the last nSteps starts at i - nSteps.
        if ((nWord & nMask) == nPattern && i >= nSteps)
            return i - nSteps;
    }
    return std::string_view::npos;
}

// The trials one by one: the melody, then raised by one semitone at a time;
// the earliest occurrence of any of them.
std::size_t FindTrials(std::string_view melodyCode, std::string_view fileCode)
{
    std::size_t nFirst = std::string_view::npos;
    std::string strTrial(melodyCode);
    for (int nTrial = 0; nTrial < 12; ++nTrial) {
        nFirst = std::min(nFirst, fileCode.find(strTrial));
        strTrial = CNoteEntry::TransposeUp(strTrial);
    }
    return nFirst;
}

} // namespace

bool MatchMelody(std::string_view melodyCode, std::string_view fileCode, bool bEveryKey)
{
    return FindMelody(melodyCode, fileCode, bEveryKey) != std::string_view::npos;
}

std::size_t FindMelody(std::string_view melodyCode, std::string_view fileCode, bool bEveryKey)
{
    constexpr std::size_t npos = std::string_view::npos;
    if (melodyCode.empty() || fileCode.empty())
        return npos;
    if (!bEveryKey)
        return fileCode.find(melodyCode);
    for (std::size_t i = 0; i < melodyCode.size(); ++i)
        if (PitchAt(melodyCode, i) < 0)
            return FindTrials(melodyCode, fileCode); // not a pitch-letter code
    // Some transposition of the melody stands at a position exactly when the
    // steps between its letters are those of the file there: all twelve keys
    // are tried in one search.
    if (melodyCode.size() == 1) {
        for (std::size_t i = 0; i < fileCode.size(); ++i)
            if (PitchAt(fileCode, i) >= 0)
                return i;
        return npos;
    }
    if (fileCode.size() < melodyCode.size())
        return npos;
    const std::string melodySteps = Steps(melodyCode);
    if (melodySteps.size() <= kMaxWordSteps)
        return FindSteps(melodySteps, fileCode);
    const std::size_t nAt = Steps(fileCode).find(melodySteps);
    return nAt == std::string::npos ? npos : nAt;
}
