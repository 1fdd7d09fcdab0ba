// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "PackedCodes.h"

#include "PitchLetters.h"
#include "VectorClones.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#include <tmmintrin.h>
#endif

namespace {

// The two letters of each packed byte, low nibble first; nibbles above 11
// never occur in a packing that PackCodes made.
constexpr std::array<std::array<char, 2>, 256> MakePairTable()
{
    std::array<std::array<char, 2>, 256> table{};
    for (int b = 0; b < 256; ++b) {
        table[static_cast<std::size_t>(b)][0] = kPitchLetters[(b & 0xF) % 12];
        table[static_cast<std::size_t>(b)][1] = kPitchLetters[(b >> 4) % 12];
    }
    return table;
}
constexpr std::array<std::array<char, 2>, 256> kPairOf = MakePairTable();

// For each mask byte of eight notes (a bit set for a note left out): the
// places of the notes kept, first to last, and their number.
struct CKeptNotes {
    std::array<std::uint8_t, 8> index{};
    std::uint8_t nCount = 0;
};

constexpr std::array<CKeptNotes, 256> MakeKeptTable()
{
    std::array<CKeptNotes, 256> table{};
    for (unsigned m = 0; m < 256; ++m) {
        CKeptNotes& kept = table[m];
        for (std::uint8_t k = 0; k < 8; ++k)
            if (!((m >> k) & 1u))
                kept.index[kept.nCount++] = k;
    }
    return table;
}
constexpr std::array<CKeptNotes, 256> kKeptOf = MakeKeptTable();

} // namespace

namespace {

// The one flag a note of the notes that kept leaves out of all, found by
// matching: a note is kept when it is the next one that kept holds. Any way of
// matching gives back the same code, so the first one will do. False when
// kept is not all less some notes.
bool MatchHarmony(const std::string& all, const std::string& kept, std::vector<std::uint8_t>& harmony)
{
    harmony.assign(all.size(), 1);
    std::size_t nKept = 0;
    for (std::size_t i = 0; i < all.size() && nKept < kept.size(); ++i) {
        if (kept[nKept] == all[i]) {
            harmony[i] = 0;
            ++nKept;
        }
    }
    return nKept == kept.size();
}

} // namespace

std::size_t PackClasses(const std::uint8_t* pClasses, const std::uint8_t* pHarmony, std::size_t n,
                        std::string& packed)
{
    packed.assign(PackedSize(n), '\0');
    auto* const pOut = reinterpret_cast<std::uint8_t*>(packed.data());
    std::uint8_t* const pMask = pOut + (n + 1) / 2;
    std::size_t i = 0;
#if defined(__SSE2__)
    // Sixteen classes at a time: each pair, low first, into one byte.
    const __m128i lowByte = _mm_set1_epi16(0x00FF);
    const __m128i highNibble = _mm_set1_epi16(0x00F0);
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pClasses + i));
        const __m128i pairs = _mm_or_si128(_mm_and_si128(v, lowByte), _mm_and_si128(_mm_srli_epi16(v, 4), highNibble));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(pOut + i / 2), _mm_packus_epi16(pairs, pairs));
    }
#endif
    for (; i + 1 < n; i += 2)
        pOut[i / 2] = static_cast<std::uint8_t>((pClasses[i] & 0x0Fu) | (pClasses[i + 1] & 0x0Fu) << 4);
    if (i < n)
        pOut[i / 2] = static_cast<std::uint8_t>(pClasses[i] & 0x0Fu);

    std::size_t nLeftOut = 0;
    i = 0;
#if defined(__SSE2__)
    // Sixteen flags at a time: their lowest bits, moved to the top of each
    // byte, make the two mask bytes.
    for (; i + 16 <= n; i += 16) {
        const __m128i flags = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pHarmony + i));
        const unsigned nBits = static_cast<unsigned>(_mm_movemask_epi8(_mm_slli_epi16(flags, 7)));
        pMask[i / 8] = static_cast<std::uint8_t>(nBits);
        pMask[i / 8 + 1] = static_cast<std::uint8_t>(nBits >> 8);
        nLeftOut += static_cast<std::size_t>(16u - kKeptOf[nBits & 0xFFu].nCount - kKeptOf[nBits >> 8].nCount);
    }
#endif
    for (; i < n; i += 8) {
        unsigned nByte = 0;
        for (std::size_t k = 0; k < 8 && i + k < n; ++k)
            nByte |= (pHarmony[i + k] & 1u) << k;
        nLeftOut += 8u - kKeptOf[nByte].nCount;
        pMask[i / 8] = static_cast<std::uint8_t>(nByte);
    }
    return nLeftOut;
}

