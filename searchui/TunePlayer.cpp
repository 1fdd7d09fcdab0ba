// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TunePlayer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>
#include <cmath>

#include "MessageBox.h"
#include "SoundFont.h"

// Keeps the GUI thread's record of the one current tune and turns the worker's news into signals,
// status text and failure reports. Play hands the request to the worker and stores the ID it
// returns; that ID, nonzero while a tune is current, ties later events to the tune. Events arrive
// through the event loop in OnPlayerEvent, which starts the clock at the first sound and goes
// through SetIdle when the tune ends or fails. Stop takes the same way to idle without waiting for
// the worker.
CTunePlayer& CTunePlayer::Instance()
{
    // The pointer turns null when the application object deletes the player, so a later call makes
    // a new one instead of returning a dangling reference.
    static QPointer<CTunePlayer> s_pPlayer;
    if (!s_pPlayer)
        s_pPlayer = new CTunePlayer(QCoreApplication::instance()); // owned by the application object
    return *s_pPlayer;
}

CTunePlayer::CTunePlayer(QObject* pParent) : QObject(pParent)
{
    m_Ticker.setInterval(250);
    connect(&m_Ticker, &QTimer::timeout, this, &CTunePlayer::NowPlayingChanged);
    // The worker's events are queued to this object's (the GUI) thread; those
    // still queued when it goes are dropped with it.
    m_pPlayer = std::make_unique<CMidiPlayer>([this](const CMidiPlayer::Event& event) {
        if (m_bClosing)
            return;
        QMetaObject::invokeMethod(this, [this, event] { OnPlayerEvent(event); }, Qt::QueuedConnection);
    });
}

CTunePlayer::~CTunePlayer()
{
    // Stops the audio and ends the worker; the news of that has nobody to go to.
    m_bClosing = true;
    // Done here rather than left to member destruction, which would take most other members before
    // the player.
    m_pPlayer.reset();
}

void CTunePlayer::Play(QWidget* pOwner, const QString& strPath, std::uint64_t nStartTick, const QString& strTitle,
                       long nTuneID)
{
    // The SoundFont setting and the overrides are read for each tune, so a change takes effect at
    // the next Play.
    m_nCurrentID = m_pPlayer->Play(strPath.toLocal8Bit().toStdString(), nStartTick,
                                   SoundFont().toLocal8Bit().toStdString(), m_Overrides);
    m_pOwner = pOwner;
    m_strPath = strPath;
    m_bQuiet = false;
    m_strTitle = strTitle.isEmpty() ? QFileInfo(strPath).fileName() : strTitle;
    m_nTuneID = nTuneID;
    m_strNews.clear();
    // The clock waits for the sound; until then the time is where it starts.
    m_bSounding = false;
    m_dStartSeconds = 0.0;
    m_dTotalSeconds = 0.0;
    m_Ticker.stop();
    emit PlayingChanged(true);
    emit NowPlayingChanged();
}

void CTunePlayer::Stop()
{
    m_pPlayer->Stop();
    // Clearing the ID at once makes OnPlayerEvent drop whatever the worker still reports of this
    // tune.
    SetIdle(tr("Stopped"));
}

void CTunePlayer::StopFor(const QWidget* pOwner)
{
    if (IsPlaying() && m_pOwner == pOwner)
        Stop();
}

void CTunePlayer::SetIdle(const QString& strNews)
{
    // Stopping an idle player therefore keeps the earlier news: "Ended" does not become "Stopped",
    // and no signal is sent.
    if (!IsPlaying())
        return;
    m_nCurrentID = 0;
    m_pOwner = nullptr;
    m_strPath.clear();
    m_nTuneID = 0;
    m_strNews = strNews;
    if (strNews.isEmpty())
        m_strTitle.clear();
    m_bSounding = false;
    m_Ticker.stop();
    // Emitted after the state is cleared, so slots that query the player find it idle.
    emit PlayingChanged(false);
    emit NowPlayingChanged();
}

