// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Sing or Hum...": records a tune from the desktop's sound input (at most
// 20 seconds) or takes it from an audio file, shows the pitch heard over time
// with the notes found drawn on it, and hands the notes to Search Melody.

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "Transcriber.h"

class QAudioDevice;
class QAudioSource;
class QIODevice;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

// The pitch track and the notes heard, drawn: pitch upwards, time to the
// right, each note a bar with its name.
class CPitchView : public QWidget {
    Q_OBJECT
public:
    explicit CPitchView(QWidget* pParent = nullptr);
    void SetTranscription(const CTranscription* pHeard);

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    const CTranscription* m_pHeard = nullptr;
};

class CSingDlg : public QDialog {
    Q_OBJECT
public:
    // The longest recording taken.
    static constexpr int kMaxRecordingSeconds = 20;

    explicit CSingDlg(QWidget* pParent = nullptr);
    ~CSingDlg() override;

    // What was heard last (empty before anything was recorded or opened).
    const CTranscription& Heard() const { return m_heard; }

    // Asks for the audio file that "Open Audio File..." opens; empty for none.
    // Tests replace it.
    static std::function<QString(QWidget* pParent)> s_chooseAudioFile;
    // The sound input that Record records from (the desktop's default); a
    // null device when there is none. Tests replace it.
    static std::function<QAudioDevice()> s_inputDevice;

    void OnRecord();
    void OnOpenAudioFile();
    void OnTryAgain();

private:
    void StopRecording();
    void TakeSamples();
    // Shows what was heard in the picture and the text, and enables Search
    // when there are notes to search with.
    void ShowHeard(const CRecording& recording);
    void Reset();

    CPitchView* m_pPicture;
    QLabel* m_pHeardText;
    QProgressBar* m_pLevel;
    QPushButton* m_pRecord;
    QPushButton* m_pTryAgain;
    QPushButton* m_pOpen;
    QPushButton* m_pSearch;
    QPushButton* m_pCancel;
    QTimer* m_pLimit;

    std::unique_ptr<QAudioSource> m_pSource;
    QIODevice* m_pInput = nullptr; // owned by m_pSource
    int m_nRate = 0;
    bool m_bFloat = false;
    int m_nChannels = 1;
    std::vector<float> m_samples;
    CTranscription m_heard;
};
