// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgressLine.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// A terminal that knows the escape that clears a line: not TERM=dumb (an
// editor's shell buffer, a serial console), nor one without TERM at all.
bool CanDrawOn(std::FILE* pOut)
{
    if (::isatty(::fileno(pOut)) != 1)
        return false;
    const char* szTerm = std::getenv("TERM");
    return szTerm && *szTerm && std::string_view(szTerm) != "dumb";
}

} // namespace

CProgressLine::CProgressLine(std::FILE* pOut) : m_pOut(pOut), m_bEnabled(CanDrawOn(pOut)) {}

void CProgressLine::Update(std::size_t nDone, std::size_t nTotal, std::size_t nFound)
{
    Draw(nDone, nTotal, &nFound);
}

void CProgressLine::Update(std::size_t nDone, std::size_t nTotal)
{
    Draw(nDone, nTotal, nullptr);
}

void CProgressLine::Draw(std::size_t nDone, std::size_t nTotal, const std::size_t* pFound)
{
    if (!m_bEnabled)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (m_bDrawn && now - m_lastDraw < std::chrono::milliseconds(100))
        return;
    m_lastDraw = now;
    constexpr int kWidth = 30;
    const int nFilled = nTotal ? static_cast<int>(kWidth * static_cast<double>(nDone) / static_cast<double>(nTotal)) : 0;
    std::string bar(static_cast<std::size_t>(nFilled), '#');
    bar.resize(kWidth, '.');
    std::fprintf(m_pOut, "\r\033[K[%s] %zu/%zu files", bar.c_str(), nDone, nTotal);
    if (pFound)
        std::fprintf(m_pOut, ", %zu found", *pFound);
    std::fflush(m_pOut);
    m_bDrawn = true;
}

void CProgressLine::Clear()
{
    if (m_bDrawn) {
        std::fputs("\r\033[K", m_pOut);
        std::fflush(m_pOut);
        m_bDrawn = false;
    }
}
