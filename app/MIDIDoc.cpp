// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "MIDIDoc.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "File.h"
#include "MessageBox.h"

bool CMIDIDoc::OnNewDocument()
{
    return true;
}

bool CMIDIDoc::OnOpenDocument(const std::string& strPathName)
{
    try {
        CFile file(strPathName);
        Serialize(false);
    } catch (const CFileException& e) {
        AfxMessageBox(e.GetErrorMessage(), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

bool CMIDIDoc::OnSaveDocument(const std::string& strPathName)
{
    // Create or truncate, write nothing: the document has no content.
    const int fd = ::open(strPathName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int nErrno = errno;
        AfxMessageBox(CFileException::FormatMessage(CFileException::CauseFromErrno(nErrno), strPathName),
                      MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    Serialize(true);
    ::close(fd);
    return true;
}

void CMIDIDoc::Serialize(bool bStoring)
{
    if (bStoring) {
        // Nothing to write.
    } else {
        // Nothing to read.
    }
}
