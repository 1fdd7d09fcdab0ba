// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "HitPlayback.h"

#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QString>

#include "MessageBox.h"
#include "TunePlayer.h"

namespace {

// True when the file is a regular file that starts like a Standard MIDI File.
// A pipe is not waited on: the player says what it is.
bool StartsLikeMidiFile(const std::string& strPath)
{
    // O_NONBLOCK lets the open of a pipe with no writer return at once, where a plain read-only
    // open would block. O_NOCTTY keeps a terminal device from becoming the process's controlling
    // terminal.
    const int fd = ::open(strPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    char header[4] = {};
    // The order matters: only a regular file is read. A file shorter than four bytes gives a short
    // count and so false, before the comparison sees a partly filled header.
    const bool bMidi = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                       ::pread(fd, header, sizeof header, 0) == static_cast<ssize_t>(sizeof header) &&
                       std::memcmp(header, "MThd", sizeof header) == 0;
    ::close(fd);
    return bMidi;
}

} // namespace

void PlayHit(QWidget* pOwner, const std::string& strPath, const CMelodyQuery& query, const QString& strTitle,
             long nTuneID)
{
    // Stays 0 for a file that fails the header check. Such a file skips the melody lookup but
    // still goes to the player, which reports the problem itself.
    std::uint64_t nStartTick = 0;
    if (StartsLikeMidiFile(strPath)) {
        // The file is searched afresh, so an edit that moved the melody gives the new tick; an
        // empty result ends here and the player is never called.
        const auto position = FindHitPosition(strPath, query);
        if (!position) {
            MessageBox(pOwner,
                       QCoreApplication::translate("HitPlayback", "%1\nhas changed since the search: the melody is no longer in it.\n"
                                                                 "Search again to find where it is now.")
                           .arg(QString::fromLocal8Bit(strPath))
                           .toStdString(),
                       QCoreApplication::translate("HitPlayback", "Play").toStdString(), MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        nStartTick = position->dwPlayTick;
    }
    CTunePlayer::Instance().Play(pOwner, QString::fromLocal8Bit(strPath), nStartTick, strTitle, nTuneID);
}
