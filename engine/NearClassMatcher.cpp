// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "NearClassMatcher.h"

#include "NearMatcher.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

using Word = std::uint64_t;

// The longest melody counted on classes: a note per bit of a machine word.
constexpr std::size_t kMaxWordNotes = 64;
// The longest melody whose twelve keys share the sixteen-bit lanes of two
// vector registers.
constexpr std::size_t kMaxLaneNotes = 16;
// The shortest piece worth looking for: shorter ones stand almost everywhere.
// With every key a piece is only its steps, one fewer than its notes.
constexpr std::size_t kMinPieceNotes = 2;

inline int KeyOf(unsigned char codeClass, unsigned char melodyClass)
{
    return ((static_cast<int>(codeClass) - static_cast<int>(melodyClass)) % 12 + 12) % 12;
}

#if defined(__SSE2__)
// Whether some run of classes is within nMax changes of the melody in any
// key: Myers' algorithm as in OneKeyWithin, the twelve keys in the lanes of
// two registers (lanes 12 to 15 match nothing and keep the melody's length).
// Looks at the least so far every 32 classes.
bool EveryKeyLanesWithin(const std::array<std::array<std::uint16_t, 16>, 16>& lanes, std::size_t nNotes,
                         int nMax, std::string_view classes)
{
    const int nLast = static_cast<int>(nNotes) - 1;
    const __m128i ones = _mm_set1_epi16(-1);
    const __m128i one = _mm_set1_epi16(1);
    const __m128i limit = _mm_set1_epi16(static_cast<short>(nMax + 1));
    __m128i pv[2] = {ones, ones};
    __m128i mv[2] = {_mm_setzero_si128(), _mm_setzero_si128()};
    __m128i score[2] = {_mm_set1_epi16(static_cast<short>(nNotes)), _mm_set1_epi16(static_cast<short>(nNotes))};
    __m128i best = score[0];
    for (std::size_t nFrom = 0; nFrom < classes.size(); nFrom += 32) {
        for (const char ch : classes.substr(nFrom, 32)) {
            const auto& row = lanes[static_cast<unsigned char>(ch) & 15u];
            for (int r = 0; r < 2; ++r) {
                const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row.data() + 8 * r));
                const __m128i xv = _mm_or_si128(e, mv[r]);
                const __m128i xh =
                    _mm_or_si128(_mm_xor_si128(_mm_add_epi16(_mm_and_si128(e, pv[r]), pv[r]), pv[r]), e);
                __m128i ph = _mm_or_si128(mv[r], _mm_andnot_si128(_mm_or_si128(xh, pv[r]), ones));
                __m128i mh = _mm_and_si128(pv[r], xh);
                score[r] = _mm_add_epi16(score[r], _mm_sub_epi16(_mm_and_si128(_mm_srli_epi16(ph, nLast), one),
                                                                 _mm_and_si128(_mm_srli_epi16(mh, nLast), one)));
                ph = _mm_slli_epi16(ph, 1);
                mh = _mm_slli_epi16(mh, 1);
                pv[r] = _mm_or_si128(mh, _mm_andnot_si128(_mm_or_si128(xv, ph), ones));
                mv[r] = _mm_and_si128(ph, xv);
            }
            best = _mm_min_epi16(best, _mm_min_epi16(score[0], score[1]));
        }
        if (_mm_movemask_epi8(_mm_cmplt_epi16(best, limit)))
            return true;
    }
    return false;
}
#endif

