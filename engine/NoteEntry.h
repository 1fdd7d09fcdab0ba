// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Note entry: the note names a box accepts, the pitch-letter code, the checks
// made on each note box with their messages, and the one-semitone transposition.
//
// The pitch-letter code has one character per note, by pitch class:
//   c C d D e f F g G a A b   for   C C# D D# E F F# G G# A A# B
// (lowercase for the natural notes, the uppercase letter of the note below for
// each sharp). Nothing else ever stands in such a code.
//
// How the Search Melody dialog uses this class (the dialog derives from or owns
// a CNoteEntry and implements INoteEntryHost):
//
//   entry.BeginPress();                       // empties code and text, clears the flag
//   for each box i = 0..11 in order:
//       if (!entry.ValidateEntry(text_i, selection_i)) {
//           // the message was shown through the host and FocusFirstBox() called;
//           // code, text and the flag are already emptied/cleared here.
//           if (i > 0) focus box i;
//           return;                            // no search
//       }
//       if (i == 0) entry.AddNote(text_0, selection_0);  // the first box's note
//   // m_strMelodyCode and *m_pMelodyText now hold the melody.
//
// ValidateEntryBoxes() does exactly this loop for a list of boxes and returns the
// index of the rejected box (or -1), for callers without windows (midisearch).

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// What the note checks need from the user interface.
class INoteEntryHost {
public:
    virtual ~INoteEntryHost() = default;
    // Shows text in a message box of the dialog with the given caption and an
    // OK button only (the dialog calls MessageBox(this, text, caption, MB_OK)).
    virtual void ShowMessage(const std::string& text, const std::string& caption) = 0;
    // Puts the keyboard focus on the first note box.
    virtual void FocusFirstBox() = 0;
};

class CNoteEntry {
public:
    // The box messages and their captions.
    static constexpr const char* kEnterMelody = "Enter a Melody";
    static constexpr const char* kNoInput = "No Input";
    static constexpr const char* kTwoCharacters = "Only Two Characters Allowed";
    static constexpr const char* kInvalidNote = "Invalid Note";
    static constexpr const char* kInputError = "Input Error";

    // pHost receives the messages (may be null: then nothing is shown);
    // pMelodyText is the caller's melody text (may be null: then no text is kept).
    explicit CNoteEntry(INoteEntryHost* pHost = nullptr, std::string* pMelodyText = nullptr)
        : m_pHost(pHost), m_pMelodyText(pMelodyText)
    {
    }
    virtual ~CNoteEntry() = default;

    // The twelve list items "C", "C#", ... "B"; the index is the pitch class.
    static const std::vector<std::string>& NoteListItems();

    // True exactly when text is one of the 42 accepted note names (case-sensitive).
    static bool IsNoteName(std::string_view text);

    // Replaces an accepted note name in place by its canonical name ("eb" -> "D#").
    // Anything else stays unchanged.
    static void NormalizeNote(std::string& strNote);

    // The code letter of pitch class nPitch (0..11), or 0 for any other value.
    static char CodeLetter(int nPitch);

    // The pitch class of a code letter, or -1 when c is not a code letter.
    static int PitchOfLetter(char c);

    // Every note one semitone higher, wrapping from B to C; any character that
    // is not a code letter is dropped.
    static std::string TransposeUp(std::string_view strCode);

    // Appends the code letter of a canonical name to the melody code (nothing
    // for anything else).
    void AppendNoteCode(const std::string& strCanonical);

    // Appends the display text of list item nIndex ("C# ") to the melody text and
    // its code letter to the melody code; any index outside 0..11 does nothing.
    void AppendListNote(int nIndex);

    // Adds one accepted box's note: the list item when nSelection >= 0, else the
    // typed text followed by " " to the melody text and its letter to the code.
    void AddNote(const std::string& strText, int nSelection);

    // Empties the melody code and text and clears the first-note flag: the
    // start of a press of Search.
    void BeginPress();

    // Checks one box (its text and its list selection, -1 for none). The first
    // box (flag clear) is only checked and, when accepted, sets the flag; the
    // caller adds its note with AddNote. Later boxes are checked and add their
    // note. A rejected box shows its message through the host, moves the focus to
    // the first box, empties the melody code and text, clears the flag and
    // returns false.
    bool ValidateEntry(const std::string& strText, int nSelection);

    // A whole press over the boxes in order (text, selection): BeginPress, then
    // ValidateEntry for each, adding the first box's note. Returns -1 when all
    // were accepted, else the index of the rejected box.
    int ValidateEntryBoxes(const std::vector<std::pair<std::string, int>>& boxes);

    // Checks "Wrong notes allowed" against the melody code once the boxes are
    // accepted: a melody allows fewer wrong notes than half its notes. Too many
    // shows "Too many wrong notes for a melody of N notes" ("Input Error")
    // through the host, empties the melody code and text, clears the flag and
    // returns false.
    bool ValidateWrongNotes(int nWrongNotes);

    INoteEntryHost* m_pHost = nullptr;
    std::string* m_pMelodyText = nullptr;
    std::string m_strMelodyCode;
    bool m_bFirstNote = false;

private:
    void Reject(const char* pszText, const char* pszCaption);
};
