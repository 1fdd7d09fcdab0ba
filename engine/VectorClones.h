// SPDX-FileCopyrightText: 2027 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the scans over codes share: 32 bytes in one vector, and the scans
// compiled three times, for processors with AVX-512 (whose compares into
// masks and three-way logic take fewer instructions on the same 32 bytes),
// for those with AVX2 and for any other, the one to run picked when the
// program starts. MIDI_NO_AVX512_CLONES leaves out the first, so that a
// build's tests run the AVX2 scans on a processor that has both.

#include <cstddef>
#include <cstdint>
#include <cstring>

typedef std::uint8_t Bytes32 __attribute__((vector_size(32)));

#if defined(__x86_64__) && (defined(__clang__) || defined(__GNUC__)) && defined(MIDI_NO_AVX512_CLONES)
#define MIDI_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#elif defined(__x86_64__) && (defined(__clang__) || defined(__GNUC__))
#define MIDI_VECTOR_CLONES __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#else
#define MIDI_VECTOR_CLONES
#endif
// GCC compiles what a clone calls for the clone's instructions only when it
// is flattened into it; clang inlines it anyway and takes no flatten there.
#if defined(__GNUC__) && !defined(__clang__)
#define MIDI_FLATTEN __attribute__((flatten))
#else
#define MIDI_FLATTEN
#endif

// The index of the first byte of the 32 whose top bit is set (as a vector
// comparison sets it), 32 when none is.
inline std::size_t FirstSetByte(const Bytes32& v)
{
    std::uint64_t words[4];
    std::memcpy(words, &v, sizeof words);
    for (std::size_t w = 0; w < 4; ++w)
        if (const std::uint64_t nBits = words[w] & 0x8080808080808080ULL)
            return w * 8 + static_cast<std::size_t>(__builtin_ctzll(nBits)) / 8;
    return 32;
}

// Whether any byte of the 32 is not zero.
inline bool AnyByte(const Bytes32& v)
{
    std::uint64_t words[4];
    std::memcpy(words, &v, sizeof words);
    return (words[0] | words[1] | words[2] | words[3]) != 0;
}
