// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Search Melody": twelve note boxes, the two search options, Search and
// Cancel, and "Wrong notes allowed" for near matches. A press of Search checks
// the boxes into the melody code and text and the wrong notes allowed against
// the melody, and runs the catalogue or the directory search on the dialog,
// which then closes with IDOK; the caller reads the lists it handed over.
// Enter anywhere but on Cancel and the on-screen keyboard (where it plays the
// focused key) searches as Search does.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DialogBase.h"
#include "MelodySearch.h"
#include "Transcriber.h"

class CMidiKeyboardInput;
struct CMidiInputPort;
class CNoteKeyboard;
class QCheckBox;
class QTemporaryDir;
class QTimer;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class UserStringDlg : public CDialogBase, public CMelodySearch, public IMelodySearchHost {
    Q_OBJECT
public:
    static constexpr int kNoteBoxes = 12;

    // The lists and the text belong to the caller; the dialog never frees them.
    UserStringDlg(std::vector<long>* pTuneIDs, std::string* pMelodyText, bool bDirectory,
                  std::vector<std::string>* pFoundFiles, QWidget* pParent = nullptr);
    ~UserStringDlg() override;

    // Runs before the dialog first shows: both options ticked, the note lists
    // filled, the focus in note box 1.
    bool OnInitDialog() override;

    // Adds the twelve list items "C" to "B" in pitch order to a note box.
    static void FillNoteList(QComboBox* pBox);

    // The Search button.
    void OnSearch();

    // True while a search run works inside a press of Search.
    bool IsSearchRunning() const { return m_bRunning; }

    QComboBox* NoteBox(int i) const { return m_noteBoxes[static_cast<size_t>(i)]; }

    // Searching by ear. "Sing or Hum...": the recording dialog, then a search
    // for what it heard. The on-screen keyboard: a click (or Space or Enter
    // on the key focused with the arrow keys) sounds its note and enters the
    // note's name in the next empty box; Backspace clears the last box that
    // holds a name.
    void OnSingOrHum();
    void OnKeyboardNote(int nMidi);
    void OnKeyboardBackspace();
    // Searches for the notes heard, ranked by their distance (shown as wrong
    // notes); their names fill the note boxes, the first twelve.
    void SearchHeard(const std::vector<CHeardNote>& notes);
    // "Search Contour" (or Enter in the contour box): searches for the Parsons
    // code typed, ranked by distance; a code that is none says why.
    void OnSearchContour();
    // "MIDI Keyboard...": a menu of the MIDI inputs to take notes from (or
    // one box when there is none). The dialog opens the first keyboard it
    // finds by itself when it first shows, saying nothing when there is none.
    void OnMidiKeyboard();
    // True after a contour search: m_strMelodyCode holds its steps.
    bool IsContourSearch() const { return m_bContour; }
    // True after a search by ear (notes heard or a contour): its hits stand
    // on whichever line of their files is nearest.
    bool IsEarSearch() const { return m_bByEar; }

    // IMelodySearchHost
    void ShowMessage(const std::string& text, const std::string& caption) override;
    void FocusFirstBox() override;
    bool IsEveryKeyChecked() override;
    bool IsIgnoreHarmonyChecked() override;
    CRefPtr<IStatusStrip> CreateStatusStrip() override;
    int RunSearchDirectoryDialog(std::vector<std::string>* pFileList,
                                 std::vector<std::string>& foundFiles) override;
    std::vector<std::string> SearchedFolders() override { return m_searchedFolders; }
    int ShowMessageBox(const std::string& text, const std::string& caption, unsigned style) override;

    // While a run works the dialog is not closed under it: done, Escape and the
    // close box are ignored then.
    void done(int nResult) override;

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;

private:
    // Runs the search the dialog is set up for and closes the dialog with
    // IDOK once it has run (not after a database failure or an abandoned
    // Search Directory dialog).
    void SearchAndClose();
    // Runs one search with Search and Cancel disabled for its duration.
    template <class Run>
    void RunSearch(Run run);
    // Takes the notes of port from now on (none: from no MIDI input); true
    // when it is open. With bSayWhy a port that cannot be opened says why.
    bool OpenMidiInput(const CMidiInputPort* pPort, bool bSayWhy);
    // Runs a search by ear: each file's distance from strMelodyCode (the
    // notes heard, or with bContour a contour's steps) over its lines, hits
    // ranked by it, those further than nMaxDistance left out.
    void SearchRanked(const std::string& strMelodyCode, const std::string& strText, int nMaxDistance, bool bContour);

    QLabel* m_pPrompt;
    std::array<QComboBox*, kNoteBoxes> m_noteBoxes{};
    QCheckBox* m_pAllKeys;
    QCheckBox* m_pIgnoreHarmony;
    QLabel* m_pWrongNotesLabel;
    QSpinBox* m_pWrongNotesBox;
    QPushButton* m_pSearch;
    QPushButton* m_pCancel;
    QPushButton* m_pSing;
    QLabel* m_pContourLabel;
    QLineEdit* m_pContour;
    QPushButton* m_pSearchContour;
    CNoteKeyboard* m_pKeyboard;
    QLabel* m_pMidiLabel;
    QPushButton* m_pMidiButton;
    std::unique_ptr<CMidiKeyboardInput> m_pMidiInput;
    QTimer* m_pMidiKeys; // takes the MIDI keyboard's keys while one is open
    std::unique_ptr<QTemporaryDir> m_pKeyNotes; // the short files the keyboard plays
    bool m_bKeysSilent = false; // the keyboard's notes could not be played
    bool m_bRunning = false;
    std::vector<std::string> m_searchedFolders; // of the last completed directory search
};
