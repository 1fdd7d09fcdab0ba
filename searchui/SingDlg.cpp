// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SingDlg.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaDevices>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "AudioFile.h"
#include "MessageBox.h"

namespace {

// QT_TRANSLATE_NOOP only marks the text for translation; tr(kPrompt) looks it up at run time, so
// the context has to remain the class name. The 20 seconds are plain text and do not follow
// kMaxRecordingSeconds.
const char* const kPrompt = QT_TRANSLATE_NOOP("CSingDlg", "Press Record and sing, hum or whistle the tune (at most 20 seconds), "
                            "or open a recording.");

} // namespace

// A replaceable function, so the file can be chosen without the system's dialog. It returns an
// empty string when the person cancels.
std::function<QString(QWidget*)> CSingDlg::s_chooseAudioFile = [](QWidget* pParent) {
    return QFileDialog::getOpenFileName(pParent, CSingDlg::tr("Open Audio File"), QString(),
                                        CSingDlg::tr("Recordings (*.wav *.flac *.ogg *.oga *.aiff *.aif);;"
                                                                "All files (*)"));
};

// Asked anew at each start of a recording, so a microphone connected while the dialog is open is
// found. A null device means there is no input.
std::function<QAudioDevice()> CSingDlg::s_inputDevice = [] { return QMediaDevices::defaultAudioInput(); };

CPitchView::CPitchView(QWidget* pParent) : QWidget(pParent)
{
    setMinimumSize(420, 160);
    // Qt then does not clear the background before painting, so paintEvent has to cover the whole
    // widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Keeps the pointer and copies nothing: the transcription has to outlive its use here, and after a
// change to it this must be called again to repaint. Null shows an empty picture.
void CPitchView::SetTranscription(const CTranscription* pHeard)
{
    m_pHeard = pHeard;
    update();
}

// Paints from back to front: background and frame, lines at each C, bars for the notes, then the
// pitch track on top. Pitches are in semitones numbered as MIDI notes, with fractions.
void CPitchView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    painter.setPen(palette().mid().color());
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (!m_pHeard || m_pHeard->frames.empty())
        return;
    // The range of pitches shown: the notes and the voiced frames, with room.
    float fLow = 200;
    // The two limits start the wrong way round, as an empty range, and the first voiced frame
    // pulls both to its pitch. A frame with a pitch of 0 or less has no pitch to show.
    float fHigh = 0;
    for (const CPitchFrame& f : m_pHeard->frames) {
        if (f.fPitch > 0) {
            fLow = std::min(fLow, f.fPitch);
            fHigh = std::max(fHigh, f.fPitch);
        }
    }
    // Still 0 when no frame was voiced, and then there is no range to scale to.
    if (fHigh <= 0)
        return;
    // Rounds outwards and adds two semitones on each side: pitches from 57.3 to 64.8 show 55 to
    // 67. Even a single steady pitch gets a range of at least four, so the division in y is never
    // by zero.
    fLow = std::floor(fLow) - 2;
    fHigh = std::ceil(fHigh) + 2;
    // The extra hundredth keeps the duration above zero when the only frame is at time 0.
    const double dSeconds = m_pHeard->frames.back().dTime + 0.01;
    // The 30 pixels on the left hold the note names, which are drawn from x = 2.
    const QRectF area = QRectF(rect()).adjusted(30, 8, -8, -8);
    auto x = [&](double t) { return area.left() + area.width() * t / dSeconds; };
    // Screen coordinates grow downwards, so higher pitches are subtracted from the bottom: in a
    // range of 55 to 67, pitch 61 lies halfway up.
    auto y = [&](double p) { return area.bottom() - area.height() * (p - fLow) / (fHigh - fLow); };
    // A line at every C, named.
    painter.setFont(font());
    for (int n = static_cast<int>(std::ceil(fLow)); n <= static_cast<int>(fHigh); ++n) {
        // MIDI numbers that are multiples of 12 are the Cs, so a range of 55 to 67 gets one line,
        // at 60.
        if (n % 12 != 0)
            continue;
        painter.setPen(palette().midlight().color());
        painter.drawLine(QPointF(area.left(), y(n)), QPointF(area.right(), y(n)));
        painter.setPen(palette().text().color());
        painter.drawText(QPointF(2, y(n) + 4), QString::fromStdString(NoteName(n)));
    }
    // The notes found: bars at their semitone (in the singer's tuning).
    painter.setRenderHint(QPainter::Antialiasing);
    for (const CHeardNote& note : m_pHeard->notes) {
        // Shifting the bar by the tuning lets the pitch track run through it even if the whole
        // tune was sung a little sharp or flat. Note 60 with a tuning of 0.2 spans 59.75 to 60.65;
        // the label still names note 60.
        const double dPitch = note.nMidi + m_pHeard->dTuning;
        const QRectF bar(QPointF(x(note.dStart), y(dPitch + 0.45)), QPointF(x(note.dStart + note.dDuration), y(dPitch - 0.45)));
        painter.fillRect(bar, QColor(80, 140, 230, 110));
        painter.setPen(palette().text().color());
        painter.drawText(bar.topLeft() + QPointF(1, -2), QString::fromStdString(NoteName(note.nMidi)));
    }
    // The pitch track.
    painter.setPen(QPen(QColor(200, 40, 40), 2));
    QPointF previous;
    bool bPrevious = false;
    for (const CPitchFrame& f : m_pHeard->frames) {
        // An unvoiced frame breaks the line, so that notes on both sides of a pause are not
        // joined.
        if (f.fPitch <= 0) {
            bPrevious = false;
            continue;
        }
        const QPointF point(x(f.dTime), y(f.fPitch));
        if (bPrevious)
            painter.drawLine(previous, point);
        previous = point;
        bPrevious = true;
    }
}

