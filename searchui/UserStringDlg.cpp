// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "UserStringDlg.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <stdexcept>

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include "DBException.h"
#include "EarMatch.h"
#include "EarScan.h"
#include "MidiKeyboardInput.h"
#include "NoteKeyboard.h"
#include "SingDlg.h"
#include "TunePlayer.h"
#include "DialogUnits.h"
#include "GetDirDlg.h"
#include "MessageBox.h"
#include "NearMatcher.h"
#include "SearchFlags.h"
#include "StatusControl.h"
#include "resource.h"

namespace {

struct BoxPlace {
    int x, y, cx;
};

// Note boxes 1 to 12 in dialog units: three rows of four.
constexpr std::array<BoxPlace, UserStringDlg::kNoteBoxes> kBoxes{{
    {40, 34, 32}, {91, 34, 32}, {143, 34, 31}, {195, 34, 32},
    {40, 61, 31}, {91, 61, 31}, {143, 61, 31}, {195, 61, 31},
    {40, 86, 31}, {91, 86, 31}, {143, 86, 31}, {195, 86, 31},
}};

// An editable note box: typing keeps the typed text and clears the list
// selection; only picking an item from the list selects it.
QComboBox* MakeNoteBox(QWidget* pParent)
{
    auto* pBox = new QComboBox(pParent);
    pBox->setEditable(true);
    pBox->setInsertPolicy(QComboBox::NoInsert);
    pBox->setCompleter(nullptr);
    pBox->setMaxVisibleItems(UserStringDlg::kNoteBoxes);
    QLineEdit* pEdit = pBox->lineEdit();
    // The box would otherwise select an item equal to the typed text when the
    // edit loses the focus, turning a typed note into a picked one.
    QObject::disconnect(pEdit, &QLineEdit::editingFinished, pBox, nullptr);
    QObject::connect(pEdit, &QLineEdit::textEdited, pBox, [pBox, pEdit](const QString& text) {
        if (pBox->currentIndex() == -1)
            return;
        const int nCursor = pEdit->cursorPosition();
        const QSignalBlocker block(pBox);
        pBox->setCurrentIndex(-1);
        pEdit->setText(text);
        pEdit->setCursorPosition(nCursor);
    });
    return pBox;
}

} // namespace

