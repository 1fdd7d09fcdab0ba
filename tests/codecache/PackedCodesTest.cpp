// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "PackedCodes.h"

#include "MIDIFileReader.h"
#include "MidiWriter.h"
#include "PitchClassMatcher.h"
#include "PitchLetters.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

const std::string kLetters = "cCdDefFgGaAb";

// Packs and unpacks; both codes must come back as they were.
void ExpectRoundTrip(const CFileCodes& codes)
{
    std::string packed;
    ASSERT_TRUE(PackCodes(codes, packed)) << codes.strAll << " / " << codes.strWithoutHarmony;
    EXPECT_EQ(packed.size(), PackedSize(codes.strAll.size()));
    std::string all;
    std::string kept;
    UnpackCode(packed, codes.strAll.size(), false, all);
    UnpackCode(packed, codes.strAll.size(), true, kept);
    EXPECT_EQ(all, codes.strAll);
    EXPECT_EQ(kept, codes.strWithoutHarmony);

    // The same codes as pitch classes, unpacked into a buffer that earlier
    // codes left dirty.
    static std::string buffer(7, '\x0B');
    for (const bool bWithoutHarmony : {false, true}) {
        const std::size_t n = UnpackClasses(packed, codes.strAll.size(), bWithoutHarmony, buffer);
        std::string letters;
        for (std::size_t i = 0; i < n; ++i)
            letters += kLetters.at(static_cast<unsigned char>(buffer[i]));
        EXPECT_EQ(letters, bWithoutHarmony ? codes.strWithoutHarmony : codes.strAll)
            << (bWithoutHarmony ? "classes without harmony" : "classes");
        // Checked as they are unpacked: the same classes.
        std::string checked(3, '\x0B');
        ASSERT_EQ(UnpackValidClasses(packed, codes.strAll.size(), bWithoutHarmony, checked), n);
        EXPECT_EQ(checked.substr(0, n), buffer.substr(0, n));
    }
}

} // namespace

TEST(PackedCodes, BothCodesComeBackExactly)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"c", "c"},
        {"c", ""},
        {kLetters, kLetters},
        {kLetters, "CDfGA"},
        {"ccccccccc", "cc"},     // which of the equal notes are kept does not matter
        {"bAbAbAbAb", "AAAA"},   // odd length: the last byte's high nibble is unused
        {"cegcegceg", ""},
    };
    for (const auto& [all, kept] : cases)
        ExpectRoundTrip({all, kept, {}});
    // With the reader's flags of the notes left out.
    ExpectRoundTrip({"cegcega", "ega", {1, 1, 1, 1, 0, 0, 0}});
    ExpectRoundTrip({"cdefgab", "cfb", {0, 1, 1, 0, 1, 1, 0}});

    // Random codes with random notes left out, of every length up to a few bytes'
    // worth of notes and longer.
    std::mt19937 rng(7);
    for (int n = 0; n < 300; ++n) {
        CFileCodes codes;
        const int nNotes = n < 40 ? n : static_cast<int>(rng() % 5000);
        for (int i = 0; i < nNotes; ++i) {
            const char letter = kLetters[rng() % 12];
            codes.strAll += letter;
            const bool bKept = rng() % 3;
            if (bKept)
                codes.strWithoutHarmony += letter;
            codes.harmony.push_back(bKept ? 0 : 1);
        }
        ExpectRoundTrip(codes);
        codes.harmony.clear(); // the same found by matching
        ExpectRoundTrip(codes);
    }
}

TEST(PackedCodes, CodesThatCannotBePackedAreRefused)
{
    const CFileCodes cases[] = {
        {"cxd", "cd", {}}, // no pitch letter
        {"cde", "ced", {}}, // not the full code less some notes
        {"cde", "cdef", {}},
        {"", "c", {}},
        {"cde", "ce", {0, 0, 0}}, // flags that do not fit the codes
    };
    for (const CFileCodes& c : cases) {
        std::string packed = "unchanged";
        EXPECT_FALSE(PackCodes(c, packed)) << c.strAll << " / " << c.strWithoutHarmony;
        EXPECT_EQ(packed, "unchanged");
    }
}

