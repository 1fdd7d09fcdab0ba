// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "EarMatch.h"

#include <algorithm>

#include "NearMatcher.h"
#include "PitchLetters.h"

namespace {

// The least of distance(line, nMost) over the lines of fileCode, where
// distance gives -1 for more than nMost; nLength when no line is nearer.
template <class Distance>
int LeastOverLines(std::string_view fileCode, int nLength, Distance&& distance)
{
    int nBest = nLength;
    // The <= also visits the empty line of an empty code or after a final separator. Stopping at 0
    // keeps the limit passed on from falling to -1.
    for (std::size_t nAt = 0; nAt <= fileCode.size() && nBest > 0;) {
        const std::size_t nEnd = std::min(fileCode.find(kLineBreakLetter, nAt), fileCode.size());
        // Only a line nearer than the best so far counts.
        const int nDistance = distance(fileCode.substr(nAt, nEnd - nAt), nBest - 1);
        if (nDistance >= 0)
            nBest = nDistance;
        // Steps over the separator; after the last line this is size + 1, which ends the loop.
        nAt = nEnd + 1;
    }
    return nBest;
}

} // namespace

int SungMelodyDistance(std::string_view melodyCode, std::string_view fileCode)
{
    const int nLength = static_cast<int>(melodyCode.size());
    return LeastOverLines(fileCode, nLength, [&](std::string_view line, int nMost) {
        return NearMatchWrongNotes(melodyCode, line, true, nMost);
    });
}

int MaxEarDistance(std::size_t nLength)
{
    // 7 and 8 notes both allow 3 wrong. Without the check for 0 the unsigned subtraction would
    // wrap.
    return nLength == 0 ? 0 : static_cast<int>((nLength - 1) / 2);
}

std::string ParseContour(std::string_view text)
{
    std::string contour;
    bool bStar = false;
    for (const char c : text) {
        if (c == ' ' || c == '\t')
            continue;
        // Taken once and only before the first step; any other '*' falls through to the throw.
        if (c == '*' && contour.empty() && !bStar) {
            bStar = true;
            continue;
        }
        const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        if (upper != 'U' && upper != 'D' && upper != 'R')
            throw std::invalid_argument("a contour holds only U (up), D (down) and R (repeat), after an optional *; \"" +
                                        std::string(1, c) + "\" is none of them");
        contour += upper;
    }
    // Reached by empty text, blanks alone or a lone '*'.
    if (contour.empty())
        throw std::invalid_argument("a contour needs at least one step: U (up), D (down) or R (repeat)");
    return contour;
}

int ContourDistance(std::string_view contour, std::string_view fileCode)
{
    const int nLength = static_cast<int>(contour.size());
    // Each line is turned into its own contour, so no step joins two lines. Steps do not depend on
    // the key, hence false where the melody search has true.
    return LeastOverLines(fileCode, nLength, [&](std::string_view line, int nMost) {
        return NearMatchWrongNotes(contour, ContourOfCode(line), false, nMost);
    });
}
