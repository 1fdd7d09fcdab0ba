#include "PackedCodes.h"

#include <array>
#include <cstdint>
#include <vector>

namespace {

constexpr char kLetters[12] = {'c', 'C', 'd', 'D', 'e', 'f', 'F', 'g', 'G', 'a', 'A', 'b'};

// The pitch class of each letter, 0xFF for any other byte.
constexpr std::array<std::uint8_t, 256> MakeClassTable()
{
    std::array<std::uint8_t, 256> table{};
    table.fill(0xFF);
    for (std::uint8_t i = 0; i < 12; ++i)
        table[static_cast<unsigned char>(kLetters[i])] = i;
    return table;
}
constexpr std::array<std::uint8_t, 256> kClassOf = MakeClassTable();

// The two letters of each packed byte, low nibble first; nibbles above 11
// never occur in a packing that PackCodes made.
constexpr std::array<std::array<char, 2>, 256> MakePairTable()
{
    std::array<std::array<char, 2>, 256> table{};
    for (int b = 0; b < 256; ++b) {
        table[static_cast<std::size_t>(b)][0] = kLetters[(b & 0xF) % 12];
        table[static_cast<std::size_t>(b)][1] = kLetters[(b >> 4) % 12];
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
    const std::uint8_t* const pFlags = pHarmony->data();
    std::string out(PackedSize(n), '\0');
    auto* const pOut = reinterpret_cast<std::uint8_t*>(out.data());
    std::uint8_t* const pMask = pOut + (n + 1) / 2;
    const auto* const pAll = reinterpret_cast<const unsigned char*>(all.data());
    unsigned nInvalid = 0;
    std::size_t nLeftOut = 0;
    for (std::size_t i = 0; i + 1 < n; i += 2) {
        const unsigned c0 = kClassOf[pAll[i]];
        const unsigned c1 = kClassOf[pAll[i + 1]];
        nInvalid |= c0 | c1;
        pOut[i / 2] = static_cast<std::uint8_t>(c0 | c1 << 4);
    }
    if (n % 2) {
        const unsigned c = kClassOf[pAll[n - 1]];
        nInvalid |= c;
        pOut[n / 2] = static_cast<std::uint8_t>(c & 0x0Fu);
    }
    for (std::size_t i = 0; i < n; i += 8) {
        unsigned nByte = 0;
        for (std::size_t k = 0; k < 8 && i + k < n; ++k)
            nByte |= (pFlags[i + k] & 1u) << k;
        nLeftOut += static_cast<std::size_t>(__builtin_popcount(nByte));
        pMask[i / 8] = static_cast<std::uint8_t>(nByte);
    }
    // A class above 11 is no pitch letter (0xFF in the table).
    if ((nInvalid & 0xF0u) || n - nLeftOut != codes.strWithoutHarmony.size())
        return false;
    packed = std::move(out);
    return true;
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
