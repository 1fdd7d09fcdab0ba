// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the MIDI file reader: any bytes, both harmony settings,
// with and without the recording of where notes came from, and the position
// of a melody taken from the code, and the lines for a search by ear; the
// bytes as the pitch classes the cache hands out, near matched as classes and
// as letters, and as the packed lines of a cache entry, scored as a search
// by ear scores them; and the import's reading of a file's title.

#include "EarScan.h"
#include "LineByLineEar.h"
#include "MIDIFileReader.h"
#include "MelodyPosition.h"
#include "MidiFileInfo.h"
#include "NearClassMatcher.h"
#include "NearMatcher.h"
#include "PackedCodes.h"
#include "PitchClassMatcher.h"
#include "PitchLetters.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace {

void CheckEarScan(const std::string& lines, const std::string& plain)
{
    std::string letters;
    LettersOfEarClasses(lines, letters);
    // A melody from the file's own notes (or a fixed one), and its contour.
    const std::string melody = plain.size() >= 10 ? plain.substr(plain.size() / 4, 10) : std::string("cdefgagfed");
    for (const bool bContour : {false, true}) {
        const std::string query = bContour ? ContourOfCode(melody) : melody;
        const CEarScanner scanner(query, bContour);
        const int nExpected = miditest::LineByLineEarDistance(query, bContour, letters);
        if (scanner.DistanceOfClasses(lines) != nExpected || scanner.DistanceOfLetters(letters) != nExpected)
            __builtin_trap();
        for (const int nMost : {0, 1, 2}) {
            const int nBounded = nExpected <= nMost ? nExpected : -1;
            if (scanner.DistanceOfClasses(lines, nMost) != nBounded || scanner.DistanceOfLetters(letters, nMost) != nBounded)
                __builtin_trap();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const unsigned char> bytes(data, size);
    const std::string plain = CMIDIFileReader::ParseNotes(bytes, false);
    const std::string melody = CMIDIFileReader::ParseNotes(bytes, true);
    // Every note-on takes at least three bytes; leaving out harmony only drops
    // letters; a code holds code letters only.
    if (plain.size() > size / 3 + 1 || melody.size() > plain.size())
        __builtin_trap();
    if (plain.find_first_not_of(std::string_view("cCdDefFgGaAb")) != std::string::npos)
        __builtin_trap();
    // Both codes from one reading are the two codes read apart.
    const CFileCodes codes = CMIDIFileReader::ParseCodes(bytes);
    if (codes.strAll != plain || codes.strWithoutHarmony != melody)
        __builtin_trap();
    // Packing while reading gives what packing the two codes gives.
    std::string packedCodes;
    if (!PackCodes(codes, packedCodes))
        __builtin_trap();
    CMIDIFileReader reader;
    for (const bool bHarmony : {false, true}) {
        std::string code;
        CPackedCodes packed;
        reader.ParseCodeAndPacked(bytes, bHarmony, code, packed);
        if (code != (bHarmony ? melody : plain) || !packed.bPacked || packed.nNotes != plain.size() ||
            packed.packed != packedCodes)
            __builtin_trap();
        // The lines packed beside them unpack, and with the melody line they
        // are the ear code read from memory.
        std::string lines;
        if (!UnpackLines(packed.lines, packed.nLineNotes, lines))
            __builtin_trap();
        if (bHarmony) {
            AppendLineLetters(lines, code);
            if (code != CMIDIFileReader::ParseEarCode(bytes))
                __builtin_trap();
            // Recorded, the ear code is the same, a place for each letter.
            CFileRecording recording;
            if (CMIDIFileReader::ParseEarCode(bytes, recording) != code || recording.notes.size() != code.size())
                __builtin_trap();
            // A hit by ear starts on a note of some line, never on a break.
            const auto hit = FindEarHit(code, melody.substr(0, 5), false, 2);
            if (hit && (hit->nIndex >= code.size() || code[hit->nIndex] == kLineBreakLetter))
                __builtin_trap();
        }
    }
    // The bytes as a cache entry's lines: either refused, or lines that pack
    // back into the same bytes, whatever count the entry claims.
    for (const std::size_t nLetters : {2 * size, 2 * size - (size > 0), std::size_t{size}}) {
        std::string lines;
        const std::string_view packedLines(reinterpret_cast<const char*>(data), size);
        if (!UnpackLines(packedLines, nLetters, lines)) {
            if (!lines.empty())
                __builtin_trap();
            continue;
        }
        if (lines.size() != nLetters ||
            (!lines.empty() && (lines.front() == kLineBreakClass || lines.back() == kLineBreakClass)))
            __builtin_trap();
        std::string repacked;
        PackLines(lines, repacked);
        if (repacked != packedLines)
            __builtin_trap();
        // A search by ear scores such lines as classes as it does as letters,
        // and as the near matcher does line by line; bounded, the same up to
        // the bound.
        if (lines.size() <= 1024)
            CheckEarScan(lines, plain);
    }
    // Recording changes nothing in the code and places every letter.
    for (const bool bHarmony : {false, true}) {
        CFileRecording recording;
        const std::string code = CMIDIFileReader::ParseNotes(bytes, bHarmony, recording);
        if (code != (bHarmony ? melody : plain) || recording.notes.size() != code.size())
            __builtin_trap();
        if (code.size() >= 3) {
            const std::string tune = code.substr(code.size() / 2, 3);
            const auto position = FindMelodyPosition(bytes, tune, false, bHarmony, 0);
            if (!position || position->nIndex != code.find(tune) || position->nChannel < 1 ||
                position->nChannel > 16 || !(position->dSeconds >= 0))
                __builtin_trap();
        }
    }
    // The bytes as classes (0 to 11, as the cache hands them out): matched
    // as classes they are what they are as letters.
    if (plain.size() >= 4) {
        std::string classes;
        for (const std::uint8_t b : bytes)
            classes += static_cast<char>(b % 12u);
        std::string letters;
        CPitchClassMatcher::ToLetters(classes, letters);
        const std::string tune = plain.substr(plain.size() / 3, 9);
        for (const bool bEveryKey : {false, true})
            for (int nAllowed = 0; nAllowed <= MaxWrongNotes(tune.size()); ++nAllowed)
                if (CNearClassMatcher(tune, bEveryKey, nAllowed).Match(classes) !=
                    MatchWrongNotes(tune, letters, bEveryKey, nAllowed))
                    __builtin_trap();
    }
    // The import's title: a file the melody reader takes for a Standard MIDI
    // File is one for the import too, and its title is valid UTF-8 without
    // blanks at either end.
    const CMidiFileInfo info = ParseMidiFileInfo(bytes);
    if ((info.state == MidiFileState::ok) != (size >= 14 && std::string_view(reinterpret_cast<const char*>(data), 4) ==
                                                                   "MThd" && data[4] == 0 && data[5] == 0 &&
                                               data[6] == 0 && data[7] == 6))
        __builtin_trap();
    if (!IsValidUtf8(info.strTrackName) || !IsValidUtf8(ImportTitle(info, "/m/x.mid")))
        __builtin_trap();
    if (!info.strTrackName.empty() &&
        (info.strTrackName.front() == ' ' || info.strTrackName.back() == ' ' || info.strTrackName.back() == '\0'))
        __builtin_trap();
    return 0;
}