CSingDlg::CSingDlg(QWidget* pParent) : QDialog(pParent)
{
    setObjectName(QStringLiteral("IDD_SING"));
    setWindowTitle(tr("Sing or Hum"));

    m_pPicture = new CPitchView(this);
    m_pPicture->setObjectName(QStringLiteral("IDC_PITCH"));
    m_pHeardText = new QLabel(tr(kPrompt), this);
    m_pHeardText->setObjectName(QStringLiteral("IDC_HEARD"));
    m_pHeardText->setWordWrap(true);
    m_pLevel = new QProgressBar(this);
    m_pLevel->setObjectName(QStringLiteral("IDC_LEVEL"));
    // One step per decibel from -60 to 0, matching the value TakeSamples sets.
    m_pLevel->setRange(0, 60);
    m_pLevel->setTextVisible(false);
    m_pLevel->setValue(0);

    m_pRecord = new QPushButton(tr("&Record"), this);
    m_pRecord->setObjectName(QStringLiteral("IDC_RECORD"));
    m_pTryAgain = new QPushButton(tr("&Try again"), this);
    m_pTryAgain->setObjectName(QStringLiteral("IDC_TRY_AGAIN"));
    m_pOpen = new QPushButton(tr("&Open Audio File..."), this);
    m_pOpen->setObjectName(QStringLiteral("IDC_OPEN_AUDIO"));
    m_pSearch = new QPushButton(tr("&Search"), this);
    m_pSearch->setObjectName(QStringLiteral("IDC_SEARCH"));
    m_pCancel = new QPushButton(tr("Cancel"), this);
    m_pCancel->setObjectName(QStringLiteral("IDCANCEL"));
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter would then press one
    // of them.
    for (QPushButton* pButton : {m_pRecord, m_pTryAgain, m_pOpen, m_pSearch, m_pCancel})
        pButton->setAutoDefault(false);

    auto* pButtons = new QHBoxLayout;
    pButtons->addWidget(m_pRecord);
    pButtons->addWidget(m_pTryAgain);
    pButtons->addWidget(m_pOpen);
    pButtons->addStretch();
    pButtons->addWidget(m_pSearch);
    pButtons->addWidget(m_pCancel);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pPicture, 1);
    pLayout->addWidget(m_pLevel);
    pLayout->addWidget(m_pHeardText);
    pLayout->addLayout(pButtons);

    m_pLimit = new QTimer(this);
    m_pLimit->setSingleShot(true);
    connect(m_pLimit, &QTimer::timeout, this, &CSingDlg::StopRecording);
    connect(m_pRecord, &QPushButton::clicked, this, &CSingDlg::OnRecord);
    connect(m_pTryAgain, &QPushButton::clicked, this, &CSingDlg::OnTryAgain);
    connect(m_pOpen, &QPushButton::clicked, this, &CSingDlg::OnOpenAudioFile);
    connect(m_pSearch, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Comes last because it sets the state of the widgets made above.
    Reset();
}

