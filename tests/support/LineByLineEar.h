// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a search by ear makes of a file code, by its definition: each line
// (kLineBreakLetter between them) scored on its own by the near matcher, in
// every key for a sung melody, on its steps for a contour; the nearest line
// counts, the query's length when none is nearer. The scan of the search is
// checked against it.

#include <algorithm>
#include <string>
#include <string_view>

#include "MelodyPosition.h"
#include "NearMatcher.h"
#include "PitchLetters.h"

namespace miditest {

inline int LineByLineEarDistance(std::string_view query, bool bContour, std::string_view letters)
{
    int nBest = static_cast<int>(query.size());
    for (std::size_t nAt = 0; nAt <= letters.size();) {
        const std::size_t nEnd = std::min(letters.find(kLineBreakLetter, nAt), letters.size());
        const std::string line(letters.substr(nAt, nEnd - nAt));
        const int nDistance = bContour ? NearMatchWrongNotes(query, ContourOfCode(line), false, nBest - 1)
                                       : NearMatchWrongNotes(query, line, true, nBest - 1);
        if (nDistance >= 0)
            nBest = nDistance;
        nAt = nEnd + 1;
    }
    return nBest;
}

} // namespace miditest
