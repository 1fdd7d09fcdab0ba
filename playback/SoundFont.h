// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The SoundFont a tune is played with: the default one, and a check that a
// chosen file loads.

#include <string>

// The Debian alternative /usr/share/sounds/sf2/default-GM.sf2 when it exists,
// else the small General MIDI SoundFont of the timgm6mb-soundfont package
// (returned even when it is not installed: playing then reports it missing).
std::string DefaultSoundFont();

// Throws CPlaybackError (soundFontMissing or soundFontBroken, without a MIDI
// file) unless FluidSynth can load strSoundFont. Reads the file's structure
// only, not its samples, so it is quick even for large SoundFonts.
void CheckSoundFont(const std::string& strSoundFont);
