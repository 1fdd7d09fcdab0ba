// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "NearMatcher.h"

#include "MelodyMatcher.h"
#include "NoteEntry.h"

#include <edlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

// edlib takes lengths as int: longer codes are searched in overlapping parts.
constexpr std::size_t kMaxPart = std::size_t{1} << 30;

// The least edit distance between melody and any run of letters of code, or -1
// when it is more than nMax. edlib's infix mode leaves the letters before and
// after the run out of the count, and with a limit it gives up on a search as
// soon as the limit is passed.
int InfixDistance(std::string_view melody, std::string_view code, int nMax)
{
    const EdlibAlignConfig config = edlibNewAlignConfig(nMax, EDLIB_MODE_HW, EDLIB_TASK_DISTANCE, nullptr, 0);
    // A run within the limit has at most melody + nMax letters: parts that
    // overlap by that much hold every such run whole.
    const std::size_t nOverlap = melody.size() + static_cast<std::size_t>(nMax);
    const std::size_t nStep = nOverlap < kMaxPart ? kMaxPart - nOverlap : kMaxPart;
    int nBest = -1;
    for (std::size_t nStart = 0; nStart < code.size(); nStart += nStep) {
        const std::string_view part = code.substr(nStart, kMaxPart);
        EdlibAlignResult result = edlibAlign(melody.data(), static_cast<int>(melody.size()), part.data(),
                                             static_cast<int>(part.size()), config);
        const int nDistance = result.status == EDLIB_STATUS_OK ? result.editDistance : -1;
        edlibFreeAlignResult(result);
        if (nDistance >= 0 && (nBest < 0 || nDistance < nBest))
            nBest = nDistance;
        if (nStart + part.size() >= code.size())
            break;
    }
    return nBest;
}

// The shortest piece of the melody worth looking for before edlib runs: a
// shorter one stands almost everywhere in a file.
constexpr std::size_t kMinPieceNotes = 3;

// InfixDistance, with edlib run only where a run within nMax changes can
// stand. Cut into nMax + 1 pieces, the melody keeps one piece whole in any
// such run (each change touches at most one piece), so the run lies around an
// exact occurrence of a piece: from nMax letters before the place the
// melody's start would have to that as far after its end. Melodies too short
// for pieces of kMinPieceNotes are searched whole.
int FilteredInfixDistance(std::string_view melody, std::string_view code, int nMax)
{
    const std::size_t nPieces = static_cast<std::size_t>(nMax) + 1;
    if (melody.size() / nPieces < kMinPieceNotes)
        return InfixDistance(melody, code, nMax);
    const std::size_t nSlack = static_cast<std::size_t>(nMax);
    std::vector<std::pair<std::size_t, std::size_t>> windows; // [begin, end) in code
    for (std::size_t k = 0; k < nPieces; ++k) {
        const std::size_t nOffset = melody.size() * k / nPieces;
        const std::string_view piece = melody.substr(nOffset, melody.size() * (k + 1) / nPieces - nOffset);
        for (std::size_t nAt = code.find(piece); nAt != std::string_view::npos; nAt = code.find(piece, nAt + 1)) {
            const std::size_t nBegin = nAt >= nOffset + nSlack ? nAt - nOffset - nSlack : 0;
            windows.emplace_back(nBegin, std::min(code.size(), nAt + (melody.size() - nOffset) + nSlack));
        }
    }
    // Where pieces stand everywhere, one search of the whole code costs less
    // than many small ones.
    if (windows.size() * (melody.size() + 2 * nSlack) >= code.size())
        return InfixDistance(melody, code, nMax);
    std::sort(windows.begin(), windows.end());
    int nBest = -1;
    for (std::size_t i = 0; i < windows.size();) {
        // Overlapping windows are searched together.
        auto [nBegin, nEnd] = windows[i];
        for (++i; i < windows.size() && windows[i].first <= nEnd; ++i)
            nEnd = std::max(nEnd, windows[i].second);
        const int nWrong = InfixDistance(melody, code.substr(nBegin, nEnd - nBegin), nBest < 0 ? nMax : nBest - 1);
        if (nWrong >= 0)
            nBest = nWrong;
        if (nBest == 0)
            break;
    }
    return nBest;
}

// The longest melody the search of every key in one pass takes: a note per
// bit of a machine word.
constexpr std::size_t kMaxOnePassNotes = 64;

