// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "NoteEntry.h"

#include "NearMatcher.h"

#include <array>

namespace {

// The number of characters of a UTF-8 text: every byte but the continuation
// bytes (10xxxxxx) starts one.
std::size_t CharacterCount(const std::string& strText)
{
    std::size_t n = 0;
    for (const char c : strText)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// The index is the pitch class, so one table serves CodeLetter and PitchOfLetter both ways. Its
// order must stay that of NoteListItems, because AppendListNote uses one index for both.
constexpr std::array<char, 12> kLetters = {'c', 'C', 'd', 'D', 'e', 'f', 'F', 'g', 'G', 'a', 'A', 'b'};

struct NoteName {
    std::string_view name;
    int pitch;
};

// The accepted note names with the pitch class of their canonical name.
constexpr std::array<NoteName, 42> kNoteNames = {{
    {"C", 0},  {"c", 0},  {"B#", 0},  {"b#", 0},
    {"C#", 1}, {"c#", 1}, {"Db", 1},  {"db", 1},
    {"D", 2},  {"d", 2},
    {"D#", 3}, {"d#", 3}, {"Eb", 3},  {"eb", 3},
    {"E", 4},  {"e", 4},  {"Fb", 4},  {"fb", 4},
    {"F", 5},  {"f", 5},  {"E#", 5},  {"e#", 5},
    {"F#", 6}, {"f#", 6}, {"Gb", 6},  {"gb", 6},
    {"G", 7},  {"g", 7},
    {"G#", 8}, {"g#", 8}, {"Ab", 8},  {"ab", 8},
    {"A", 9},  {"a", 9},
    {"A#", 10}, {"a#", 10}, {"Bb", 10}, {"bb", 10},
    {"B", 11}, {"b", 11}, {"Cb", 11}, {"cb", 11},
}};

// Compares whole names, case included: "eb" gives 3, while "EB" and an empty text match no entry
// and give -1.
int PitchOfName(std::string_view text)
{
    for (const NoteName& n : kNoteNames)
        if (n.name == text)
            return n.pitch;
    return -1;
}

} // namespace

const std::vector<std::string>& CNoteEntry::NoteListItems()
{
    static const std::vector<std::string> items = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    return items;
}

bool CNoteEntry::IsNoteName(std::string_view text)
{
    return PitchOfName(text) >= 0;
}

void CNoteEntry::NormalizeNote(std::string& strNote)
{
    // The pitch class links the two tables: "Cb" gives 11, and item 11 is "B".
    const int nPitch = PitchOfName(strNote);
    if (nPitch >= 0)
        strNote = NoteListItems()[static_cast<std::size_t>(nPitch)];
}

char CNoteEntry::CodeLetter(int nPitch)
{
    return nPitch >= 0 && nPitch < 12 ? kLetters[static_cast<std::size_t>(nPitch)] : '\0';
}

int CNoteEntry::PitchOfLetter(char c)
{
    for (std::size_t i = 0; i < kLetters.size(); ++i)
        if (kLetters[i] == c)
            return static_cast<int>(i);
    return -1;
}

std::string CNoteEntry::TransposeUp(std::string_view strCode)
{
    std::string result;
    result.reserve(strCode.size());
    for (const char c : strCode) {
        // The remainder wraps the top note: 'b' is 11, and (11 + 1) % 12 = 0 gives 'c'. Twelve
        // calls in a row bring a code of valid letters back to itself.
        const int nPitch = PitchOfLetter(c);
        if (nPitch >= 0)
            result += CodeLetter((nPitch + 1) % 12);
    }
    return result;
}

void CNoteEntry::AppendNoteCode(const std::string& strCanonical)
{
    const auto& items = NoteListItems();
    // Only the sharp spellings are in the list, so "Db" adds nothing unless NormalizeNote has
    // first made it "C#".
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i] == strCanonical) {
            m_strMelodyCode += CodeLetter(static_cast<int>(i));
            return;
        }
    }
}

void CNoteEntry::AppendListNote(int nIndex)
{
    // Tested before either append, so that a bad index cannot leave text and code out of step.
    if (nIndex < 0 || nIndex >= 12)
        return;
    if (m_pMelodyText) {
        *m_pMelodyText += NoteListItems()[static_cast<std::size_t>(nIndex)];
        *m_pMelodyText += ' ';
    }
    m_strMelodyCode += CodeLetter(nIndex);
}

void CNoteEntry::AddNote(const std::string& strText, int nSelection)
{
    if (nSelection >= 0) {
        AppendListNote(nSelection);
        return;
    }
    if (m_pMelodyText) {
        *m_pMelodyText += strText;
        *m_pMelodyText += ' ';
    }
    // Normalizes a copy, so the melody text keeps the spelling typed: "eb" adds "eb " to the text
    // but 'D' to the code.
    std::string strNote = strText;
    NormalizeNote(strNote);
    AppendNoteCode(strNote);
}

void CNoteEntry::BeginPress()
{
    m_strMelodyCode.clear();
    if (m_pMelodyText)
        m_pMelodyText->clear();
    m_bFirstNote = false;
}

void CNoteEntry::Reject(const char* pszText, const char* pszCaption)
{
    if (m_pHost) {
        m_pHost->ShowMessage(pszText, pszCaption);
        m_pHost->FocusFirstBox();
    }
    BeginPress();
}

bool CNoteEntry::ValidateEntry(const std::string& strText, int nSelection)
{
    if (!m_bFirstNote) {
        if (nSelection < 0 && strText.empty()) {
            Reject(kEnterMelody, kNoInput);
            return false;
        }
    } else {
        if (nSelection < 0 && strText.empty())
            return true; // an empty later box adds nothing
        // In a later box a selection wins, and its text is not checked at all.
        if (nSelection >= 0) {
            AppendListNote(nSelection);
            return true;
        }
    }
    // Checked for the first box even when a list item is selected in it.
    if (CharacterCount(strText) > 2) {
        // Length is tested before the name, so "C##" gets this message and "H" the one for an
        // invalid note.
        Reject(kTwoCharacters, kInputError);
        return false;
    }
    if (!IsNoteName(strText)) {
        Reject(kInvalidNote, kInputError);
        return false;
    }
    if (!m_bFirstNote) {
        m_bFirstNote = true;
        return true; // the caller adds the first box's note
    }
    // The selection is already negative here, so AddNote takes the typed text.
    AddNote(strText, -1);
    return true;
}

bool CNoteEntry::ValidateWrongNotes(int nWrongNotes)
{
    // The code has one byte per note, so its size is the note count: 4 notes allow (4 - 1) / 2 =
    // 1, and an empty code allows 0.
    if (nWrongNotes <= MaxWrongNotes(m_strMelodyCode.size()))
        return true;
    // Must come before BeginPress, which empties the code whose size the message gives.
    if (m_pHost)
        m_pHost->ShowMessage(TooManyWrongNotesText(m_strMelodyCode.size()), kInputError);
    BeginPress();
    return false;
}

int CNoteEntry::ValidateEntryBoxes(const std::vector<std::pair<std::string, int>>& boxes)
{
    BeginPress();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        // Read before ValidateEntry, which sets the flag on accepting the first box; read
        // afterwards, it would be false and that box's note would never be added.
        const bool bFirst = !m_bFirstNote;
        if (!ValidateEntry(boxes[i].first, boxes[i].second))
            return static_cast<int>(i);
        if (bFirst)
            AddNote(boxes[i].first, boxes[i].second);
    }
    return -1;
}
