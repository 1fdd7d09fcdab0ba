// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Record > Play and Record > Stop of the catalogue view, and playing a row by
// double-click or Enter.

#include "MIDIView.h"

#include <QTreeView>

#include "AppCommand.h"
#include "MessageBox.h"
#include "NowPlaying.h"
#include "TuneListModel.h"
#include "TunePlayer.h"
#include "ViewSupport.h"

void CMIDIView::ConnectPlayback()
{
    connect(m_List, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
        const int nRow = index.row();
        AfxRunCommand([&] { OnRowActivated(nRow); });
    });
    connect(&CTunePlayer::Instance(), &CTunePlayer::PlayingChanged, this, [this] { MarkPlayingRow(); });
}

void CMIDIView::MarkPlayingRow()
{
    const CTunePlayer& player = CTunePlayer::Instance();
    m_pModel->SetPlayingTune(player.IsPlaying() ? player.PlayingTuneID() : 0);
}

void CMIDIView::OnRecordPlay()
{
    m_nSel = FirstSelected(m_List);
    if (m_nSel < 0) {
        MessageBox(this, tr("Select a row first").toStdString(), tr("Play").toStdString(), MB_OK);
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
    const long nTuneID = TuneIDAt(nRow);
    // The row shows only the file's name: the path comes from the tune itself.
    CTuneSet tune;
    tune.m_strFilter = "TuneID=" + std::to_string(nTuneID);
    if (!OpenOrReport(tune))
        return;
    if (tune.IsEOF()) {
        MessageBox(this, tr("This tune is no longer in the catalogue.").toStdString(), tr("Play").toStdString(),
                   MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const std::string strPath = tune.m_FileName;
    const std::string strTitle = tune.m_TuneTitle;
    tune.Close();
    if (strPath.empty()) {
        MessageBox(this,
                   tr("The tune \"%1\" has no file name.\nEnter its file with Record > Edit.")
                       .arg(ToQString(strTitle))
                       .toStdString(),
                   tr("Play").toStdString(),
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