// The scan of EveryKeyDistance: the twelve keys side by side, each step
// the same on every key, so that the compiler can do several keys at once
// with vector instructions (built for AVX2 too where the processor has it).
#if defined(__x86_64__) && (defined(__clang__) || defined(__GNUC__))
__attribute__((target_clones("avx2", "default")))
#endif
int EveryKeyScan(const std::array<std::array<std::uint64_t, 12>, 13>& eq, const std::array<std::uint8_t, 256>& kRow,
                 std::string_view code, int nLast)
{
    using Word = std::uint64_t;
    constexpr int kKeys = 12;
    alignas(32) Word pv[kKeys];
    alignas(32) Word mv[kKeys];
    alignas(32) std::int64_t score[kKeys];
    alignas(32) std::int64_t best[kKeys];
    for (int t = 0; t < kKeys; ++t) {
        pv[t] = ~Word{0}; // before any letter: i + 1 changes for the first i + 1 notes
        mv[t] = 0;
        score[t] = best[t] = nLast + 1;
    }
    for (const char c : code) {
        const Word* eqc = eq[kRow[static_cast<unsigned char>(c)]].data();
        for (int t = 0; t < kKeys; ++t) {
            const Word e = eqc[t];
            const Word xv = e | mv[t];
            const Word xh = (((e & pv[t]) + pv[t]) ^ pv[t]) | e;
            Word ph = mv[t] | ~(xh | pv[t]);
            Word mh = pv[t] & xh;
            score[t] += static_cast<std::int64_t>((ph >> nLast) & 1) - static_cast<std::int64_t>((mh >> nLast) & 1);
            best[t] = best[t] < score[t] ? best[t] : score[t];
            // A run may start at any letter: no bit shifts in at the bottom.
            ph <<= 1;
            mh <<= 1;
            pv[t] = mh | ~(xv | ph);
            mv[t] = ph & xv;
        }
    }
    std::int64_t nBest = nLast + 1;
    for (int t = 0; t < kKeys; ++t)
        nBest = std::min(nBest, best[t]);
    return static_cast<int>(nBest);
}

// The least edit distance between any run of letters of code and the melody
// in any of the twelve keys (at most the melody's length). One pass over the
// code for all keys: Myers' bit-vector algorithm with the twelve transpositions
// of the melody side by side. For each key, bit i of its vertical vectors
// (pv, mv) tells whether the least changes for the melody's first i + 1 notes,
// over the runs that end at the current letter, are one more (pv) or one fewer
// (mv) than for its first i notes; score follows the count for the whole
// melody. A character of the melody that is no code letter matches nothing.
// melody holds 1 to kMaxOnePassNotes characters.
int EveryKeyDistance(std::string_view melody, std::string_view code)
{
    using Word = std::uint64_t;
    constexpr int kKeys = 12;
    constexpr std::size_t kOther = 12; // the row of characters that are no code letter
    static const std::array<std::uint8_t, 256> kRow = [] {
        std::array<std::uint8_t, 256> rows{};
        for (std::size_t c = 0; c < rows.size(); ++c) {
            const int nPitch = CNoteEntry::PitchOfLetter(static_cast<char>(c));
            rows[c] = static_cast<std::uint8_t>(nPitch < 0 ? kOther : static_cast<std::size_t>(nPitch));
        }
        return rows;
    }();

    // eq[p][t]: the notes of the melody raised by t semitones that have pitch
    // class p.
    std::array<std::array<Word, kKeys>, kOther + 1> eq{};
    for (std::size_t i = 0; i < melody.size(); ++i) {
        const int nPitch = CNoteEntry::PitchOfLetter(melody[i]);
        for (int t = 0; nPitch >= 0 && t < kKeys; ++t)
            eq[static_cast<std::size_t>((nPitch + t) % kKeys)][t] |= Word{1} << i;
    }

    const int nLast = static_cast<int>(melody.size()) - 1;
    return EveryKeyScan(eq, kRow, code, nLast);
}

} // namespace

int MaxWrongNotes(std::size_t nNotes)
{
    if (nNotes == 0)
        return 0;
    return static_cast<int>(std::min<std::size_t>((nNotes - 1) / 2, kMaxWrongNotes));
}

std::string TooManyWrongNotesText(std::size_t nNotes)
{
    return "Too many wrong notes for a melody of " + std::to_string(nNotes) + " notes";
}

int NearMatchWrongNotes(std::string_view melodyCode, std::string_view fileCode, bool bEveryKey, int nMaxWrong)
{
    if (melodyCode.empty() || fileCode.empty() || nMaxWrong < 0)
        return -1;
    // Fewer letters than the melody less its wrong notes cannot hold it.
    if (fileCode.size() + static_cast<std::size_t>(nMaxWrong) < melodyCode.size())
        return -1;
    if (!bEveryKey)
        return FilteredInfixDistance(melodyCode, fileCode, nMaxWrong);
    // edlib searches one key at a time; twelve such searches cost several
    // times what reading the files does, one pass for all keys a fraction.
    if (melodyCode.size() <= kMaxOnePassNotes) {
        const int nWrong = EveryKeyDistance(melodyCode, fileCode);
        return nWrong <= nMaxWrong ? nWrong : -1;
    }
    // A longer melody: one search per key; each key after a hit need only
    // beat the best so far.
    int nBest = -1;
    std::string strTrial(melodyCode);
    for (int nKey = 0; nKey < 12 && nMaxWrong >= 0; ++nKey) {
        const int nWrong = InfixDistance(strTrial, fileCode, nMaxWrong);
        if (nWrong >= 0) {
            nBest = nWrong;
            nMaxWrong = nWrong - 1;
        }
        strTrial = CNoteEntry::TransposeUp(strTrial);
    }
    return nBest;
}

int MatchWrongNotes(std::string_view melodyCode, std::string_view fileCode, bool bEveryKey, int nAllowed)
{
    if (nAllowed <= 0)
        return MatchMelody(melodyCode, fileCode, bEveryKey) ? 0 : -1;
    return NearMatchWrongNotes(melodyCode, fileCode, bEveryKey, nAllowed);
}