#if defined(__x86_64__)
// The same with the twelve keys in the lanes of one 256-bit register.
__attribute__((target("avx2"))) bool EveryKeyWideLanesWithin(
    const std::array<std::array<std::uint16_t, 16>, 16>& lanes, std::size_t nNotes, int nMax, std::string_view classes)
{
    const int nLast = static_cast<int>(nNotes) - 1;
    const __m256i ones = _mm256_set1_epi16(-1);
    const __m256i one = _mm256_set1_epi16(1);
    const __m256i limit = _mm256_set1_epi16(static_cast<short>(nMax + 1));
    const __m128i shift = _mm_cvtsi32_si128(nLast);
    __m256i pv = ones;
    __m256i mv = _mm256_setzero_si256();
    __m256i score = _mm256_set1_epi16(static_cast<short>(nNotes));
    __m256i best = score;
    for (std::size_t nFrom = 0; nFrom < classes.size(); nFrom += 32) {
        for (const char ch : classes.substr(nFrom, 32)) {
            const __m256i e = _mm256_loadu_si256(
                reinterpret_cast<const __m256i*>(lanes[static_cast<unsigned char>(ch) & 15u].data()));
            const __m256i xv = _mm256_or_si256(e, mv);
            const __m256i xh = _mm256_or_si256(_mm256_xor_si256(_mm256_add_epi16(_mm256_and_si256(e, pv), pv), pv), e);
            __m256i ph = _mm256_or_si256(mv, _mm256_andnot_si256(_mm256_or_si256(xh, pv), ones));
            __m256i mh = _mm256_and_si256(pv, xh);
            score = _mm256_add_epi16(score, _mm256_sub_epi16(_mm256_and_si256(_mm256_srl_epi16(ph, shift), one),
                                                             _mm256_and_si256(_mm256_srl_epi16(mh, shift), one)));
            ph = _mm256_slli_epi16(ph, 1);
            mh = _mm256_slli_epi16(mh, 1);
            pv = _mm256_or_si256(mh, _mm256_andnot_si256(_mm256_or_si256(xv, ph), ones));
            mv = _mm256_and_si256(ph, xv);
            best = _mm256_min_epi16(best, score);
        }
        if (_mm256_movemask_epi8(_mm256_cmpgt_epi16(limit, best)))
            return true;
    }
    return false;
}
#endif

} // namespace

CNearClassMatcher::CNearClassMatcher(std::string_view melodyCode, bool bEveryKey, int nAllowed)
    : m_strMelodyCode(melodyCode), m_bEveryKey(bEveryKey), m_nAllowed(nAllowed), m_exact(melodyCode, bEveryKey)
{
    for (const char letter : melodyCode) {
        const int nClass = CPitchClassMatcher::ClassOf(letter);
        if (nClass < 0)
            return;
        m_classes += static_cast<char>(nClass);
    }
    const std::size_t m = m_classes.size();
    m_bClasses = m > 0;
    if (!m_bClasses || m > kMaxWordNotes)
        return;
    for (std::size_t t = 0; t < 12; ++t) {
        for (std::size_t i = 0; i < m; ++i)
            m_eq[t][(static_cast<std::size_t>(m_classes[i]) + t) % 12] |= Word{1} << i;
        for (std::size_t p = 12; p < 16; ++p)
            m_eq[t][p] = m_eq[t][p - 12];
        for (std::size_t p = 0; p < 16 && m <= kMaxLaneNotes; ++p)
            m_lanes[p][t] = static_cast<std::uint16_t>(m_eq[t][p]);
    }
    for (int d = 1; d <= nAllowed; ++d) {
        std::vector<CPiece>& pieces = m_pieces.emplace_back();
        const std::size_t nPieces = static_cast<std::size_t>(d) + 1;
        for (std::size_t k = 0; k < nPieces && m / nPieces >= kMinPieceNotes + (bEveryKey ? 1 : 0); ++k) {
            const std::size_t nOffset = m * k / nPieces;
            const std::string_view piece = melodyCode.substr(nOffset, m * (k + 1) / nPieces - nOffset);
            pieces.push_back(
                CPiece{nOffset, m_classes.substr(nOffset, piece.size()), CPitchClassMatcher(piece, bEveryKey)});
        }
    }
}

int CNearClassMatcher::Match(std::string_view classes) const
{
    if (!m_bClasses)
        return MatchLetters(classes);
    if (m_nAllowed <= 0)
        return m_exact.Find(classes) == std::string_view::npos ? -1 : 0;
    const std::size_t m = m_classes.size();
    if (classes.empty() || classes.size() + static_cast<std::size_t>(m_nAllowed) < m)
        return -1;
    if (m > kMaxWordNotes)
        return MatchLetters(classes);
    if (m_exact.Find(classes) != std::string_view::npos)
        return 0;
    for (int d = 1; d <= m_nAllowed; ++d) {
        const std::vector<CPiece>& pieces = m_pieces[static_cast<std::size_t>(d - 1)];
        if (pieces.empty() ? WithinAnywhere(d, classes) : WithinAroundPieces(pieces, d, classes))
            return d;
    }
    return -1;
}

