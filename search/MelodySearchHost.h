// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a melody search needs of the window it runs in: the note checks' message
// box and focus (INoteEntryHost), the two option check boxes, a progress strip
// placed on the window, the Search Directory dialog and the message box. The
// Search Melody dialog implements it; tests and midisearch implement it
// without widgets.

#include <string>
#include <vector>

#include "NoteEntry.h"
#include "ProgressTracker.h"
#include "RefCounted.h"

class IMelodySearchHost : public INoteEntryHost {
public:

    // The check box "Try in every key signature", read at the moment of the call.
    virtual bool IsEveryKeyChecked() = 0;

    // The check box "Ignore harmony notes", read at the moment of the call.
    virtual bool IsIgnoreHarmonyChecked() = 0;

    // Creates a progress strip in the top-left corner of the window (210 x 22
    // pixels) and returns a counted reference to it; the strip goes away when
    // the last reference is dropped. May return null (no strip: the run then
    // goes on without steps being shown and without Cancel).
    virtual CRefPtr<IStatusStrip> CreateStatusStrip() = 0;

    // Runs the Search Directory dialog modally with pFileList as its list and
    // returns the code it ended with. When its search collected paths, they are
    // copied into foundFiles before the dialog is destroyed; g_bSearchAborted
    // tells a completed search from an abandoned one.
    virtual int RunSearchDirectoryDialog(std::vector<std::string>* pFileList,
                                         std::vector<std::string>& foundFiles) = 0;

    // The folders the last completed search of the Search Directory dialog
    // walked to their end (the ticked ones); empty when it did not complete.
    // The directory run drops the cached codes of vanished files below them.
    virtual std::vector<std::string> SearchedFolders() { return {}; }

    // A message box owned by the window; returns the button pressed.
    virtual int ShowMessageBox(const std::string& text, const std::string& caption, unsigned style) = 0;
};
