// Record > Play and Record > Stop of the catalogue view, and playing a row by
// double-click or Enter.

#include "MIDIView.h"

#include <QTreeWidget>

#include "AppCommand.h"
#include "MessageBox.h"
#include "NowPlaying.h"
#include "TunePlayer.h"
#include "ViewSupport.h"

void CMIDIView::ConnectPlayback()
{
    connect(m_List, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* pRow) {
        const int nRow = m_List->indexOfTopLevelItem(pRow);
        AfxRunCommand([&] { OnRowActivated(nRow); });
    });
    connect(&CTunePlayer::Instance(), &CTunePlayer::PlayingChanged, this, [this] { MarkPlayingRow(); });
}

void CMIDIView::MarkPlayingRow()
{
    const long nTuneID = CTunePlayer::Instance().PlayingTuneID();
    MarkPlayingRows(m_List, [nTuneID](const QTreeWidgetItem* pRow) {
        return nTuneID != 0 && pRow->data(0, Qt::UserRole).toLongLong() == nTuneID;
    });
}

void CMIDIView::OnRecordPlay()
{
    m_nSel = FirstSelected(m_List);
    if (m_nSel < 0) {
        MessageBox(this, "Select a row first", "Play", MB_OK);
        return;
    }
    PlayRow(m_nSel);
}

void CMIDIView::OnRowActivated(int nRow)
{
    if (nRow >= 0)
        PlayRow(nRow);
}

void CMIDIView::PlayRow(int nRow)
{
    const long nTuneID = static_cast<long>(m_List->topLevelItem(nRow)->data(0, Qt::UserRole).toLongLong());
    // The row shows only the file's name: the path comes from the tune itself.
    CTuneSet tune;
    tune.m_strFilter = "TuneID=" + std::to_string(nTuneID);
    if (!OpenOrReport(tune))
        return;
    if (tune.IsEOF()) {
        MessageBox(this, "This tune is no longer in the catalogue.", "Play", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const std::string strPath = tune.m_FileName;
    const std::string strTitle = tune.m_TuneTitle;
    tune.Close();
    if (strPath.empty()) {
        MessageBox(this, "The tune \"" + strTitle + "\" has no file name.\nEnter its file with Record > Edit.", "Play",
                   MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // A file that has gone, or is no MIDI file, is reported by the player.
    CTunePlayer::Instance().Play(this, ToQString(strPath), 0, ToQString(strTitle), nTuneID);
}

void CMIDIView::OnRecordStop()
{
    CTunePlayer::Instance().Stop();
}
