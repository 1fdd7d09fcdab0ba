// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads a Standard MIDI File into its file code: the pitch-letter code of every
// note, track after track, optionally without the notes judged to be harmony.
//
// The reader maps the file's bytes (no copy) and parses them from memory,
// giving back the pages it has passed: a file of any size costs a few
// megabytes of its bytes, plus what its code needs. Every loop stops at the end of the data and every
// step is linear in the size of the data, whatever the bytes are: declared
// lengths are only ever used to bound a walk, never to allocate.

#include "File.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

// An allocator that leaves new elements of a trivial type as they are where
// a vector would zero them: resize only makes room, for writing through a
// plain pointer.
template <class T>
struct CRoomAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = CRoomAllocator<U>;
    };
    CRoomAllocator() = default;
    template <class U>
    CRoomAllocator(const CRoomAllocator<U>&) noexcept
    {
    }
    template <class U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// One note of a track.
// (The times come first so that a note takes 12 bytes.)
struct NoteEvent {
    std::uint32_t dwStart; // running time of the note-on, in ticks
    std::uint32_t dwEnd;   // running time of the note-off that ended it; 0 until then
    std::uint8_t nKey;     // key number as read (0..255)
    std::uint8_t bHarmony; // 1 once judged a harmony note
    std::uint8_t nChannel; // 0..15, from the status the note was read with
    std::uint8_t bEndKnown; // 1 once dwEnd is known by looking ahead: later note-offs are not its
};

// Where each note of a file code came from, and the events that turn ticks
// into time: filled by the reader on request (see ParseNotes), for the few
// files whose hit positions are wanted.
struct NotePlace {
    std::uint32_t dwTick;  // running time of the note-on in its track
    std::uint16_t nTrack;  // 1 = the first track chunk read
    std::uint8_t nChannel; // 0..15, from the status the note was read with
};

// A set-tempo or time-signature meta event with whole data.
struct MetaPlace {
    std::uint32_t dwTick;
    std::uint16_t nTrack;
    std::uint8_t nType;             // 0x51 set tempo, 0x58 time signature
    std::array<std::uint8_t, 4> data; // tempo: 3 bytes; time signature: nn dd cc bb
};

struct CFileRecording {
    std::uint16_t nFormat = 0;
    std::uint16_t nDivision = 0;
    // One per letter of the file code, in its order; of an ear code (see
    // ReadEarCode) one per letter of its lines, a break's place left empty.
    std::vector<NotePlace> notes;
    std::vector<MetaPlace> metas; // in the order read
};

// Where a walk through a track's events is: the next byte, the running time
// and the running status.
struct CWalkState {
    const unsigned char* p;
    std::uint32_t dwTime;
    std::uint8_t nRunning;
};

// A file's two codes, from one read: every note, and without the notes judged
// to be harmony (the code that "Ignore harmony notes" searches).
struct CFileCodes {
    std::string strAll;
    std::string strWithoutHarmony;
    // Filled by the reader: 1 for each note of strAll that strWithoutHarmony
    // leaves out, else 0 (empty when not known).
    std::vector<std::uint8_t> harmony;
};

// A file's two codes packed for the cache of file codes (see PackedCodes.h),
// and its lines for a search by ear (see ParseEarCode), packed as PackLines
// packs them.
struct CPackedCodes {
    bool bPacked = false; // false when the file has too many notes to pack
    std::uint32_t nNotes = 0;
    std::string packed;
    // False when harmony notes were not judged (a search of every note,
    // which does not need them): packed then holds the classes alone
    // (PackedClassesSize bytes), and bLines is false.
    bool bHarmony = true;
    // False when the lines were not gathered (a typed search's read, which
    // does not need them): nLineNotes is 0 and lines empty then.
    bool bLines = true;
    std::uint32_t nLineNotes = 0; // pitch classes and breaks between lines
    std::string lines;
};

class CMIDIFileReader : public CFile {
public:
    CMIDIFileReader() = default;

    // The file code of the file at strPath. A file that cannot be opened or
    // read shows the file error's standard text ("%1 was not found.") in a
    // message box captioned "MIDI" with an OK button and gives "". A file that
    // is not a Standard MIDI File gives "" silently.
    std::string ReadNotes(const std::string& strPath, bool bIgnoreHarmony);