UserStringDlg::UserStringDlg(std::vector<long>* pTuneIDs, std::string* pMelodyText, bool bDirectory,
                             std::vector<std::string>* pFoundFiles, QWidget* pParent)
    : CDialogBase(pParent),
      CMelodySearch(pTuneIDs, pMelodyText, bDirectory, pFoundFiles, this)
{
    setObjectName(QStringLiteral("IDD_SEARCH_MELODY"));
    setWindowTitle(tr("Search Melody"));

    const CDialogUnits du(this);
    // The row of "Wrong notes allowed" below the buttons makes the dialog 12
    // units taller than the layout of the other controls needs.
    // The contour's row, the on-screen keyboard and the MIDI keyboard's row
    // add rows of their own at the bottom.
    setFixedSize(du.Size(268, 250));

    m_pPrompt = new QLabel(tr("&Enter the Melody Notes to Search "), this);
    m_pPrompt->setGeometry(du.Rect(16, 15, 110, 8));

    for (int i = 0; i < kNoteBoxes; ++i) {
        QComboBox* pBox = MakeNoteBox(this);
        pBox->setObjectName(QStringLiteral("IDC_NOTE%1").arg(i + 1));
        const BoxPlace& place = kBoxes[static_cast<size_t>(i)];
        pBox->setGeometry(du.X(place.x), du.Y(place.y), du.X(place.cx),
                          std::max(pBox->sizeHint().height(), du.Y(12)));
        m_noteBoxes[static_cast<size_t>(i)] = pBox;
    }

    m_pAllKeys = new QCheckBox(tr("&Try in every key signature"), this);
    m_pAllKeys->setObjectName(QStringLiteral("IDC_ALL_KEYS"));
    m_pAllKeys->setGeometry(du.Rect(40, 109, 97, 10));

    m_pIgnoreHarmony = new QCheckBox(tr("&Ignore harmony notes"), this);
    m_pIgnoreHarmony->setObjectName(QStringLiteral("IDC_IGNORE_HARMONY"));
    m_pIgnoreHarmony->setGeometry(du.Rect(143, 109, 84, 10));

    // Near matches: how many wrong notes a hit may have, in a row of its own
    // under the check boxes and the buttons (which keep their places), from
    // the check boxes' left edge.
    m_pWrongNotesLabel = new QLabel(tr("&Wrong notes allowed"), this);
    m_pWrongNotesLabel->setGeometry(du.Rect(40, 152, 70, 8));
    m_pWrongNotesBox = new QSpinBox(this);
    m_pWrongNotesBox->setObjectName(QStringLiteral("IDC_WRONG_NOTES"));
    m_pWrongNotesBox->setRange(0, kMaxWrongNotes);
    m_pWrongNotesBox->setValue(0);
    m_pWrongNotesLabel->setBuddy(m_pWrongNotesBox);

    // A desktop font wider than the layout's own must not cut the texts off.
    for (QWidget* pText : {static_cast<QWidget*>(m_pPrompt), static_cast<QWidget*>(m_pAllKeys),
                           static_cast<QWidget*>(m_pIgnoreHarmony), static_cast<QWidget*>(m_pWrongNotesLabel)}) {
        if (pText->sizeHint().width() > pText->width())
            pText->resize(pText->sizeHint().width(), pText->height());
    }
    const int nSpinHeight = std::max(m_pWrongNotesBox->sizeHint().height(), du.Y(12));
    m_pWrongNotesBox->setGeometry(m_pWrongNotesLabel->geometry().right() + du.X(6),
                                  m_pWrongNotesLabel->geometry().center().y() - nSpinHeight / 2,
                                  std::max(m_pWrongNotesBox->sizeHint().width(), du.X(26)), nSpinHeight);

    // No default button: Enter searches from anywhere but Cancel (keyPressEvent).
    m_pSearch = AddButton(tr("&Search"), QStringLiteral("IDC_SEARCH"), du.Rect(64, 128, 50, 16));
    connect(m_pSearch, &QPushButton::clicked, this, &UserStringDlg::OnSearch);

    m_pCancel = AddButton(tr("Cancel"), QStringLiteral("IDCANCEL"), du.Rect(152, 128, 50, 16));
    connect(m_pCancel, &QPushButton::clicked, this, &UserStringDlg::reject);

    // Searching by ear: the recording dialog's button beside "Wrong notes
    // allowed", the keyboard under everything else.
    m_pSing = AddButton(tr("Sin&g or Hum..."), QStringLiteral("IDC_SING"), du.Rect(172, 148, 72, 14));
    if (m_pSing->sizeHint().width() > m_pSing->width())
        m_pSing->resize(m_pSing->sizeHint().width(), m_pSing->height());
    connect(m_pSing, &QPushButton::clicked, this, &UserStringDlg::OnSingOrHum);
    // A contour for people who remember only up and down: a Parsons code.
    m_pContourLabel = new QLabel(tr("C&ontour"), this);
    m_pContourLabel->setGeometry(du.Rect(40, 171, 30, 8));
    if (m_pContourLabel->sizeHint().width() > m_pContourLabel->width())
        m_pContourLabel->resize(m_pContourLabel->sizeHint().width(), m_pContourLabel->height());
    m_pContour = new QLineEdit(this);
    m_pContour->setObjectName(QStringLiteral("IDC_CONTOUR"));
    m_pContour->setPlaceholderText(QStringLiteral("*UDRU"));
    m_pContour->setToolTip(tr("How each note goes from the one before: U up, D down, R the same"));
    m_pContour->setAccessibleName(tr("Contour"));
    const int nEditHeight = std::max(m_pContour->sizeHint().height(), du.Y(12));
    const int nContourLeft = std::max(du.X(76), m_pContourLabel->geometry().right() + du.X(4));
    m_pContour->setGeometry(nContourLeft, m_pContourLabel->geometry().center().y() - nEditHeight / 2,
                            du.X(168) - nContourLeft, nEditHeight);
    m_pContourLabel->setBuddy(m_pContour);
    m_pSearchContour = AddButton(tr("Search Contour"), QStringLiteral("IDC_SEARCH_CONTOUR"), du.Rect(172, 168, 72, 14));
    if (m_pSearchContour->sizeHint().width() > m_pSearchContour->width())
        m_pSearchContour->resize(m_pSearchContour->sizeHint().width(), m_pSearchContour->height());
    connect(m_pSearchContour, &QPushButton::clicked, this, &UserStringDlg::OnSearchContour);

    m_pKeyboard = new CNoteKeyboard(this);
    m_pKeyboard->setGeometry(du.Rect(16, 188, 236, 38));
    m_pKeyboard->setAccessibleName(tr("Keyboard"));
    connect(m_pKeyboard, &CNoteKeyboard::NotePlayed, this, &UserStringDlg::OnKeyboardNote);
    connect(m_pKeyboard, &CNoteKeyboard::BackspacePressed, this, &UserStringDlg::OnKeyboardBackspace);
    // A MIDI keyboard plugged in plays into the boxes as the keys on screen do.
    m_pMidiLabel = new QLabel(this);
    m_pMidiLabel->setObjectName(QStringLiteral("IDC_MIDI_INPUT"));
    m_pMidiLabel->setTextFormat(Qt::PlainText);
    m_pMidiLabel->setGeometry(du.Rect(16, 233, 150, 8));
    m_pMidiButton = AddButton(tr("MIDI &Keyboard..."), QStringLiteral("IDC_MIDI_KEYBOARD"), du.Rect(172, 230, 72, 14));
    if (m_pMidiButton->sizeHint().width() > m_pMidiButton->width())
        m_pMidiButton->resize(m_pMidiButton->sizeHint().width(), m_pMidiButton->height());
    connect(m_pMidiButton, &QPushButton::clicked, this, &UserStringDlg::OnMidiKeyboard);
    // The keys pressed wait for the dialog in the input's ring: the MIDI
    // library's thread (JACK's real-time one) never waits for the dialog's.
    // Taken every 10 ms, a key shows well before the next is played.
    m_pMidiKeys = new QTimer(this);
    m_pMidiKeys->setInterval(10);
    connect(m_pMidiKeys, &QTimer::timeout, this, [this] {
        if (m_pMidiInput)
            m_pMidiInput->TakeKeys([this](int nKey) { OnKeyboardNote(nKey); });
    });
    OpenMidiInput(nullptr, false);
    // A note that cannot sound says why once; the keyboard goes on silently.
    connect(&CTunePlayer::Instance(), &CTunePlayer::PlayFailed, this, [this](QWidget* pOwner, const QString& strWhy) {
        if (pOwner != this || m_bKeysSilent)
            return;
        m_bKeysSilent = true;
        // The player names the note's own file first: of no use here.
        const qsizetype nAfterFile = strWhy.indexOf(QStringLiteral(".mid: "));
        const QString strReason = nAfterFile < 0 ? strWhy : strWhy.mid(nAfterFile + 6);
        MessageBox(this,
                   tr("The keyboard's notes cannot be heard: %1\nThe keys still enter their notes.").arg(strReason).toStdString(),
                   tr("Search Melody").toStdString(), MB_OK | MB_ICONEXCLAMATION);
    });

    // The prompt leads to the first note box; each box is named for a screen
    // reader. The tab order follows the layout: the boxes row by row, the
    // check boxes, the buttons, then "Wrong notes allowed" under them.
    m_pPrompt->setBuddy(m_noteBoxes[0]);
    for (int i = 0; i < kNoteBoxes; ++i)
        m_noteBoxes[static_cast<size_t>(i)]->setAccessibleName(tr("Note %1").arg(i + 1));
    std::vector<QWidget*> tabOrder(m_noteBoxes.begin(), m_noteBoxes.end());
    tabOrder.insert(tabOrder.end(),
                    {m_pAllKeys, m_pIgnoreHarmony, m_pSearch, m_pCancel, m_pWrongNotesBox, m_pSing, m_pContour,
                     m_pSearchContour, m_pKeyboard, m_pMidiButton});
    for (size_t i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

UserStringDlg::~UserStringDlg() = default;

void UserStringDlg::OnKeyboardNote(int nMidi)
{
    for (QComboBox* pBox : m_noteBoxes) {
        if (pBox->currentText().trimmed().isEmpty()) {
            const QSignalBlocker block(pBox);
            pBox->setCurrentIndex(-1);
            pBox->setEditText(QString::fromStdString(CNoteEntry::NoteListItems()[static_cast<std::size_t>(nMidi % 12)]));
            break;
        }
    }
    // The note sounds briefly through the player: a file of that one note.
    if (!m_pKeyNotes)
        m_pKeyNotes = std::make_unique<QTemporaryDir>();
    if (!m_pKeyNotes->isValid())
        return;
    const QString strPath = m_pKeyNotes->filePath(QStringLiteral("key%1.mid").arg(nMidi));
    if (!QFileInfo::exists(strPath)) {
        const auto key = static_cast<char>(nMidi);
        // One track, 96 ticks a quarter: the note for a quarter at 120 a minute.
        const char track[] = {0, '\x90', key, 100, 96, '\x80', key, 0, 0, '\xff', 0x2f, 0};
        QByteArray bytes("MThd\0\0\0\x06\0\0\0\x01\0\x60MTrk\0\0\0", 21);
        bytes.append(static_cast<char>(sizeof track));
        bytes.append(track, sizeof track);
        QFile file(strPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return;
    }
    if (!m_bKeysSilent)
        CTunePlayer::Instance().PlayQuietly(this, strPath, QString::fromStdString(NoteName(nMidi)));
}

void UserStringDlg::OnKeyboardBackspace()
{
    for (auto it = m_noteBoxes.rbegin(); it != m_noteBoxes.rend(); ++it) {
        if (!(*it)->currentText().trimmed().isEmpty()) {
            const QSignalBlocker block(*it);
            (*it)->setCurrentIndex(-1);
            (*it)->setEditText(QString());
            return;
        }
    }
}

void UserStringDlg::OnSingOrHum()
{
    if (m_bRunning)
        return;
    CSingDlg dlg(this);
    if (dlg.exec() != QDialog::Accepted || dlg.Heard().notes.empty())
        return;
    SearchHeard(dlg.Heard().notes);
}

void UserStringDlg::SearchHeard(const std::vector<CHeardNote>& notes)
{
    // The names in the boxes show what was heard; the search uses every note.
    std::string strText;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const std::string strName = NoteName(notes[i].nMidi);
        const std::string strLetters = strName.substr(0, strName.find_first_of("-0123456789"));
        if (i < m_noteBoxes.size()) {
            QComboBox* pBox = m_noteBoxes[i];
            const QSignalBlocker block(pBox);
            pBox->setCurrentIndex(-1);
            pBox->setEditText(QString::fromStdString(strLetters));
        }
        strText += (strText.empty() ? "" : " ") + strLetters;
    }
    for (std::size_t i = notes.size(); i < m_noteBoxes.size(); ++i) {
        const QSignalBlocker block(m_noteBoxes[i]);
        m_noteBoxes[i]->setCurrentIndex(-1);
        m_noteBoxes[i]->setEditText(QString());
    }
    const std::string strCode = MelodyCodeOfNotes(notes);
    SearchRanked(strCode, strText, MaxEarDistance(strCode.size()), false);
}

void UserStringDlg::OnSearchContour()
{
    if (m_bRunning)
        return;
    std::string strContour;
    try {
        strContour = ParseContour(m_pContour->text().toStdString());
    } catch (const std::invalid_argument& e) {
        std::string strWhy = e.what();
        strWhy[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(strWhy[0])));
        MessageBox(this, strWhy + ".", tr("Contour").toStdString(), MB_OK | MB_ICONEXCLAMATION);
        m_pContour->setFocus();
        m_pContour->selectAll();
        return;
    }
    SearchRanked(strContour, "*" + strContour, MaxEarDistance(strContour.size()), true);
}

void UserStringDlg::SearchRanked(const std::string& strMelodyCode, const std::string& strText, int nMaxDistance,
                                 bool bContour)
{
    m_bContour = bContour;
    m_bByEar = true;
    // Every key, the melody line, ranked by distance: as midisearch --hum
    // and --contour. m_strMelodyCode is what the hits are found again by.
    m_pAllKeys->setChecked(true);
    m_pIgnoreHarmony->setChecked(true);
    m_strMelodyCode = strMelodyCode;
    *m_pMelodyText = strText;
    m_nWrongNotes = nMaxDistance;
    const auto pScanner = std::make_shared<const CEarScanner>(strMelodyCode, bContour);
    // Lines further than the distance allowed need not be scored in full.
    m_matchFileCode = [pScanner, nMaxDistance](const std::string& fileCode) {
        return pScanner->DistanceOfLetters(fileCode, nMaxDistance);
    };
    m_matchFileClasses = [pScanner, nMaxDistance](std::string_view classes) {
        return pScanner->DistanceOfClasses(classes, nMaxDistance);
    };
    struct Clear {
        UserStringDlg* pDlg;
        ~Clear()
        {
            pDlg->m_matchFileCode = nullptr;
            pDlg->m_matchFileClasses = nullptr;
        }
    } clear{this};
    SearchAndClose();
}

void UserStringDlg::FillNoteList(QComboBox* pBox)
{
    const QSignalBlocker block(pBox);
    for (const std::string& note : CNoteEntry::NoteListItems())
        pBox->addItem(QString::fromLocal8Bit(note));
    pBox->setCurrentIndex(-1);
    pBox->setEditText(QString());
}

bool UserStringDlg::OpenMidiInput(const CMidiInputPort* pPort, bool bSayWhy)
{
    m_pMidiInput.reset();
    if (pPort) {
        try {
            m_pMidiInput = std::make_unique<CMidiKeyboardInput>(*pPort);
        } catch (const std::exception& e) {
            if (bSayWhy)
                MessageBox(this, tr("The MIDI keyboard cannot be used: %1").arg(QString::fromLocal8Bit(e.what())).toStdString(),
                           tr("MIDI Keyboard").toStdString(), MB_OK | MB_ICONEXCLAMATION);
        }
    }
    if (m_pMidiInput)
        m_pMidiKeys->start();
    else
        m_pMidiKeys->stop();
    m_pMidiLabel->setText(m_pMidiInput ? tr("MIDI keyboard: %1").arg(QString::fromLocal8Bit(m_pMidiInput->Port().Label()))
                                       : tr("No MIDI keyboard"));
    return m_pMidiInput != nullptr;
}

void UserStringDlg::OnMidiKeyboard()
{
    const std::vector<CMidiInputPort> ports = ListMidiInputs();
    if (ports.empty()) {
        OpenMidiInput(nullptr, false);
        MessageBox(this,
                   tr("No MIDI keyboard was found: plug one in (or start the program that plays into the ALSA "
                      "sequencer or JACK) and try again. The keys on screen work without one.")
                       .toStdString(),
                   tr("MIDI Keyboard").toStdString(), MB_OK | MB_ICONINFORMATION);
        return;
    }
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("IDM_MIDI_INPUTS"));
    for (std::size_t i = 0; i < ports.size(); ++i) {
        QAction* pAction = menu.addAction(QString::fromLocal8Bit(ports[i].Label()));
        pAction->setCheckable(true);
        pAction->setChecked(m_pMidiInput && m_pMidiInput->Port().strName == ports[i].strName &&
                            m_pMidiInput->Port().nApi == ports[i].nApi);
        pAction->setData(static_cast<int>(i));
    }
    menu.addSeparator();
    QAction* pNone = menu.addAction(tr("None"));
    pNone->setCheckable(true);
    pNone->setChecked(!m_pMidiInput);
    const QAction* pChosen = menu.exec(m_pMidiButton->mapToGlobal(QPoint(0, m_pMidiButton->height())));
    if (!pChosen)
        return;
    if (pChosen == pNone)
        OpenMidiInput(nullptr, false);
    else
        OpenMidiInput(&ports[static_cast<std::size_t>(pChosen->data().toInt())], true);
}