bool PackCodes(const CFileCodes& codes, std::string& packed)
{
    const std::string& all = codes.strAll;
    const std::size_t n = all.size();
    std::vector<std::uint8_t> matched;
    const std::vector<std::uint8_t>* pHarmony = &codes.harmony;
    if (codes.harmony.size() != n) {
        if (!MatchHarmony(all, codes.strWithoutHarmony, matched))
            return false;
        pHarmony = &matched;
    }
    std::vector<std::uint8_t> classes(n);
    unsigned nInvalid = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // 0xFF for a byte that is no pitch letter.
        const unsigned c = static_cast<std::uint8_t>(kPitchClassOfLetter[static_cast<unsigned char>(all[i])]);
        nInvalid |= c;
        classes[i] = static_cast<std::uint8_t>(c);
    }
    // A class above 11 is no pitch letter (0xFF in the table).
    if (nInvalid & 0xF0u)
        return false;
    std::string out;
    if (n - PackClasses(classes.data(), pHarmony->data(), n, out) != codes.strWithoutHarmony.size())
        return false;
    packed = std::move(out);
    return true;
}

bool PackLetterClasses(std::string_view code, std::string& packed)
{
    const std::size_t n = code.size();
    packed.resize(PackedClassesSize(n));
    const auto* const pIn = reinterpret_cast<const unsigned char*>(code.data());
    auto* const pOut = reinterpret_cast<unsigned char*>(packed.data());
    // A letter that is no pitch letter gives -1, all bits set: or-ing every
    // class together finds it once.
    unsigned nAll = 0;
    std::size_t i = 0;
    for (; i + 1 < n; i += 2) {
        const auto a = static_cast<unsigned char>(kPitchClassOfLetter[pIn[i]]);
        const auto b = static_cast<unsigned char>(kPitchClassOfLetter[pIn[i + 1]]);
        nAll |= a | b;
        pOut[i / 2] = static_cast<unsigned char>(a | b << 4);
    }
    if (i < n) {
        const auto a = static_cast<unsigned char>(kPitchClassOfLetter[pIn[i]]);
        nAll |= a;
        pOut[i / 2] = a;
    }
    return (nAll & 0xF0u) == 0;
}

void UnpackCode(std::string_view packed, std::size_t nNotes, bool bWithoutHarmony, std::string& code)
{
    const auto* p = reinterpret_cast<const unsigned char*>(packed.data());
    if (!bWithoutHarmony) {
        code.resize(nNotes + 1); // room for the second letter of the last byte
        char* pOut = code.data();
        for (std::size_t i = 0; i < (nNotes + 1) / 2; ++i, pOut += 2) {
            const std::array<char, 2>& pair = kPairOf[p[i]];
            pOut[0] = pair[0];
            pOut[1] = pair[1];
        }
        code.resize(nNotes);
        return;
    }
    // Eight notes at a time: their letters, then those the mask byte keeps,
    // moved together by a table made for every mask byte.
    const unsigned char* pMask = p + (nNotes + 1) / 2;
    code.resize(nNotes + 8); // room for the eight letters of the last group
    char* const pFirst = code.data();
    char* pOut = pFirst;
    std::size_t i = 0;
    for (; i + 8 <= nNotes; i += 8) {
        char letters[8];
        for (std::size_t k = 0; k < 4; ++k) {
            const std::array<char, 2>& pair = kPairOf[p[i / 2 + k]];
            letters[2 * k] = pair[0];
            letters[2 * k + 1] = pair[1];
        }
        const CKeptNotes& kept = kKeptOf[pMask[i / 8]];
        for (std::size_t k = 0; k < 8; ++k)
            pOut[k] = letters[kept.index[k]];
        pOut += kept.nCount;
    }
    for (; i < nNotes; ++i) {
        *pOut = kPairOf[p[i / 2]][i % 2];
        pOut += ((pMask[i / 8] >> (i % 8)) & 1u) ^ 1u;
    }
    code.resize(static_cast<std::size_t>(pOut - pFirst));
}

