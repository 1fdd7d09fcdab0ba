// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A one-line progress display on standard error, drawn only when standard
// error is a terminal that can clear a line (not TERM=dumb) and at most a
// few times a second.

#include <chrono>
#include <cstddef>
#include <cstdio>

class CProgressLine {
public:
    explicit CProgressLine(std::FILE* pOut = stderr);
    ~CProgressLine() { Clear(); }

    // nDone of nTotal files handled (nTotal may still grow), nFound hits.
    void Update(std::size_t nDone, std::size_t nTotal, std::size_t nFound);
    // The same for a run that finds nothing (an import, a listing).
    void Update(std::size_t nDone, std::size_t nTotal);

    // Removes the line, for example before a message is printed.
    void Clear();

    bool IsShown() const { return m_bEnabled; }

private:
    void Draw(std::size_t nDone, std::size_t nTotal, const std::size_t* pFound);

    std::FILE* m_pOut;
    bool m_bEnabled;
    bool m_bDrawn = false;
    std::chrono::steady_clock::time_point m_lastDraw{};
};