bool UserStringDlg::OnInitDialog()
{
    // The first MIDI keyboard found is used without asking; none is no error.
    if (!m_pMidiInput) {
        const std::vector<CMidiInputPort> ports = ListMidiInputs();
        const std::optional<CMidiInputPort> port = DefaultMidiInput(ports);
        OpenMidiInput(port ? &*port : nullptr, false);
    }
    m_pAllKeys->setChecked(true);
    m_pIgnoreHarmony->setChecked(true);
    FillNoteList(m_noteBoxes[0]);
    m_noteBoxes[0]->setFocus();
    for (int i = 1; i < kNoteBoxes; ++i)
        FillNoteList(m_noteBoxes[static_cast<size_t>(i)]);
    return true;
}

template <class Run>
void UserStringDlg::RunSearch(Run run)
{
    m_bRunning = true;
    m_pSearch->setEnabled(false);
    m_pCancel->setEnabled(false);
    m_pSearchContour->setEnabled(false);
    struct Restore {
        UserStringDlg* pDlg;
        ~Restore()
        {
            pDlg->m_bRunning = false;
            pDlg->m_pSearch->setEnabled(true);
            pDlg->m_pCancel->setEnabled(true);
            pDlg->m_pSearchContour->setEnabled(true);
        }
    } restore{this};
    run();
}