int CNearClassMatcher::MatchLetters(std::string_view classes) const
{
    thread_local std::string letters;
    CPitchClassMatcher::ToLetters(classes, letters);
    return MatchWrongNotes(m_strMelodyCode, letters, m_bEveryKey, m_nAllowed);
}

// Whether some run of classes is within nMax changes of the melody (in some
// key, with every key).
bool CNearClassMatcher::WithinAnywhere(int nMax, std::string_view classes) const
{
    if (!m_bEveryKey)
        return OneKeyWithin(0, nMax, classes);
#if defined(__x86_64__)
    static const bool bWide = __builtin_cpu_supports("avx2");
    if (bWide && m_classes.size() <= kMaxLaneNotes)
        return EveryKeyWideLanesWithin(m_lanes, m_classes.size(), nMax, classes);
#endif
#if defined(__SSE2__)
    if (m_classes.size() <= kMaxLaneNotes)
        return EveryKeyLanesWithin(m_lanes, m_classes.size(), nMax, classes);
#endif
    for (int nKey = 0; nKey < 12; ++nKey)
        if (OneKeyWithin(nKey, nMax, classes))
            return true;
    return false;
}

// Whether some run of classes is within nMax changes of the melody raised by
// nKey semitones. Myers' bit-vector algorithm: bit i of pv (mv) tells whether
// the least changes for the melody's first i + 1 notes, over the runs that end
// at the current class, are one more (one fewer) than for its first i notes;
// score follows the count for the whole melody.
bool CNearClassMatcher::OneKeyWithin(int nKey, int nMax, std::string_view classes) const
{
    const std::array<Word, 16>& eq = m_eq[static_cast<std::size_t>(nKey)];
    const int nLast = static_cast<int>(m_classes.size()) - 1;
    Word pv = ~Word{0};
    Word mv = 0;
    int nScore = nLast + 1;
    for (const char ch : classes) {
        const Word e = eq[static_cast<unsigned char>(ch) & 15u];
        const Word xv = e | mv;
        const Word xh = (((e & pv) + pv) ^ pv) | e;
        Word ph = mv | ~(xh | pv);
        Word mh = pv & xh;
        nScore += static_cast<int>((ph >> nLast) & 1) - static_cast<int>((mh >> nLast) & 1);
        if (nScore <= nMax)
            return true;
        // A run may start at any class: no bit shifts in at the bottom.
        ph <<= 1;
        mh <<= 1;
        pv = mh | ~(xv | ph);
        mv = ph & xv;
    }
    return false;
}

// Whether some run of classes within nMax changes stands around an exact
// occurrence of one of the nMax + 1 pieces: from nMax classes before the
// place the melody's start would have to as far after its end; with every
// key, in the key of that occurrence. Where the pieces stand so often that
// their stretches cover much of the code, the whole code is counted instead.
bool CNearClassMatcher::WithinAroundPieces(const std::vector<CPiece>& pieces, int nMax,
                                           std::string_view classes) const
{
    const std::size_t n = classes.size();
    const std::size_t m = m_classes.size();
    const std::size_t nSlack = static_cast<std::size_t>(nMax);
    std::size_t nBudget = n / 2;
    for (const CPiece& piece : pieces) {
        bool bWithin = false;
        bool bOverBudget = false;
        piece.matcher.FindEach(classes, [&](std::size_t nAt) {
            const int nKey = m_bEveryKey ? KeyOf(static_cast<unsigned char>(classes[nAt]),
                                                 static_cast<unsigned char>(piece.classes[0]))
                                         : 0;
            const std::size_t nBegin = nAt >= piece.nOffset + nSlack ? nAt - piece.nOffset - nSlack : 0;
            const std::size_t nEnd = std::min(n, nAt + (m - piece.nOffset) + nSlack);
            if (nEnd - nBegin > nBudget)
                return bOverBudget = true;
            nBudget -= nEnd - nBegin;
            return bWithin = OneKeyWithin(nKey, nMax, classes.substr(nBegin, nEnd - nBegin));
        });
        if (bOverBudget)
            return WithinAnywhere(nMax, classes);
        if (bWithin)
            return true;
    }
    return false;
}
