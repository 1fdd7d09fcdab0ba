// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a sung query for timing midisearch --hum by hand:
//   sing FILE.wav KEY...
// the MIDI keys (60 is middle C) sung by the synthetic singer of the ear
// benchmark, a third of a second each, a little out of tune, with vibrato,
// glides and noise at 20 dB SNR, at 16 kHz.

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "SungVoice.h"

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: sing FILE.wav KEY...\n");
        return 2;
    }
    std::vector<listentest::SungNote> notes;
    for (int i = 2; i < argc; ++i)
        notes.push_back({0.33, std::atoi(argv[i]), 0.0});
    listentest::Voice voice;
    voice.dDetune = 0.2;
    voice.dSnrDb = 20;
    listentest::WriteWav(argv[1], listentest::Sing(notes, voice));
    return 0;
}