void UserStringDlg::OnSearch()
{
    // A press delivered while a run pumps events does not start a second run.
    if (m_bRunning)
        return;

    BeginPress();
    m_bContour = false;
    m_bByEar = false;
    for (int i = 0; i < kNoteBoxes; ++i) {
        QComboBox* pBox = m_noteBoxes[static_cast<size_t>(i)];
        const std::string strText = pBox->currentText().toLocal8Bit().toStdString();
        const int nSelection = pBox->currentIndex();
        if (!ValidateEntry(strText, nSelection)) {
            if (i > 0)
                pBox->setFocus();
            return;
        }
        if (i == 0)
            AddNote(strText, nSelection);
    }
    // A number typed in the box counts even before it has been confirmed.
    m_pWrongNotesBox->interpretText();
    m_nWrongNotes = m_pWrongNotesBox->value();
    if (!ValidateWrongNotes(m_nWrongNotes)) {
        m_pWrongNotesBox->setFocus();
        return;
    }

    SearchAndClose();
}

void UserStringDlg::SearchAndClose()
{
    try {
        if (m_bDirectory) {
            RunSearch([this] { SearchDirectories(); });
            if (g_bSearchAborted)
                return;
        } else {
            RunSearch([this] { SearchCatalogue(); });
        }
    } catch (const CDBException& e) {
        // A database failure in the middle of a run ends the command; the
        // dialog stays open.
        MessageBox(this, e.GetErrorMessage(), kAppTitle, MB_OK | MB_ICONSTOP);
        return;
    }
    done(IDOK);
}