    // As ReadNotes, but a file error is thrown as CFileException instead of
    // being shown. The reader may be used for many files in turn; it keeps its
    // read buffer between them.
    std::string ReadCode(const std::string& strPath, bool bIgnoreHarmony);
    // As above, and records into recording (emptied first) as ParseNotes does.
    std::string ReadCode(const std::string& strPath, bool bIgnoreHarmony, CFileRecording& recording);
    // Records where the letter at nIndex of the file's code came from, with
    // the tempo and time-signature events, into recording (emptied first; its
    // notes then hold that one place, or none when the code is shorter)
    // without making the code: a large file's places are never all held.
    void ReadPlaceOf(const std::string& strPath, bool bIgnoreHarmony, std::size_t nIndex, CFileRecording& recording);

    // The ear code of the file at strPath, as ParseEarCode makes it. Throws
    // CFileException.
    std::string ReadEarCode(const std::string& strPath);
    // As above, and records into recording (emptied first) where each letter
    // of the ear code came from: a letter of the melody line as ReadCode
    // records it, a letter of another line the chord it was heard in (the
    // chord's tick, its track and channel).
    std::string ReadEarCode(const std::string& strPath, CFileRecording& recording);
    // As ReadPlaceOf, for the letter nLetter of line nLine of the file's ear
    // code (0 the melody line, 1 the line after the first break): the one
    // place is held, whatever the number of lines and notes.
    void ReadEarPlaceOf(const std::string& strPath, std::size_t nLine, std::size_t nLetter,
                        CFileRecording& recording);

    // Both codes of a Standard MIDI File held in memory: the same codes as
    // ParseNotes without and with bIgnoreHarmony.
    static CFileCodes ParseCodes(std::span<const unsigned char> data);

    // From one read of the file at strPath: its code (as ReadCode gives it)
    // into code, and both its codes packed (as PackCodes packs what
    // ParseCodes gives) into packed, written straight from the notes read.
    // stamp receives the stamp of the file that was read, taken before its
    // bytes. Throws CFileException.
    // Without bLines the lines for a search by ear are not gathered (they
    // cost as much again as the codes): packed.bLines is false then.
    void ReadCodeAndPacked(const std::string& strPath, bool bIgnoreHarmony, std::string& code, CPackedCodes& packed,
                           CFileStamp& stamp, bool bLines = true);
    // The same for a Standard MIDI File held in memory.
    void ParseCodeAndPacked(std::span<const unsigned char> data, bool bIgnoreHarmony, std::string& code,
                            CPackedCodes& packed, bool bLines = true);

    // From one read of the file at strPath: the code of every note (as
    // ReadCode without bIgnoreHarmony gives it) into code, and its classes
    // alone packed into packed (bHarmony and bLines false): harmony notes
    // are not judged, which costs a third again of the reading. stamp as
    // ReadCodeAndPacked gives it. Throws CFileException.
    void ReadCodeAndClasses(const std::string& strPath, std::string& code, CPackedCodes& packed, CFileStamp& stamp);

    // The code a search by ear matches, of a Standard MIDI File held in
    // memory: its melody line (the code without harmony notes), then the
    // lines of each track's channels, each after a '|' (kLineBreakLetter).
    // A channel's notes that start at one tick are heard as one chord, in
    // whatever order they are written: its top line takes the highest note
    // of each, and its bottom line, given when it differs, the lowest. A
    // melody under its chords, or over chords written before it, is one of
    // them where the melody line misses it. The drum channel (10) has none.
    static std::string ParseEarCode(std::span<const unsigned char> data);
    // As above, recording as ReadEarCode does.
    static std::string ParseEarCode(std::span<const unsigned char> data, CFileRecording& recording);

    // The file code of a Standard MIDI File held in memory.
    static std::string ParseNotes(std::span<const unsigned char> data, bool bIgnoreHarmony);
    // As above, and records into recording (emptied first) where each letter
    // of the code came from, with the file's tempo and time-signature events.
    static std::string ParseNotes(std::span<const unsigned char> data, bool bIgnoreHarmony,
                                  CFileRecording& recording);