CSingDlg::~CSingDlg()
{
    // A dialog destroyed in mid-recording still has its source. It is stopped directly, as
    // StopRecording would also transcribe the samples and update the widgets.
    if (m_pSource)
        m_pSource->stop();
}

// Returns to the state before anything was heard. It leaves the audio source and the Record and
// Open buttons alone, so it is for use while no recording runs.
void CSingDlg::Reset()
{
    m_heard = CTranscription{};
    m_samples.clear();
    m_pPicture->SetTranscription(nullptr);
    m_pHeardText->setText(tr(kPrompt));
    m_pSearch->setEnabled(false);
    m_pTryAgain->setEnabled(false);
    m_pLevel->setValue(0);
}

// Starts a recording, or ends the running one, as the same button serves for both. The samples
// then arrive through TakeSamples until StopRecording hands them to ShowHeard.
void CSingDlg::OnRecord()
{
    if (m_pSource) {
        StopRecording();
        return;
    }
    const QAudioDevice device = s_inputDevice();
    // Checked before Reset, so pressing Record without a microphone keeps the tune heard earlier.
    if (device.isNull()) {
        MessageBox(this,
                   tr("No sound input was found: connect a microphone (or check the desktop's sound settings), "
                      "or open a recording with Open Audio File...")
                       .toStdString(),
                   tr("Sing or Hum").toStdString(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    QAudioFormat format;
    format.setSampleRate(16000);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Float);
    // Mono at 16000 Hz is a wish; a device that cannot do it is used in its own format, and
    // TakeSamples mixes its channels down.
    if (!device.isFormatSupported(format))
        format = device.preferredFormat();
    // TakeSamples decodes just these two sample formats, so any other is replaced by Int16.
    if (format.sampleFormat() != QAudioFormat::Float && format.sampleFormat() != QAudioFormat::Int16)
        format.setSampleFormat(QAudioFormat::Int16);
    Reset();
    // The format may not be the one first asked for, so its rate, channels and sample type are
    // kept for decoding and for the transcription.
    m_nRate = format.sampleRate();
    m_nChannels = std::max(1, format.channelCount());
    m_bFloat = format.sampleFormat() == QAudioFormat::Float;
    m_pSource = std::make_unique<QAudioSource>(device, format);
    m_pInput = m_pSource->start();
    if (!m_pInput || m_pSource->error() != QAudio::NoError) {
        // The input device belongs to the source and goes with it, so the pointer is cleared too.
        // An empty m_pSource is also what tells OnRecord that nothing is running.
        m_pSource.reset();
        m_pInput = nullptr;
        MessageBox(this, tr("The sound input could not be opened: it may be in use by another program.").toStdString(),
                   tr("Sing or Hum").toStdString(),
                   MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    connect(m_pInput, &QIODevice::readyRead, this, &CSingDlg::TakeSamples);
    m_pLimit->start(kMaxRecordingSeconds * 1000);
    m_pRecord->setText(tr("Sto&p"));
    // Opening a file now would put its tune in the dialog while the recording still runs.
    m_pOpen->setEnabled(false);
    m_pHeardText->setText(tr("Recording... press Stop at the end of the tune."));
}

// Turns the bytes waiting in the device into mono samples from -1 to 1, appends them to m_samples
// and shows their loudness.
void CSingDlg::TakeSamples()
{
    if (!m_pInput)
        return;
    const QByteArray bytes = m_pInput->readAll();
    const std::size_t nBytesPerSample = m_bFloat ? 4 : 2;
    // A frame is one sample for each channel: 640 bytes of Int16 stereo are 640 / (2 * 2) = 160
    // frames.
    const std::size_t nFrames = static_cast<std::size_t>(bytes.size()) / (nBytesPerSample * m_nChannels);
    double dEnergy = 0;
    for (std::size_t f = 0; f < nFrames; ++f) {
        float fSum = 0;
        for (int c = 0; c < m_nChannels; ++c) {
            // Channels are interleaved: in Int16 stereo, channel 1 of frame 3 starts at byte (3 *
            // 2 + 1) * 2 = 14.
            const char* p = bytes.constData() + (f * m_nChannels + c) * nBytesPerSample;
            if (m_bFloat) {
                float v;
                // Copied out, since the bytes need not be aligned for a float.
                std::memcpy(&v, p, 4);
                fSum += v;
            } else {
                std::int16_t v;
                std::memcpy(&v, p, 2);
                // Maps -32768 to -1 and 32767 to just under 1.
                fSum += v / 32768.0f;
            }
        }
        // The average of the channels; float input may go beyond full scale, which the clamp cuts
        // off.
        const float fSample = std::clamp(fSum / m_nChannels, -1.0f, 1.0f);
        m_samples.push_back(fSample);
        dEnergy += static_cast<double>(fSample) * fSample;
    }
    if (nFrames > 0) {
        // Mean power in decibels, 0 being full scale. A steady level of 0.1 has a power of 0.01,
        // which is -20 dB and shows as about 40 of 60. The tiny addend keeps the logarithm finite
        // for pure silence, which then clamps to 0.
        const double dDb = 10 * std::log10(dEnergy / nFrames + 1e-12);
        m_pLevel->setValue(std::clamp(static_cast<int>(dDb + 60), 0, 60));
    }
    if (m_samples.size() >= static_cast<std::size_t>(m_nRate) * kMaxRecordingSeconds)
        StopRecording();
}

void CSingDlg::StopRecording()
{
    // The button and the timer both lead here; without a running source there is nothing to do.
    if (!m_pSource)
        return;
    TakeSamples();
    m_pLimit->stop();
    m_pSource->stop();
    m_pSource.reset();
    m_pInput = nullptr;
    m_pRecord->setText(tr("&Record"));
    m_pOpen->setEnabled(true);
    m_pLevel->setValue(0);
    ShowHeard(CRecording{std::move(m_samples), m_nRate});
    // A vector that was moved from is valid but its content is unspecified, so it is emptied for
    // the next recording.
    m_samples.clear();
}

void CSingDlg::OnOpenAudioFile()
{
    const QString strPath = s_chooseAudioFile(this);
    // Cancelled: what was heard before stays.
    if (strPath.isEmpty())
        return;
    try {
        // When reading fails, ShowHeard is not reached, and the earlier tune stays beside the
        // message.
        const CRecording recording = ReadAudioFile(strPath.toLocal8Bit().toStdString());
        ShowHeard(recording);
    } catch (const CAudioError& e) {
        MessageBox(this, e.what(), tr("Sing or Hum").toStdString(), MB_OK | MB_ICONEXCLAMATION);
    }
}

void CSingDlg::OnTryAgain()
{
    // Clears first, so the old tune is gone even if OnRecord then finds no input.
    Reset();
    OnRecord();
}

// Where recordings and opened files meet: transcribes, shows the result and decides whether it can
// be searched for.
void CSingDlg::ShowHeard(const CRecording& recording)
{
    m_heard = Transcribe(recording);
    // Set again for each transcription, both because Reset took the pointer away and to have the
    // picture repainted.
    m_pPicture->SetTranscription(&m_heard);
    m_pTryAgain->setEnabled(true);
    // A search needs at least three notes. None and too few get different advice, and the picture
    // still shows what was heard.
    if (m_heard.notes.size() < 3) {
        m_pHeardText->setText(m_heard.notes.empty()
                                  ? tr("No tune was heard: sing or hum a little louder, one note after "
                                                   "another, and try again.")
                                  : tr("Too few notes were heard to search with: try again with a "
                                                   "longer piece of the tune."));
        m_pSearch->setEnabled(false);
        return;
    }
    QString strNotes;
    for (const CHeardNote& note : m_heard.notes)
        strNotes += (strNotes.isEmpty() ? QString() : QStringLiteral(" ")) + QString::fromStdString(NoteName(note.nMidi));
    m_pHeardText->setText(tr("Heard %1 notes: %2").arg(m_heard.notes.size()).arg(strNotes));
    m_pSearch->setEnabled(true);
    // With the focus here the space bar starts the search.
    m_pSearch->setFocus();
}