namespace {

// The nibbles of the nBytes bytes at p, low first, into pOut (two a byte),
// sixteen bytes at a time; gives the largest of them.
unsigned UnpackNibbles(const unsigned char* p, std::size_t nBytes, unsigned char* pOut)
{
    std::size_t i = 0;
    unsigned nMost = 0;
#if defined(__SSE2__)
    const __m128i low = _mm_set1_epi8(0x0F);
    __m128i most = _mm_setzero_si128();
    for (; i + 16 <= nBytes; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i lo = _mm_and_si128(v, low);
        const __m128i hi = _mm_and_si128(_mm_srli_epi16(v, 4), low);
        most = _mm_max_epu8(most, _mm_max_epu8(lo, hi));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pOut + 2 * i), _mm_unpacklo_epi8(lo, hi));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pOut + 2 * i + 16), _mm_unpackhi_epi8(lo, hi));
    }
    // The largest of the sixteen byte lanes.
    most = _mm_max_epu8(most, _mm_srli_si128(most, 8));
    most = _mm_max_epu8(most, _mm_srli_si128(most, 4));
    most = _mm_max_epu8(most, _mm_srli_si128(most, 2));
    most = _mm_max_epu8(most, _mm_srli_si128(most, 1));
    nMost = static_cast<unsigned>(_mm_cvtsi128_si32(most)) & 0xFFu;
#endif
    for (; i < nBytes; ++i) {
        pOut[2 * i] = p[i] & 0x0Fu;
        pOut[2 * i + 1] = static_cast<unsigned char>(p[i] >> 4);
        nMost = std::max({nMost, pOut[2 * i] + 0u, pOut[2 * i + 1] + 0u});
    }
    return nMost;
}

// Four packed bytes as the eight classes they hold, one a byte, low nibble
// first.
inline std::uint64_t SpreadNibbles(const unsigned char* p)
{
    std::uint32_t nFour = 0;
    std::memcpy(&nFour, p, 4);
    std::uint64_t x = nFour;
    x = (x | x << 16) & 0x0000FFFF0000FFFFull;
    x = (x | x << 8) & 0x00FF00FF00FF00FFull;
    x = (x | x << 4) & 0x0F0F0F0F0F0F0F0Full;
    return x;
}

#if defined(__x86_64__) || defined(__i386__)
// For each mask byte: the places of the notes it keeps, first to last, as a
// byte shuffle (the places past them are of no meaning).
constexpr std::array<std::array<std::uint8_t, 16>, 256> MakeShuffleTable()
{
    std::array<std::array<std::uint8_t, 16>, 256> table{};
    for (unsigned m = 0; m < 256; ++m)
        for (std::uint8_t k = 0; k < kKeptOf[m].nCount; ++k)
            table[m][k] = kKeptOf[m].index[k];
    return table;
}
alignas(16) constexpr std::array<std::array<std::uint8_t, 16>, 256> kShuffleOf = MakeShuffleTable();

// The notes the mask keeps of every whole sixteen, by byte shuffles: each
// sixteen's classes spread from its eight packed bytes, each half's kept
// notes moved to its front and written whole. Writes at pTo (moved on past
// the kept notes, with up to eight bytes of no meaning beyond) and returns the
// number of notes done; with kCheck, or (bNoClass) whether a class of them,
// left out or not, is 12 to 15.
template <bool kCheck>
__attribute__((target("ssse3"))) std::size_t KeepNotesShuffled(const unsigned char* p,
                                                               const unsigned char* pMask, std::size_t nNotes,
                                                               unsigned char*& pTo, bool& bNoClass)
{
    const __m128i low = _mm_set1_epi8(0x0F);
    const __m128i eight = _mm_set1_epi8(8);
    __m128i most = _mm_setzero_si128();
    std::size_t i = 0;
    for (; i + 16 <= nNotes; i += 16) {
        const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + i / 2));
        const __m128i classes =
            _mm_unpacklo_epi8(_mm_and_si128(v, low), _mm_and_si128(_mm_srli_epi16(v, 4), low));
        if constexpr (kCheck)
            most = _mm_max_epu8(most, classes);
        const unsigned m0 = pMask[i / 8];
        const unsigned m1 = pMask[i / 8 + 1];
        const __m128i first = _mm_shuffle_epi8(classes, _mm_load_si128(reinterpret_cast<const __m128i*>(kShuffleOf[m0].data())));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(pTo), first);
        pTo += kKeptOf[m0].nCount;
        const __m128i second = _mm_shuffle_epi8(
            classes, _mm_add_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(kShuffleOf[m1].data())), eight));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(pTo), second);
        pTo += kKeptOf[m1].nCount;
    }
    if constexpr (kCheck)
        bNoClass = bNoClass || _mm_movemask_epi8(_mm_cmpgt_epi8(most, _mm_set1_epi8(11))) != 0;
    return i;
}