void UserStringDlg::done(int nResult)
{
    if (m_bRunning)
        return;
    QDialog::done(nResult);
}

void UserStringDlg::keyPressEvent(QKeyEvent* pEvent)
{
    // Enter presses the focused button (Search runs the search, Cancel
    // closes); anywhere else it searches as Search does. (The on-screen
    // keyboard keeps Enter to itself: it plays the focused key.)
    if (IsPlainEnter(pEvent)) {
        pEvent->accept();
        if (ClickFocusedButton(this))
            return;
        if (focusWidget() == m_pContour)
            OnSearchContour();
        else
            OnSearch();
        return;
    }
    QDialog::keyPressEvent(pEvent);
}

void UserStringDlg::closeEvent(QCloseEvent* pEvent)
{
    if (m_bRunning) {
        pEvent->ignore();
        return;
    }
    QDialog::closeEvent(pEvent);
}

// The note entry's fixed messages and captions (CNoteEntry::kEnterMelody...),
// listed here for the translators; ShowMessage looks each text up as it comes.
[[maybe_unused]] constexpr const char* kNoteEntryTexts[] = {
    QT_TRANSLATE_NOOP("CNoteEntry", "Enter a Melody"), QT_TRANSLATE_NOOP("CNoteEntry", "No Input"),
    QT_TRANSLATE_NOOP("CNoteEntry", "Only Two Characters Allowed"), QT_TRANSLATE_NOOP("CNoteEntry", "Invalid Note"),
    QT_TRANSLATE_NOOP("CNoteEntry", "Input Error")};

