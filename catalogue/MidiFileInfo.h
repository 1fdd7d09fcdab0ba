// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the catalogue needs to know of a MIDI file before it lists it: whether
// the file can be read and is a Standard MIDI File, and the tune's name as the
// file gives it (the first sequence/track name of its first track).

#include <span>
#include <string>
#include <string_view>

enum class MidiFileState {
    ok,
    missing,     // no such file (or a dangling link)
    unreadable,  // there, but it cannot be opened or read
    notMidi,     // read, but not a Standard MIDI File
};

struct CMidiFileInfo {
    MidiFileState state = MidiFileState::ok;
    // The first sequence/track name (meta event 3) of the first track, blanks
    // trimmed, as UTF-8 (text that is not valid UTF-8 is read as
    // Windows-1252); empty when there is none.
    std::string strTrackName;
    // Why the file could not be read (the file error's text), when it could not.
    std::string strError;
};

// Reads the file at strPath. Never throws for the file's sake.
CMidiFileInfo ReadMidiFileInfo(const std::string& strPath);

// The same for a file held in memory: ok or notMidi. A file is a Standard
// MIDI File when it starts with an "MThd" chunk of length 6, as the melody
// reader requires.
CMidiFileInfo ParseMidiFileInfo(std::span<const unsigned char> data);

// Whether the text is valid UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(std::string_view text);

// The text as UTF-8: unchanged when it is valid UTF-8, otherwise each byte
// read as Windows-1252.
std::string TextToUtf8(std::string_view text);

// The tune title the import gives a file: its track name, or when that is
// empty the file name without its folder and its extension.
std::string ImportTitle(const CMidiFileInfo& info, const std::string& strPath);

// The first nMax characters (code points) of a UTF-8 text.
std::string TruncateUtf8(const std::string& text, std::size_t nMax);

// A short word for a state: "missing", "unreadable", "not a Standard MIDI File".
const char* MidiFileStateText(MidiFileState state);
