// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file's two codes packed for the cache: the pitch class of every note in
// four bits, two notes a byte, then one bit a note set for the notes that the
// code without harmony notes leaves out. A note takes five bits instead of the
// eight of its letter, and both codes come back exactly as they went in.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "MIDIFileReader.h"

// The size in bytes of the packing of nNotes notes.
constexpr std::size_t PackedSize(std::size_t nNotes)
{
    return (nNotes + 1) / 2 + (nNotes + 7) / 8;
}

// The size in bytes of the classes alone of nNotes notes, two a byte (low
// nibble first, an odd count's last high nibble 0): what is kept of a file
// whose harmony notes were not judged, the code of every note only. It is
// less than PackedSize for any note at all.
constexpr std::size_t PackedClassesSize(std::size_t nNotes)
{
    return (nNotes + 1) / 2;
}

// Packs the classes of a code of letters alone into packed (replaced),
// PackedClassesSize bytes. False, with packed of no meaning, when a letter is
// no pitch letter.
bool PackLetterClasses(std::string_view code, std::string& packed);

// Packs both codes into packed (replaced). The notes left out are those
// codes.harmony marks when it has one flag a note (as the reader gives them),
// else found by matching the two codes. False, with packed unchanged, when
// the codes cannot be packed: a letter that is no pitch letter, or a code
// without harmony notes that is not the full code less some notes.
bool PackCodes(const CFileCodes& codes, std::string& packed);

// Packs nNotes notes given as pitch classes (0 to 11) and harmony flags (1
// for a note the code without harmony notes leaves out) into packed
// (replaced), and returns the number of notes flagged.
std::size_t PackClasses(const std::uint8_t* pClasses, const std::uint8_t* pHarmony, std::size_t nNotes,
                        std::string& packed);

// Unpacks the code of every note (bWithoutHarmony false) or the code without
// harmony notes from a packing of nNotes notes into code (replaced). packed
// must hold PackedSize(nNotes) bytes.
void UnpackCode(std::string_view packed, std::size_t nNotes, bool bWithoutHarmony, std::string& code);

// Whether every class of a packing of nNotes notes is a pitch class (0 to
// 11): a damaged packing may hold 12 to 15, which no note gives.
bool PackedClassesValid(std::string_view packed, std::size_t nNotes);

// Unpacks the same code as UnpackCode as pitch classes, one byte (0 to 11) a
// note, into the start of buffer, and returns the number of notes. buffer is
// grown when it is too small and never shrunk, so that a caller unpacking code
// after code into one buffer neither allocates nor fills it each time; the
// bytes past the notes are of no meaning.
std::size_t UnpackClasses(std::string_view packed, std::size_t nNotes, bool bWithoutHarmony, std::string& buffer);

// UnpackClasses of a packing not yet checked: std::string_view::npos, with
// buffer's bytes of no meaning, when PackedClassesValid would refuse it. The
// classes are checked as they are unpacked, in one pass.
std::size_t UnpackValidClasses(std::string_view packed, std::size_t nNotes, bool bWithoutHarmony, std::string& buffer);

// A file's lines for a search by ear (see CMIDIFileReader::ParseEarCode),
// given as pitch classes (0 to 11) with kLineBreakClass between lines, packed
// two a byte, low nibble first; an odd number ends in a nibble of 15.
void PackLines(std::string_view lines, std::string& packed);

// Unpacks nLetters classes and breaks packed by PackLines, appending them to
// classes. False, with classes as it was, when packed cannot be such a
// packing: a size that does not fit, a nibble above kLineBreakClass, a break
// first, last or after another, or a last nibble that is not 15 when there is
// room for one. A damaged packing is never taken for lines.
bool UnpackLines(std::string_view packed, std::size_t nLetters, std::string& classes);

// Appends lines (classes and breaks, as PackLines takes them) to code as
// letters, each line after a kLineBreakLetter.
void AppendLineLetters(std::string_view lines, std::string& code);

// Appends classes and breaks (an ear code as the cache hands it out) to
// letters as letters and kLineBreakLetter.
void LettersOfEarClasses(std::string_view classes, std::string& letters);