// Packing while the file is read gives what packing the two codes read gives,
// and the code the search asked for; one reader file after file, over songs
// with chords, cut short anywhere.
TEST(PackedCodes, PackedWhileReadingAsTheCodesPack)
{
    CMIDIFileReader reader;
    std::mt19937 rng(5);
    for (std::uint32_t nSeed = 1; nSeed <= 80; ++nSeed) {
        miditest::Bytes bytes = miditest::RandomSong(nSeed, 1 + nSeed % 6, 10 + nSeed * 7);
        if (nSeed % 3 == 0)
            bytes.resize(rng() % bytes.size());
        const CFileCodes codes = CMIDIFileReader::ParseCodes(bytes);
        std::string expected;
        ASSERT_TRUE(PackCodes(codes, expected));
        for (const bool bIgnoreHarmony : {false, true}) {
            std::string code = "left over";
            CPackedCodes packed;
            reader.ParseCodeAndPacked(bytes, bIgnoreHarmony, code, packed);
            EXPECT_EQ(code, bIgnoreHarmony ? codes.strWithoutHarmony : codes.strAll) << nSeed;
            EXPECT_TRUE(packed.bPacked);
            EXPECT_EQ(packed.nNotes, codes.strAll.size()) << nSeed;
            EXPECT_EQ(packed.packed, expected) << nSeed;
        }
    }
}

// Codes long enough to be unpacked many notes at a time, around the sizes of
// those steps, with harmony notes left out sparsely, densely, all or none.
TEST(PackedCodes, LongCodesComeBackExactlyWhateverNotesAreLeftOut)
{
    std::mt19937 rng(20270105);
    for (const std::size_t nNotes : {15u, 16u, 17u, 63u, 64u, 65u, 127u, 128u, 129u, 200u, 1000u}) {
        for (const unsigned nLeftOutIn8 : {0u, 1u, 4u, 7u, 8u}) {
            CFileCodes codes;
            for (std::size_t i = 0; i < nNotes; ++i) {
                const char c = kLetters[rng() % kLetters.size()];
                codes.strAll += c;
                if (rng() % 8 >= nLeftOutIn8)
                    codes.strWithoutHarmony += c;
            }
            SCOPED_TRACE(testing::Message() << nNotes << " notes, " << nLeftOutIn8 << " in 8 left out");
            ExpectRoundTrip(codes);
        }
    }
}

// Packed classes are checked before they are unpacked (or as they are): one nibble above 11,
// wherever it stands (in the bytes looked at eight at a time or in those
// after them), marks the whole packing damaged; the padding nibble of an odd
// count is not looked at.
TEST(PackedCodes, OneClassNoNoteGivesIsFoundWhereverItStands)
{
    for (std::size_t nNotes = 1; nNotes <= 80; ++nNotes) {
        std::string packed((nNotes + 1) / 2, '\0');
        for (std::size_t i = 0; i < packed.size(); ++i)
            packed[i] = static_cast<char>(((i * 5) % 12) | (((i * 7 + 3) % 12) << 4));
        if (nNotes % 2)
            packed.back() = static_cast<char>((packed.back() & 0x0F) | 0xF0); // padding
        // With the harmony bits after the classes, all notes left in.
        const std::string withMask = packed + std::string((nNotes + 7) / 8, '\0');
        ASSERT_TRUE(PackedClassesValid(packed, nNotes)) << nNotes;
        std::string expected, buffer;
        for (const bool bWithoutHarmony : {false, true}) {
            expected.clear();
            const std::size_t nExpected = UnpackClasses(withMask, nNotes, bWithoutHarmony, expected);
            ASSERT_EQ(UnpackValidClasses(withMask, nNotes, bWithoutHarmony, buffer), nExpected) << nNotes;
            EXPECT_EQ(buffer.substr(0, nExpected), expected.substr(0, nExpected)) << nNotes;
        }
        for (std::size_t nNote = 0; nNote < nNotes; ++nNote)
            for (const unsigned nBad : {12u, 13u, 14u, 15u}) {
                std::string damaged = withMask;
                auto& b = reinterpret_cast<unsigned char&>(damaged[nNote / 2]);
                b = static_cast<unsigned char>(nNote % 2 ? (b & 0x0F) | (nBad << 4) : (b & 0xF0) | nBad);
                EXPECT_FALSE(PackedClassesValid(damaged, nNotes)) << nNotes << " notes, note " << nNote << " is " << nBad;
                for (const bool bWithoutHarmony : {false, true})
                    EXPECT_EQ(UnpackValidClasses(damaged, nNotes, bWithoutHarmony, buffer), std::string_view::npos)
                        << nNotes << " notes, note " << nNote << " is " << nBad;
            }
    }
}