QString CTunePlayer::FormatTime(double dSeconds)
{
    // Whole seconds are cut, not rounded, and negative times count as 0. For example, 3723.8 gives
    // 3723: 1 hour, 62 % 60 = 2 minutes and 3 seconds, shown as "1:02:03".
    const long long nSeconds = std::llround(std::max(0.0, std::floor(dSeconds)));
    const long long nHours = nSeconds / 3600;
    const QString strMinutesSeconds = QStringLiteral("%1:%2")
                                          .arg(nHours > 0 ? QStringLiteral("%1").arg(nSeconds / 60 % 60, 2, 10, QChar('0'))
                                                          : QString::number(nSeconds / 60))
                                          .arg(nSeconds % 60, 2, 10, QChar('0'));
    return nHours > 0 ? QString::number(nHours) + ':' + strMinutesSeconds : strMinutesSeconds;
}

QString CTunePlayer::NowPlayingText() const
{
    if (!IsPlaying())
        return m_strNews.isEmpty() ? QString() : m_strNews + QStringLiteral(": ") + m_strTitle;
    if (!m_bSounding)
        return tr("Starting: ") + m_strTitle;
    if (m_bQuiet)
        return tr("Playing: ") + m_strTitle;
    // The cap keeps the time from passing the total while the news of the end is on its way.
    // Starting at 30 s, 12500 ms on the clock give 42.5, shown as "0:42".
    const double dElapsed =
        std::min(m_dStartSeconds + static_cast<double>(m_Clock.elapsed()) / 1000.0, m_dTotalSeconds);
    return tr("Playing: %1  %2 / %3").arg(m_strTitle, FormatTime(dElapsed), FormatTime(m_dTotalSeconds));
}

void CTunePlayer::PlayQuietly(QWidget* pOwner, const QString& strPath, const QString& strTitle)
{
    Play(pOwner, strPath, 0, strTitle);
    // Play clears this flag, so it must be set after the call.
    m_bQuiet = true;
}

void CTunePlayer::OnPlayerEvent(const CMidiPlayer::Event& event)
{
    // News of a tune replaced or stopped since is of no interest any more.
    if (event.nPlayID != m_nCurrentID)
        return;
    switch (event.kind) {
    case CMidiPlayer::Event::Kind::started:
        m_bSounding = true;
        m_dStartSeconds = event.dStartSeconds;
        m_dTotalSeconds = event.dTotalSeconds;
        m_Clock.start();
        m_Ticker.start();
        emit NowPlayingChanged();
        break;
    case CMidiPlayer::Event::Kind::ended: SetIdle(tr("Ended")); break;
    case CMidiPlayer::Event::Kind::failed: {
        // Taken first because SetIdle clears m_pOwner; m_bQuiet survives SetIdle and still chooses
        // the kind of report below.
        QWidget* pOwner = m_pOwner.data();
        SetIdle(QString());
        std::string strText;
        try {
            std::rethrow_exception(event.pError);
        } catch (const std::exception& e) {
            strText = e.what();
        }
        if (m_bQuiet)
            emit PlayFailed(pOwner, QString::fromLocal8Bit(strText));
        else
            MessageBox(pOwner, strText, tr("Play").toStdString(), MB_OK | MB_ICONEXCLAMATION);
        break;
    }
    }
}

QString CTunePlayer::SoundFont()
{
    const QSettings settings(kRegistryKey, kAppName);
    const QString strPath = settings.value(kSoundFontKey).toString();
    // An empty stored path counts as unset, so saving an empty string brings the default back.
    return strPath.isEmpty() ? QString::fromLocal8Bit(DefaultSoundFont()) : strPath;
}

void CTunePlayer::SetSoundFont(const QString& strPath)
{
    QSettings(kRegistryKey, kAppName).setValue(kSoundFontKey, strPath);
}
