// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What can stop a tune from playing, one kind per cause, each with a message
// that names the file and says what to do. The player and the renderer throw
// (or hand over) a CPlaybackError; windows show its what() in a box.

#include <stdexcept>
#include <string>

enum class PlaybackFault {
    noAudioOutput,    // no audio device or sound service could be opened
    soundFontMissing, // the SoundFont file is not there (or cannot be read)
    soundFontBroken,  // the SoundFont file is there but FluidSynth cannot load it
    midiFileMissing,  // the MIDI file is not there (vanished) or cannot be read
    notMidiFile,      // the file is not a Standard MIDI File
};

class CPlaybackError : public std::runtime_error {
public:
    CPlaybackError(PlaybackFault fault, std::string strFile, const std::string& strMessage);

    // strMidiPath: the tune that was to play; strDetail: what the audio layer
    // said, or empty.
    static CPlaybackError NoAudioOutput(const std::string& strMidiPath, const std::string& strDriver,
                                        const std::string& strDetail);
    // strMidiPath may be empty (a SoundFont checked on its own).
    static CPlaybackError SoundFontMissing(const std::string& strSoundFont, const std::string& strMidiPath);
    static CPlaybackError SoundFontBroken(const std::string& strSoundFont, const std::string& strMidiPath);
    // nErrno: the cause of the failed open (ENOENT, EACCES, ...); 0 for an empty path.
    static CPlaybackError MidiFileMissing(const std::string& strMidiPath, int nErrno);
    // A folder, pipe, socket or device where the tune's file was wanted.
    static CPlaybackError NotRegularFile(const std::string& strMidiPath);
    static CPlaybackError NotMidiFile(const std::string& strMidiPath);

    PlaybackFault Fault() const { return m_Fault; }
    // The file the message is about: the MIDI file, or the SoundFont for the
    // two SoundFont kinds.
    const std::string& File() const { return m_strFile; }

private:
    PlaybackFault m_Fault;
    std::string m_strFile;
};
