#include "OptionsSoundFont.h"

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
static_assert(std::string_view(CTunePlayer::kAppName) == CMIDIApp::kAppName);

void OnOptionsSoundFont(QWidget* pParent)
{
    const QString strCurrent = CTunePlayer::SoundFont();
    QFileDialog dlg(pParent, "Choose SoundFont", QFileInfo(strCurrent).absolutePath());
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setNameFilters({"SoundFont files (*.sf2 *.sf3)", "All files (*)"});
    dlg.selectFile(strCurrent);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return;
    const QString strChosen = dlg.selectedFiles().front();
    try {
        CheckSoundFont(strChosen.toLocal8Bit().toStdString());
    } catch (const CPlaybackError& e) {
        MessageBox(pParent, e.what(), "Choose SoundFont", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CTunePlayer::SetSoundFont(strChosen);
}