#if MIDI_WIDE_VECTORS
// The same, sixty-four notes at a time where the processor compresses bytes
// (AVX-512 VBMI2): their classes spread from 32 packed bytes, the kept ones
// moved to the front by the mask and written whole (up to 64 bytes of no
// meaning beyond, within the nNotes written so far).
template <bool kCheck>
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi2"))) std::size_t
KeepNotesCompressed(const unsigned char* p, const unsigned char* pMask, std::size_t nNotes, unsigned char*& pTo,
                    bool& bNoClass)
{
    const __m512i low = _mm512_set1_epi16(0x0F0F);
    __m512i most = _mm512_setzero_si512();
    std::size_t i = 0;
    for (; i + 64 <= nNotes; i += 64) {
        // Byte k of the packing into word k, its low nibble in the word's
        // low byte, its high nibble in the high one.
        const __m512i w = _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i / 2)));
        const __m512i classes = _mm512_and_si512(_mm512_or_si512(w, _mm512_slli_epi16(w, 4)), low);
        if constexpr (kCheck)
            most = _mm512_max_epu8(most, classes);
        std::uint64_t nLeftOut;
        std::memcpy(&nLeftOut, pMask + i / 8, sizeof nLeftOut);
        _mm512_storeu_si512(pTo, _mm512_maskz_compress_epi8(~nLeftOut, classes));
        pTo += 64 - __builtin_popcountll(nLeftOut);
    }
    if constexpr (kCheck)
        bNoClass = bNoClass || _mm512_cmpgt_epu8_mask(most, _mm512_set1_epi8(11)) != 0;
    return i;
}

#endif
#endif

} // namespace

bool PackedClassesValid(std::string_view packed, std::size_t nNotes)
{
    const auto* const p = reinterpret_cast<const unsigned char*>(packed.data());
    // A nibble is 12 to 15 when its two high bits are set. Eight bytes are
    // looked at a time: a bit shifted into the next byte lands where the
    // mask does not look.
    std::uint64_t nBadWords = 0;
    std::size_t i = 0;
    for (; i + 8 <= nNotes / 2; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, sizeof w);
        nBadWords |= w & (w << 1) & 0x8888888888888888ULL;
    }
    unsigned nBad = nBadWords != 0 ? 1u : 0u;
    for (; i < nNotes / 2; ++i)
        nBad |= p[i] & (p[i] << 1) & 0x88u;
    if (nNotes % 2)
        nBad |= p[nNotes / 2] & (p[nNotes / 2] << 1) & 0x08u;
    return nBad == 0;
}

namespace {

// The code without harmony notes as pitch classes into pOut, the number of
// notes returned; with kCheck, npos when a class of the packing is 12 to 15.
template <bool kCheck>
std::size_t KeepNotes(const unsigned char* p, std::size_t nNotes, unsigned char* const pOut)
{
    const unsigned char* const pMask = p + (nNotes + 1) / 2;
    unsigned char* pTo = pOut;
    bool bNoClass = false;
    std::size_t i = 0;
#if defined(__x86_64__) || defined(__i386__)
    static const bool bShuffle = __builtin_cpu_supports("ssse3");
#if MIDI_WIDE_VECTORS
    static const bool bCompress = HasWideVectors() && __builtin_cpu_supports("avx512vbmi2");
    if (bCompress)
        i = KeepNotesCompressed<kCheck>(p, pMask, nNotes, pTo, bNoClass);
#endif
    if (bShuffle)
        i += KeepNotesShuffled<kCheck>(p + i / 2, pMask + i / 8, nNotes - i, pTo, bNoClass);
#endif
    // Eight notes at a time: their classes in a word, the notes the mask byte
    // leaves out taken from it (the highest first, so that the places of the
    // lower ones stay), and the word written whole. A class of 12 to 15 is
    // one whose byte goes past 15 when 4 is added.
    std::uint64_t nTooHigh = 0;
    for (; i + 8 <= nNotes; i += 8) {
        std::uint64_t x = SpreadNibbles(p + i / 2);
        if constexpr (kCheck)
            nTooHigh |= (x + 0x0404040404040404ull) & 0x1010101010101010ull;
        const unsigned nMask = pMask[i / 8];
        for (unsigned m = nMask; m;) {
            const unsigned nBit = 31u - static_cast<unsigned>(__builtin_clz(m));
            const std::uint64_t nBelow = (std::uint64_t{1} << (8 * nBit)) - 1;
            x = (x & nBelow) | ((x >> 8) & ~nBelow);
            m &= ~(1u << nBit);
        }
        std::memcpy(pTo, &x, 8);
        pTo += kKeptOf[nMask].nCount;
    }
    for (; i < nNotes; ++i) {
        *pTo = static_cast<unsigned char>((p[i / 2] >> (4 * (i % 2))) & 0x0Fu);
        if constexpr (kCheck)
            nTooHigh |= *pTo > 11 ? 1u : 0u;
        pTo += ((pMask[i / 8] >> (i % 8)) & 1u) ^ 1u;
    }
    if (kCheck && (bNoClass || nTooHigh != 0))
        return std::string_view::npos;
    return static_cast<std::size_t>(pTo - pOut);
}

} // namespace

