#include "PackedCodes.h"

#include <array>
#include <cstdint>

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

} // namespace

bool PackCodes(const CFileCodes& codes, std::string& packed)
{
    const std::string& all = codes.strAll;
    const std::string& kept = codes.strWithoutHarmony;
    const std::size_t n = all.size();
    std::string out(PackedSize(n), '\0');
    const std::size_t nMask = (n + 1) / 2;
    std::size_t nKept = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t c = kClassOf[static_cast<unsigned char>(all[i])];
        if (c == 0xFF)
            return false;
        out[i / 2] = static_cast<char>(static_cast<std::uint8_t>(out[i / 2]) | (c << (i % 2 ? 4 : 0)));
        // The code without harmony notes is the full code less some notes:
        // a note is kept when it is the next one that code holds. Any way of
        // matching gives back the same code, so the first one will do.
        if (nKept < kept.size() && kept[nKept] == all[i])
            ++nKept;
        else
            out[nMask + i / 8] = static_cast<char>(static_cast<std::uint8_t>(out[nMask + i / 8]) | (1u << (i % 8)));
    }
    if (nKept != kept.size())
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
    const unsigned char* pMask = p + (nNotes + 1) / 2;
    code.resize(nNotes);
    char* const pFirst = code.data();
    char* pOut = pFirst;
    for (std::size_t i = 0; i < nNotes; ++i) {
        *pOut = kPairOf[p[i / 2]][i % 2];
        pOut += ((pMask[i / 8] >> (i % 8)) & 1u) ^ 1u;
    }
    code.resize(static_cast<std::size_t>(pOut - pFirst));
}
