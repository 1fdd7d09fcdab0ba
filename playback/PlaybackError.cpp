// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlaybackError.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <utility>

namespace {

// "Cannot play PATH: the SoundFont" when a tune was to play, else "The SoundFont".
std::string SoundFontLead(const std::string& strMidiPath)
{
    // Both forms end in a space, because the callers append the SoundFont's path directly.
    return strMidiPath.empty() ? "The SoundFont " : "Cannot play " + strMidiPath + ": the SoundFont ";
}

} // namespace

// The named functions below build their errors through this constructor: strMessage becomes
// what(), while strFile is kept apart for File().
CPlaybackError::CPlaybackError(PlaybackFault fault, std::string strFile, const std::string& strMessage)
    : std::runtime_error(strMessage), m_Fault(fault), m_strFile(std::move(strFile))
{
}

// Builds the text in up to three parts: the tune with the driver if one is named, FluidSynth's
// reason if there is one, and the advice.
CPlaybackError CPlaybackError::NoAudioOutput(const std::string& strMidiPath, const std::string& strDriver,
                                             const std::string& strDetail)
{
    std::string strText = "Cannot play " + strMidiPath + ": no audio output could be opened";
    if (!strDriver.empty())
        strText += " (audio driver " + strDriver + ")";
    strText += ".";
    std::string strReason = strDetail;
    // Trailing full stops and white space go, so that exactly one stop can be added: "Device
    // busy.\n" becomes "Device busy." A detail made of nothing else leaves no FluidSynth line at
    // all. The cast is needed because isspace is undefined for negative char values.
    while (!strReason.empty() && (strReason.back() == '.' || std::isspace(static_cast<unsigned char>(strReason.back()))))
        strReason.pop_back();
    if (!strReason.empty())
        strText += "\nFluidSynth: " + strReason + ".";
    strText += "\nCheck that the computer has a sound device and that the desktop's sound service "
               "(PipeWire or PulseAudio) is running, then play the tune again.";
    return {PlaybackFault::noAudioOutput, strMidiPath, strText};
}

CPlaybackError CPlaybackError::SoundFontMissing(const std::string& strSoundFont, const std::string& strMidiPath)
{
    // The file recorded is the SoundFont, even when a tune was to play; the tune's path appears
    // only in the message.
    return {PlaybackFault::soundFontMissing, strSoundFont,
            SoundFontLead(strMidiPath) + strSoundFont +
                " was not found.\nInstall a General MIDI SoundFont (for example the timgm6mb-soundfont "
                "package) or choose another with Options > Choose SoundFont..."};
}

CPlaybackError CPlaybackError::SoundFontBroken(const std::string& strSoundFont, const std::string& strMidiPath)
{
    return {PlaybackFault::soundFontBroken, strSoundFont,
            SoundFontLead(strMidiPath) + strSoundFont +
                " could not be loaded: it is damaged or not a SoundFont.\nChoose another with "
                "Options > Choose SoundFont..."};
}

CPlaybackError CPlaybackError::MidiFileMissing(const std::string& strMidiPath, int nErrno)
{
    // Tested first, so nErrno plays no part when there is no path to name.
    if (strMidiPath.empty())
        return {PlaybackFault::midiFileMissing, strMidiPath,
                "Cannot play this tune: it has no file name.\nEnter the tune's file with Record > Edit."};
    std::string strText = "Cannot play " + strMidiPath + ": ";
    // ENOTDIR means that a parent in the path is not a folder, so it counts as not found, as does
    // 0 for an unknown cause. Other codes, such as EACCES, show the system's own text instead.
    // Both branches carry the same fault, so only the message tells them apart.
    if (nErrno == ENOENT || nErrno == ENOTDIR || nErrno == 0)
        strText += "the file was not found.\nIt may have been moved, renamed or deleted since it was "
                   "catalogued or found: correct the tune's file or search again.";
    else
        strText += std::string("the file cannot be read (") + std::strerror(nErrno) +
                   ").\nCheck that the file is readable, then play it again.";
    return {PlaybackFault::midiFileMissing, strMidiPath, strText};
}

CPlaybackError CPlaybackError::NotRegularFile(const std::string& strMidiPath)
{
    // Has the same fault as NotMidiFile; callers that look only at Fault() cannot tell a folder
    // from a file with the wrong contents.
    return {PlaybackFault::notMidiFile, strMidiPath,
            "Cannot play " + strMidiPath +
                ": it is not a regular file (a folder, a pipe or a device).\nChoose a MIDI file (.mid) or search "
                "again."};
}

CPlaybackError CPlaybackError::NotMidiFile(const std::string& strMidiPath)
{
    return {PlaybackFault::notMidiFile, strMidiPath,
            "Cannot play " + strMidiPath +
                ": it is not a Standard MIDI File.\nIt may have changed since it was catalogued or found: "
                "choose a MIDI file (.mid) or search again."};
}