void UserStringDlg::ShowMessage(const std::string& text, const std::string& caption)
{
    const auto translated = [](const std::string& str) {
        return QCoreApplication::translate("CNoteEntry", str.c_str()).toStdString();
    };
    MessageBox(this, translated(text), translated(caption), MB_OK);
}

void UserStringDlg::FocusFirstBox()
{
    m_noteBoxes[0]->setFocus();
}

bool UserStringDlg::IsEveryKeyChecked()
{
    return m_pAllKeys->isChecked();
}

bool UserStringDlg::IsIgnoreHarmonyChecked()
{
    return m_pIgnoreHarmony->isChecked();
}

CRefPtr<IStatusStrip> UserStringDlg::CreateStatusStrip()
{
    CStatusControlPtr pStatusCtrl = new CStatusControl;
    if (!pStatusCtrl->Create("STATUS", CStatusControl::WS_CHILD | CStatusControl::WS_VISIBLE,
                             QRect(0, 0, 210, 22), this, 0))
        return {};
    return CRefPtr<IStatusStrip>(pStatusCtrl.get());
}

int UserStringDlg::RunSearchDirectoryDialog(std::vector<std::string>* pFileList,
                                            std::vector<std::string>& foundFiles)
{
    m_searchedFolders.clear();
    CGetDirDlg dlg(pFileList, this);
    const int nResult = dlg.DoModal();
    // The list handed over may belong to the dialog's tree: copy it before the
    // dialog goes, and with it the ticked folders it walked.
    if (nResult == IDCANCEL && !g_bSearchAborted && dlg.m_pFileList) {
        foundFiles = *dlg.m_pFileList;
        for (unsigned i = 0; i < g_nFolderCount; ++i)
            m_searchedFolders.push_back(dlg.m_tree.GetFolderAt(i));
    }
    return nResult;
}

int UserStringDlg::ShowMessageBox(const std::string& text, const std::string& caption, unsigned style)
{
    return MessageBox(this, text, caption, style);
}
