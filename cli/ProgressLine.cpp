#include "ProgressLine.h"

#include <unistd.h>

#include <string>

CProgressLine::CProgressLine(std::FILE* pOut) : m_pOut(pOut), m_bEnabled(::isatty(::fileno(pOut)) == 1) {}

void CProgressLine::Update(std::size_t nDone, std::size_t nTotal, std::size_t nFound)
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
    std::fprintf(m_pOut, "\r\033[K[%s] %zu/%zu files, %zu found", bar.c_str(), nDone, nTotal, nFound);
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
