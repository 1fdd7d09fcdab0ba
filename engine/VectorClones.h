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

// Where the processor has AVX-512, some scans take 64 bytes a vector
// instead: compiled for it on their own (MIDI_WIDE_TARGET), and run when
// HasWideVectors(). Left out with the clones for AVX-512.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(MIDI_NO_AVX512_CLONES)
#define MIDI_WIDE_VECTORS 1
#define MIDI_WIDE_TARGET __attribute__((target("arch=x86-64-v4")))
#else
#define MIDI_WIDE_VECTORS 0
#endif
// The same for code compiled for AVX2 on its own (MIDI_AVX2_TARGET).
#if defined(__x86_64__) && defined(__GNUC__)
#define MIDI_AVX2_VECTORS 1
#define MIDI_AVX2_TARGET __attribute__((target("avx2")))
#else
#define MIDI_AVX2_VECTORS 0
#endif

inline bool HasWideVectors()
{
#if MIDI_WIDE_VECTORS
    static const bool bHas = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
               __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq") &&
               __builtin_cpu_supports("avx512cd");
    }();
    return bHas;
#else
    return false;
#endif
}

inline bool HasAvx2Vectors()
{
#if MIDI_AVX2_VECTORS
    static const bool bHas = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return bHas;
#else
    return false;
#endif
}

// The index of the first byte of the vector whose top bit is set (as a
// vector comparison sets it), sizeof(V) when none is.
template <class V>
inline __attribute__((always_inline)) std::size_t FirstSetByte(const V& v)
{
    std::uint64_t words[sizeof(V) / 8];
    std::memcpy(words, &v, sizeof words);
    for (std::size_t w = 0; w < sizeof(V) / 8; ++w)
        if (const std::uint64_t nBits = words[w] & 0x8080808080808080ULL)
            return w * 8 + static_cast<std::size_t>(__builtin_ctzll(nBits)) / 8;
    return sizeof(V);
}

// Whether any byte of the vector is not zero.
template <class V>
inline __attribute__((always_inline)) bool AnyByte(const V& v)
{
    std::uint64_t words[sizeof(V) / 8];
    std::memcpy(words, &v, sizeof words);
    std::uint64_t nAny = 0;
    for (const std::uint64_t w : words)
        nAny |= w;
    return nAny != 0;
}
