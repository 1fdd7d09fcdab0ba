// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "OptionsSoundFont.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>

#include <string_view>

#include "MIDIApp.h"
#include "MessageBox.h"
#include "PlaybackError.h"
#include "SoundFont.h"
#include "TunePlayer.h"

// The player keeps its setting beside the application's own settings.
static_assert(std::string_view(CTunePlayer::kRegistryKey) == CMIDIApp::kRegistryKey);
// string_view compares the characters rather than the two pointers, so a differing application
// name stops the build.
static_assert(std::string_view(CTunePlayer::kAppName) == CMIDIApp::kAppName);

void OnOptionsSoundFont(QWidget* pParent)
{
    // The stored setting decides where the dialog opens and which file it preselects; it is read
    // again at each call.
    const QString strCurrent = CTunePlayer::SoundFont();
    QFileDialog dlg(pParent, QCoreApplication::translate("OptionsSoundFont", "Choose SoundFont"),
                    QFileInfo(strCurrent).absolutePath());
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setNameFilters({QCoreApplication::translate("OptionsSoundFont", "SoundFont files (*.sf2 *.sf3)"),
                        QCoreApplication::translate("OptionsSoundFont", "All files (*)")});
    dlg.selectFile(strCurrent);
    // A cancelled dialog leaves before anything is checked or stored.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return;
    const QString strChosen = dlg.selectedFiles().front();
    // The check runs before the setting is written. A CPlaybackError ends in the box and the
    // return, so SetSoundFont is not reached; an exception of another type passes on to the
    // caller.
    try {
        CheckSoundFont(strChosen.toLocal8Bit().toStdString());
    } catch (const CPlaybackError& e) {
        MessageBox(pParent, e.what(), QCoreApplication::translate("OptionsSoundFont", "Choose SoundFont").toStdString(),
                   MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CTunePlayer::SetSoundFont(strChosen);
}
