// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The document: holds nothing. New resets nothing; Open reads nothing from the
// chosen file; Save creates the chosen file empty.

#include <string>

class CMIDIDoc {
public:
    CMIDIDoc() = default;

    // Nothing to clear; always succeeds.
    bool OnNewDocument();
    // Opens the file for reading to make sure it can be read, reads nothing.
    // Returns false after reporting the failure in a box.
    bool OnOpenDocument(const std::string& strPathName);
    // Creates (or empties) the file and writes nothing into it. Returns false
    // after reporting the failure in a box.
    bool OnSaveDocument(const std::string& strPathName);
    // Reads or writes nothing, whichever way the archive goes.
    void Serialize(bool bStoring);

    const std::string& GetPathName() const { return m_strPathName; }
    void SetPathName(const std::string& strPathName) { m_strPathName = strPathName; }
    bool IsModified() const { return false; }

private:
    std::string m_strPathName;
};