    // State of the file being parsed, in the order the format gives it.
    std::uint32_t m_nTrackLength = 0;
    std::uint64_t m_nTrackStart = 0;
    std::uint8_t m_nRunningStatus = 0;
    std::uint16_t m_nFormat = 0;
    std::uint16_t m_nTracks = 0;
    std::uint16_t m_nDivision = 0;
    // With harmony marking, the notes of the current track still waiting to
    // be judged (see OnHarmonyNoteOn): a bounded number, not the track.
    std::vector<NoteEvent, CRoomAllocator<NoteEvent>> m_notes;
    std::string m_strNotes;
    bool m_bIgnoreHarmony = false;
    std::uint32_t m_dwTime = 0;

protected:
    // Parses m_data from the start into m_strNotes.
    void ParseFile();
    // Looks byte by byte for "MTrk" from the current position; on success reads
    // the chunk length and sets m_nTrackStart after it.
    bool FindTrackHeader();
    // Walks the events of the current track up to its end or the end of the data.
    void ReadTrack(std::uint32_t nLength);

private:
    template <bool kHarmony, bool kRecord, bool kLines = false>
    void ReadTrackEvents(std::uint64_t nEnd);
    void ReadTrackRecording(std::uint64_t nEnd);

    // Harmony notes are judged as the notes come: each note is compared with
    // the reference note (the latest one that started after the reference
    // before it had ended), which needs the reference's end; that is known
    // once its key sounds again or the track ends. The notes read meanwhile
    // wait in m_notes, at most kWindowNotes of them: then the ends they wait
    // for are found by looking ahead in the track (ResolveWindow).
    bool OnHarmonyNoteOn(std::uint32_t dwTime, unsigned nKey, unsigned nChannel);
    void OnHarmonyNoteOff(std::uint32_t dwTime, unsigned nKey);
    bool RefEndKnown() const
    {
        return m_ref.bEndKnown || m_lastNote[m_ref.nKey] != m_nRefOrdinal;
    }
    template <bool kRecord>
    void CompareWithRef(const NoteEvent& note, std::uint32_t nOrdinal);
    // Compares the waiting notes while the reference's end is known (all of
    // them at the end of the track, bTrackEnded).
    template <bool kRecord>
    void Advance(bool bTrackEnded);
    void ResolveWindow(const CWalkState& from, const unsigned char* pTrackEnd);
    // Writes a note whose place in the codes is settled (the reference's
    // until a higher note under it makes it a harmony note: UnkeepRef).
    template <bool kRecord>
    void EmitNote(const NoteEvent& note, std::uint32_t nOrdinal, bool bHarmony);
    template <bool kRecord>
    void UnkeepRef();
    // The letter at m_nLetters is read: its place is recorded when wanted.
    void RecordLetter(std::uint32_t dwTick, unsigned nChannel);
    // A note-on joins the chord its channel strikes at its tick (see
    // ParseEarCode); each chord ends in its channel's lines when the
    // channel's next tick comes or the track ends (EndTrackLines).
    template <bool kRecord>
    void OnLineNote(std::uint32_t dwTime, unsigned nKey, unsigned nChannel);
    void EndTrackLines();
    struct CChannelLines;
    static void MakeLineRoom(CChannelLines& lines);
    // While an ear code is recorded: the tick of chord nChord (counted from
    // 0 in the track) of a channel is kept when wanted, and at the end of a
    // track the places of its lines' letters.
    void RecordLineChord(unsigned nChannel, std::size_t nChord, std::uint32_t dwTick);
    void RecordLinePlaces();
    void ResetLinePlaces();
    // After the walk that made an ear code: the letters of the other lines,
    // and with a whole recording their places, follow the melody line.
    void EndEarCode(std::string& code);
    // Maps the open file (closing its descriptor) into m_mapping.
    void MapOpenFile();
    // Opens the file at strPath and maps it, and gives its stamp, taken
    // before its bytes. Throws CFileException.
    CFileStamp OpenAndMap(const std::string& strPath);
    // Runs ParseFile over the mapping; a file cut short meanwhile throws
    // CFileException. The mapping is gone afterwards.
    void ParseMapped(const std::string& strPath);
    // Gives back room grown past what is kept from file to file.
    void ReleaseLargeRoom();
    // Makes room at once for the codes of a large file of nDataSize bytes.
    void ReserveForNotes(std::size_t nDataSize);
    void Reset(std::span<const unsigned char> data, bool bIgnoreHarmony);
    // Parses the file mapped into m_mapping (taking the large files' turn),
    // recording when pRecording is set, with bLines its lines too: the code
    // is left in m_strNotes. Gives back the reader's large room when the
    // parse fails.
    void ParseOpenMapping(const std::string& strPath, bool bIgnoreHarmony, CFileRecording* pRecording, bool bLines);
    // Reads the file into the kept buffer and parses it, recording when
    // pRecording is set; with bLines its ear code.
    std::string ReadAndParse(const std::string& strPath, bool bIgnoreHarmony, CFileRecording* pRecording,
                             bool bLines = false);
    // ReadAndParse into recording with m_nRecordOnly set for this reading:
    // every place is recorded again afterwards.
    void ReadRecordingOnly(const std::string& strPath, bool bIgnoreHarmony, CFileRecording& recording, bool bLines);