std::size_t UnpackClasses(std::string_view packed, std::size_t nNotes, bool bWithoutHarmony, std::string& buffer)
{
    // Room for the whole writes of the last group.
    if (buffer.size() < nNotes + 32)
        buffer.resize(nNotes + 32);
    const auto* const p = reinterpret_cast<const unsigned char*>(packed.data());
    auto* const pOut = reinterpret_cast<unsigned char*>(buffer.data());
    if (!bWithoutHarmony) {
        UnpackNibbles(p, (nNotes + 1) / 2, pOut);
        return nNotes;
    }
    return KeepNotes<false>(p, nNotes, pOut);
}

std::size_t UnpackValidClasses(std::string_view packed, std::size_t nNotes, bool bWithoutHarmony, std::string& buffer)
{
    if (buffer.size() < nNotes + 32)
        buffer.resize(nNotes + 32);
    const auto* const p = reinterpret_cast<const unsigned char*>(packed.data());
    auto* const pOut = reinterpret_cast<unsigned char*>(buffer.data());
    if (bWithoutHarmony)
        return KeepNotes<true>(p, nNotes, pOut);
    // The whole bytes, then the low nibble of an odd count's last byte (its
    // high nibble is padding).
    const std::size_t nWhole = nNotes / 2;
    unsigned nMost = UnpackNibbles(p, nWhole, pOut);
    if (nNotes % 2) {
        pOut[nNotes - 1] = p[nWhole] & 0x0Fu;
        nMost = std::max(nMost, pOut[nNotes - 1] + 0u);
    }
    return nMost > 11 ? std::string_view::npos : nNotes;
}

void PackLines(std::string_view lines, std::string& packed)
{
    packed.assign((lines.size() + 1) / 2, '\xF0');
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto nNibble = static_cast<unsigned char>(lines[i]) & 0xFu;
        char& byte = packed[i / 2];
        byte = static_cast<char>(i % 2 == 0 ? (static_cast<unsigned char>(byte) & 0xF0u) | nNibble
                                            : (static_cast<unsigned char>(byte) & 0x0Fu) | nNibble << 4);
    }
}

bool UnpackLines(std::string_view packed, std::size_t nLetters, std::string& classes)
{
    if (packed.size() != nLetters / 2 + nLetters % 2)
        return false;
    if (nLetters % 2 && (static_cast<unsigned char>(packed.back()) >> 4) != 0xFu)
        return false;
    const std::size_t nBefore = classes.size();
    classes.resize(nBefore + nLetters + 1); // room for the padding nibble
    char* pOut = classes.data() + nBefore;
    // A nibble above kLineBreakClass marks the lines damaged.
    const std::size_t nWhole = nLetters / 2;
    bool bBad = UnpackNibbles(reinterpret_cast<const unsigned char*>(packed.data()), nWhole,
                              reinterpret_cast<unsigned char*>(pOut)) > kLineBreakClass;
    if (nLetters % 2) {
        const unsigned nLow = static_cast<unsigned char>(packed.back()) & 0xFu;
        pOut[nLetters - 1] = static_cast<char>(nLow);
        bBad |= nLow > kLineBreakClass;
    }
    classes.resize(nBefore + nLetters);
    // A break may not come first, last, or right after another.
    const std::string_view out(pOut, nLetters);
    for (std::size_t nAt = out.find(static_cast<char>(kLineBreakClass)); !bBad && nAt != std::string_view::npos;
         nAt = out.find(static_cast<char>(kLineBreakClass), nAt + 1))
        bBad = nAt == 0 || nAt + 1 == nLetters || out[nAt + 1] == static_cast<char>(kLineBreakClass);
    if (bBad) {
        classes.resize(nBefore);
        return false;
    }
    return true;
}

void LettersOfEarClasses(std::string_view classes, std::string& letters)
{
    const std::size_t nBefore = letters.size();
    letters.resize(nBefore + classes.size());
    char* pOut = letters.data() + nBefore;
    for (const char c : classes) {
        const auto nClass = static_cast<unsigned char>(c);
        *pOut++ = nClass == kLineBreakClass ? kLineBreakLetter : kPitchLetters[nClass % 12];
    }
}

void AppendLineLetters(std::string_view lines, std::string& code)
{
    if (lines.empty())
        return;
    code.push_back(kLineBreakLetter);
    LettersOfEarClasses(lines, code);
}
