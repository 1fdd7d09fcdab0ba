// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "NowPlaying.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>

#include "TunePlayer.h"

// Ties labels, Stop buttons, menu actions and list rows to the one shared CTunePlayer. The
// functions that connect to it first set their widget from the player's present state and then
// follow its signal, so a window opened in the middle of a tune is right at once. The widget is
// also the context of its connection, so Qt ends the connection when the widget is destroyed.
QLabel* CreateNowPlayingLabel(QWidget* pParent)
{
    CTunePlayer& player = CTunePlayer::Instance();
    auto* pLabel = new QLabel(player.NowPlayingText(), pParent); // owned by pParent
    pLabel->setObjectName(QStringLiteral("IDC_NOW_PLAYING"));
    pLabel->setTextFormat(Qt::PlainText);
    QObject::connect(&player, &CTunePlayer::NowPlayingChanged, pLabel,
                     [pLabel, &player] { pLabel->setText(player.NowPlayingText()); });
    return pLabel;
}

namespace {

template <class T>
void FollowPlaying(T* pStop)
{
    CTunePlayer& player = CTunePlayer::Instance();
    pStop->setEnabled(player.IsPlaying());
    QObject::connect(&player, &CTunePlayer::PlayingChanged, pStop, &T::setEnabled);
}

} // namespace

void EnableWhilePlaying(QPushButton* pStop)
{
    FollowPlaying(pStop);
}

void EnableWhilePlaying(QAction* pStop)
{
    FollowPlaying(pStop);
}

void MarkPlayingRows(QTreeWidget* pList, const PlayingRowTest& isPlaying)
{
    const bool bPlaying = CTunePlayer::Instance().IsPlaying();
    const QIcon playing = pList->style()->standardIcon(QStyle::SP_MediaPlay);
    for (int i = 0; i < pList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* pRow = pList->topLevelItem(i);
        const bool bMark = bPlaying && isPlaying(pRow);
        // The icon itself records whether a row is marked; only rows whose state changes are
        // touched, which spares a long list needless updates.
        if (bMark != !pRow->icon(0).isNull())
            pRow->setIcon(0, bMark ? playing : QIcon());
    }
}

void FollowPlayingRows(QTreeWidget* pList, PlayingRowTest isPlaying)
{
    MarkPlayingRows(pList, isPlaying);
    QObject::connect(&CTunePlayer::Instance(), &CTunePlayer::PlayingChanged, pList,
                     [pList, isPlaying = std::move(isPlaying)] { MarkPlayingRows(pList, isPlaying); });
}
