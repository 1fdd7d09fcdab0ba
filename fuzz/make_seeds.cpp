// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the reader fuzzer's seed corpus (small files made by the test MIDI
// writer) into the folder given as the argument.

#include "MidiWriter.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace miditest;

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds FOLDER\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    // In running_status the bytes 0x3E, 0x40 come without a status byte, so they repeat the
    // note-on before them for key 62. long_chunk claims 0xFFFFFFF0 bytes but supplies a two-note
    // melody.
    const std::vector<std::pair<std::string, Bytes>> seeds = {
        {"melody", BuildFile({Melody({60, 62, 64, 65, 67})})},
        {"running_status", BuildFile({{NoteOn(0, 60), Raw(0, {0x3E, 0x40}), NoteOff(96, 60), NoteOff(0, 62)}})},
        {"chord", BuildFile({{NoteOn(0, 67), NoteOn(0, 64), NoteOn(0, 60), NoteOff(96, 60), NoteOff(0, 64),
                               NoteOff(0, 67)}})},
        {"two_tracks", BuildFile({Melody({60, 62}), Melody({64, 65})})},
        {"meta_sysex", BuildFile({{Meta(0, 0x01, std::string(140, 't')), SysEx(0, {0x7E, 0x7F, 0x09, 0x01}),
                                    Raw(0, {0xB0, 7, 100}), Raw(0, {10, 64}), Raw(0, {0xC0, 5}), Raw(0, {6}),
                                    Raw(0, {0xE0, 0, 64}), Raw(0, {0xF8}), NoteOn(0, 69), NoteOff(9, 69)}})},
        {"other_chunk", Concat({Header(1, 2), Chunk("MTrk", TrackData(Melody({60}))), Chunk("XFIH", {1, 2, 'M'}),
                                Chunk("MTrk", TrackData(Melody({62})))})},
        {"long_chunk", Concat({Header(0, 1), ChunkWithLength("MTrk", 0xFFFFFFF0u, TrackData(Melody({60, 62})))})},
        {"song_a", RandomSong(1, 3, 40)},
        {"song_b", RandomSong(2, 4, 30)},
    };
    for (const auto& [name, bytes] : seeds)
        WriteFile(dir / (name + ".mid"), bytes);
    return 0;
}