    static constexpr std::uint32_t kNoNote = 0xFFFFFFFFu;

    std::span<const unsigned char> m_data;
    std::size_t m_nPos = 0;
    // Every note-on of the file has an ordinal, counted from 0: its place in
    // the code of all notes. The ordinal of the latest note of each key
    // (kNoNote when none).
    std::array<std::uint32_t, 256> m_lastNote{};
    std::uint32_t m_nNoteCount = 0;
    // The reference note and, in m_notes[m_nHead...], the notes waiting for
    // its end; m_notes[0] has the ordinal m_nWindowBase.
    bool m_bHaveRef = false;
    NoteEvent m_ref{};
    std::uint32_t m_nRefOrdinal = kNoNote;
    std::size_t m_nHead = 0;
    std::uint32_t m_nWindowBase = 0;
    std::size_t m_nAdvanceAt = 0; // the size of m_notes at which the next batch is judged
    char* m_pOut = nullptr;       // where the next letter goes while a batch is judged
    // Whether the code leaves the harmony notes out (else they are only marked).
    bool m_bDropHarmony = false;
    // Letters of the code so far; with m_nRecordOnly set, the one letter
    // whose place is recorded (no code is made then).
    std::size_t m_nLetters = 0;
    std::size_t m_nRecordOnly = kRecordAll;
    static constexpr std::size_t kRecordAll = static_cast<std::size_t>(-1);
    // With lines: no letter of the melody line is recorded.
    static constexpr std::size_t kRecordNoLetter = kRecordAll - 1;
    bool m_bRecordedLast = false; // the letter last written is the one recorded
    CFileMapping m_mapping;
    // Set only while a recording is asked for.
    CFileRecording* m_pRecording = nullptr;
    std::uint16_t m_nTrackNumber = 0;
    // Set only while both codes are asked for: the code of every note is
    // written here beside the one without harmony notes in m_strNotes.
    std::string* m_pAllNotes = nullptr;
    std::vector<std::uint8_t>* m_pHarmony = nullptr;
    // Set only while both codes are packed, as the notes come: their pitch
    // classes two a byte, and one bit a note for the harmony notes (set
    // later for a reference note); and whether m_strNotes keeps the harmony
    // notes although they are marked.
    bool m_bPacking = false;
    bool m_bCodeWithHarmony = false;
    std::string m_packed;
    std::string m_packMask;
    // Set while the lines for a search by ear are gathered (with packing):
    // each channel's chord still open and its lines so far in this track;
    // m_lines holds the lines of the tracks read, as pitch classes with
    // kLineBreakClass between lines.
    // Every chord is written as it is struck, its top and bottom note so far
    // at index nChords - 1 of top and bottom (whose sizes are only room).
    struct CChannelLines {
        std::uint32_t dwTick = 0;
        std::uint8_t nLow = 0;
        std::uint8_t nHigh = 0;
        bool bChords = false;    // a chord of two keys or more was struck
        std::size_t nChords = 0; // the chords begun in this track
        std::string top;
        std::string bottom;
    };
    bool m_bLines = false;
    std::array<CChannelLines, 16> m_channelLines;
    std::string m_lines;
    // Used only while the places of an ear code are recorded: the lines
    // finished so far; with the whole recording each channel's chord ticks
    // in this track and the places of the letters of m_lines (a break's
    // empty); with m_nRecordOnly at kRecordNoLetter, the one letter recorded
    // (m_nRecordLetter of line m_nRecordLine, counted from 1 after the
    // melody line) and the tick of each channel's chord of that number.
    std::size_t m_nLinesRead = 0;
    std::array<std::vector<std::uint32_t>, 16> m_lineTicks;
    std::vector<NotePlace> m_linePlaces;
    std::size_t m_nRecordLine = 0;
    std::size_t m_nRecordLetter = 0;
    std::array<std::uint32_t, 16> m_lineTickAt{};
};
