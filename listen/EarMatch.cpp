// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "EarMatch.h"

#include "EarScan.h"

// Scores how far a file's code is from a melody or contour by building a scanner for each call, so
// calls share no state; typed contours go through ParseContour first.
int SungMelodyDistance(std::string_view melodyCode, std::string_view fileCode)
{
    return CEarScanner(melodyCode, false).DistanceOfLetters(fileCode);
}

int MaxEarDistance(std::size_t nLength)
{
    // Rounds down to stay under half: 7 notes allow 3, 8 also 3, 1 or 2 none. Zero is handled
    // apart because the unsigned subtraction would wrap.
    return nLength == 0 ? 0 : static_cast<int>((nLength - 1) / 2);
}

std::string ParseContour(std::string_view text)
{
    std::string contour;
    bool bStar = false;
    for (const char c : text) {
        if (c == ' ' || c == '\t')
            continue;
        // bStar is needed because contour stays empty after a star: a second one, as in "**U",
        // falls through and throws.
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
    if (contour.empty())
        throw std::invalid_argument("a contour needs at least one step: U (up), D (down) or R (repeat)");
    return contour;
}

int ContourDistance(std::string_view contour, std::string_view fileCode)
{
    return CEarScanner(contour, true).DistanceOfLetters(fileCode);
}
