#include "TunePlayer.h"

#include <QCoreApplication>
#include <QSettings>

#include "MessageBox.h"
#include "SoundFont.h"

CTunePlayer& CTunePlayer::Instance()
{
    static QPointer<CTunePlayer> s_pPlayer;
    if (!s_pPlayer)
        s_pPlayer = new CTunePlayer(QCoreApplication::instance()); // owned by the application object
    return *s_pPlayer;
}

CTunePlayer::CTunePlayer(QObject* pParent) : QObject(pParent)
{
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
    m_pPlayer.reset();
}

void CTunePlayer::Play(QWidget* pOwner, const QString& strPath, std::uint64_t nStartTick)
{
    const bool bWasPlaying = IsPlaying();
    m_nCurrentID = m_pPlayer->Play(strPath.toLocal8Bit().toStdString(), nStartTick,
                                   SoundFont().toLocal8Bit().toStdString(), m_Overrides);
    m_pOwner = pOwner;
    m_strPath = strPath;
    m_bQuiet = false;
    if (!bWasPlaying)
        emit PlayingChanged(true);
}

void CTunePlayer::Stop()
{
    m_pPlayer->Stop();
    SetIdle();
}

void CTunePlayer::StopFor(const QWidget* pOwner)
{
    if (IsPlaying() && m_pOwner == pOwner)
        Stop();
}

void CTunePlayer::SetIdle()
{
    if (!IsPlaying())
        return;
    m_nCurrentID = 0;
    m_pOwner = nullptr;
    m_strPath.clear();
    emit PlayingChanged(false);
}

void CTunePlayer::PlayQuietly(QWidget* pOwner, const QString& strPath)
{
    Play(pOwner, strPath, 0);
    m_bQuiet = true;
}

void CTunePlayer::OnPlayerEvent(const CMidiPlayer::Event& event)
{
    // News of a tune replaced or stopped since is of no interest any more.
    if (event.nPlayID != m_nCurrentID)
        return;
    switch (event.kind) {
    case CMidiPlayer::Event::Kind::started: break;
    case CMidiPlayer::Event::Kind::ended: SetIdle(); break;
    case CMidiPlayer::Event::Kind::failed: {
        QWidget* pOwner = m_pOwner.data();
        SetIdle();
        std::string strText;
        try {
            std::rethrow_exception(event.pError);
        } catch (const std::exception& e) {
            strText = e.what();
        }
        if (m_bQuiet)
            emit PlayFailed(pOwner, QString::fromLocal8Bit(strText));
        else
            MessageBox(pOwner, strText, "Play", MB_OK | MB_ICONEXCLAMATION);
        break;
    }
    }
}

QString CTunePlayer::SoundFont()
{
    const QSettings settings(kRegistryKey, kAppName);
    const QString strPath = settings.value(kSoundFontKey).toString();
    return strPath.isEmpty() ? QString::fromLocal8Bit(DefaultSoundFont()) : strPath;
}

void CTunePlayer::SetSoundFont(const QString& strPath)
{
    QSettings(kRegistryKey, kAppName).setValue(kSoundFontKey, strPath);
}
