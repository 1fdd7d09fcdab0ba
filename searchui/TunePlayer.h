// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The windows' side of playback: one per application (Instance), shared by the
// catalogue view and the results dialogs. One tune plays at a time; Play stops
// whatever plays. Nothing here waits for audio: the player's worker thread
// loads the SoundFont and opens and closes the audio output, and its news
// comes back to the GUI thread, where a failure is shown as one message box
// over the window that started the tune.
//
// The SoundFont comes from the settings ("Playback/SoundFont"); unset, it is
// DefaultSoundFont() (the Debian General MIDI alternative, else TimGM6mb).

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <memory>

#include "SynthSettings.h"
#include "MidiPlayer.h"

class CTunePlayer : public QObject {
    Q_OBJECT
public:
    // The application's player, made on first use as a child of the
    // application object (so it stops the audio before the application goes).
    static CTunePlayer& Instance();

    ~CTunePlayer() override;

    // Plays strPath from nStartTick (the file's own ticks; 0 = its start).
    // Returns at once. An error (file gone, not MIDI, SoundFont missing or
    // broken, no audio output) is shown later as one box whose parent is
    // pOwner (or the active window when pOwner has gone meanwhile). strTitle
    // names the tune for people (its file name when empty); nTuneID is the
    // catalogue's tune, 0 for a file outside it.
    void Play(QWidget* pOwner, const QString& strPath, std::uint64_t nStartTick, const QString& strTitle = {},
              long nTuneID = 0);
    // The same without the box: a failure is reported by PlayFailed instead
    // (the keyboard's short notes, which say once why they stay silent).
    // strTitle names the sound for the now-playing line (a note's name), which
    // shows no times for it.
    void PlayQuietly(QWidget* pOwner, const QString& strPath, const QString& strTitle);
    // Stops whatever plays; returns at once.
    void Stop();
    // Stops only when what plays was started by pOwner (a dialog that closes
    // stops its own tune, not one the main window started).
    void StopFor(const QWidget* pOwner);
    // From Play until the tune has played to its end, failed, or is stopped
    // (true also while the audio output is still being opened).
    bool IsPlaying() const { return m_nCurrentID != 0; }
    // The window that started what plays, and its file (null/empty when idle).
    QWidget* Owner() const { return IsPlaying() ? m_pOwner.data() : nullptr; }
    QString PlayingPath() const { return IsPlaying() ? m_strPath : QString(); }
    long PlayingTuneID() const { return IsPlaying() ? m_nTuneID : 0; }

    // What plays, for a status line: "Playing: Title  0:12 / 3:45" (the
    // time from the file's start, counted while the tune sounds), then
    // "Ended: Title" or "Stopped: Title"; empty before the first tune and
    // after one failed (its box says why).
    QString NowPlayingText() const;
    // Minutes and seconds ("3:05"), with hours from an hour on ("1:02:03").
    static QString FormatTime(double dSeconds);
    // The SoundFont setting, or the default when it is unset.
    static QString SoundFont();
    static void SetSoundFont(const QString& strPath);

    // FluidSynth settings for every later tune, over its defaults: the audio
    // driver and device, for example. Tests choose an output here (one that
    // cannot open, or a file).
    void SetSynthOverrides(SynthSettings overrides) { m_Overrides = std::move(overrides); }

    // Where the settings live (the application's own organisation and name).
    static constexpr const char* kRegistryKey = "Local AppWizard-Generated Applications";
    static constexpr const char* kAppName = "MIDI";
    static constexpr const char* kSoundFontKey = "Playback/SoundFont";

signals:
    // A tune began (true; also one that replaces the tune playing) or is over
    // (false): played to its end, stopped or failed.
    void PlayingChanged(bool bPlaying);
    // NowPlayingText changed: a tune began, ended, or a second more of it played.
    void NowPlayingChanged();
    // A tune started with PlayQuietly failed; strWhy is the box's text.
    void PlayFailed(QWidget* pOwner, const QString& strWhy);

private:
    explicit CTunePlayer(QObject* pParent);
    // On the GUI thread: the worker's news of one tune.
    void OnPlayerEvent(const CMidiPlayer::Event& event);
    // Forgets what plays; strNews ("Ended", "Stopped", or empty) is what the
    // status line says of it from now on.
    void SetIdle(const QString& strNews);

    std::atomic<bool> m_bClosing{false}; // the destructor runs: the worker posts nothing
    std::unique_ptr<CMidiPlayer> m_pPlayer;
    std::uint64_t m_nCurrentID = 0; // the tune asked for last; 0 when idle
    QPointer<QWidget> m_pOwner;
    QString m_strPath;
    QString m_strTitle;
    long m_nTuneID = 0;
    QString m_strNews; // "Ended" or "Stopped" once idle; empty otherwise
    bool m_bSounding = false; // the audio output is open: the clock runs
    double m_dStartSeconds = 0.0;
    double m_dTotalSeconds = 0.0;
    QElapsedTimer m_Clock; // since the tune began to sound
    QTimer m_Ticker;       // the status line's seconds while a tune sounds
    bool m_bQuiet = false; // the current tune was started with PlayQuietly
    SynthSettings m_Overrides;
};