// Lines of every length around the blocks they are unpacked in come back as
// they went in; a nibble no class or break gives is found wherever it
// stands, and so is a break in a place a break may not take.
TEST(PackedCodes, LinesComeBackAndDamageIsFoundAnywhere)
{
    std::mt19937 rng(7);
    for (std::size_t nLetters = 1; nLetters <= 100; ++nLetters) {
        std::string lines;
        for (std::size_t i = 0; i < nLetters; ++i) {
            const bool bBreak = i > 0 && i + 1 < nLetters && lines.back() != static_cast<char>(kLineBreakClass) &&
                                rng() % 7 == 0;
            lines += static_cast<char>(bBreak ? kLineBreakClass : rng() % 12);
        }
        std::string packed;
        PackLines(lines, packed);
        std::string classes = "x"; // appended to
        ASSERT_TRUE(UnpackLines(packed, nLetters, classes)) << nLetters;
        ASSERT_EQ(classes, "x" + lines) << nLetters;
        for (std::size_t nAt = 0; nAt < nLetters; ++nAt) {
            for (const unsigned nBad : {13u, 14u, 15u}) {
                std::string damaged = packed;
                char& byte = damaged[nAt / 2];
                byte = static_cast<char>(nAt % 2 ? (byte & 0x0F) | nBad << 4 : (byte & 0xF0) | nBad);
                classes.clear();
                EXPECT_FALSE(UnpackLines(damaged, nLetters, classes)) << nLetters << " letters, at " << nAt;
                EXPECT_TRUE(classes.empty());
            }
            std::string withBreak = lines;
            withBreak[nAt] = static_cast<char>(kLineBreakClass);
            const bool bAllowed = nAt > 0 && nAt + 1 < nLetters &&
                                  withBreak[nAt - 1] != static_cast<char>(kLineBreakClass) &&
                                  withBreak[nAt + 1] != static_cast<char>(kLineBreakClass);
            std::string packedBreak;
            PackLines(withBreak, packedBreak);
            classes.clear();
            EXPECT_EQ(UnpackLines(packedBreak, nLetters, classes), bAllowed) << nLetters << " letters, at " << nAt;
        }
    }
}

// The classes alone of a code of letters, two a byte, low first; a letter
// that is no pitch letter refuses the code.
TEST(PackedCodes, ClassesAloneArePackedFromLetters)
{
    const struct {
        const char* code;
        std::string packed;
    } cases[] = {
        {"", ""},
        {"c", std::string(1, '\x00')},
        {"cC", std::string(1, '\x10')},
        {"dDefFgGaAb", "\x32\x54\x76\x98\xba"},
        {"bab", "\x9b\x0b"},
    };
    for (const auto& c : cases) {
        std::string packed = "left over";
        ASSERT_TRUE(PackLetterClasses(c.code, packed)) << c.code;
        EXPECT_EQ(packed, c.packed) << c.code;
        EXPECT_EQ(packed.size(), PackedClassesSize(std::string_view(c.code).size())) << c.code;
        std::string classes;
        const std::size_t n = UnpackValidClasses(packed, std::string_view(c.code).size(), false, classes);
        ASSERT_EQ(n, std::string_view(c.code).size()) << c.code;
        std::string letters;
        CPitchClassMatcher::ToLetters(std::string_view(classes).substr(0, n), letters);
        EXPECT_EQ(letters, c.code);
    }
    for (const char* bad : {"x", "cdx", "c|", "C D"}) {
        std::string packed;
        EXPECT_FALSE(PackLetterClasses(bad, packed)) << bad;
    }
}
