// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "MIDIFileReader.h"

#include "PackedCodes.h"
#include "PitchLetters.h"

#include "MessageBox.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <cstring>
#include <mutex>

namespace {

// Code letter of every 8-bit key number: pitch class key mod 12.
constexpr std::array<char, 256> MakeLetterTable()
{
    constexpr char letters[12] = {'c', 'C', 'd', 'D', 'e', 'f', 'F', 'g', 'G', 'a', 'A', 'b'};
    std::array<char, 256> table{};
    for (int k = 0; k < 256; ++k)
        table[static_cast<std::size_t>(k)] = letters[k % 12];
    return table;
}
constexpr std::array<char, 256> kLetterOfKey = MakeLetterTable();

// Pitch class of every 8-bit key number.
constexpr std::array<std::uint8_t, 256> MakeClassTable()
{
    std::array<std::uint8_t, 256> table{};
    for (int k = 0; k < 256; ++k)
        table[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(k % 12);
    return table;
}
constexpr std::array<std::uint8_t, 256> kClassOfKey = MakeClassTable();

std::uint32_t BigEndian32(const unsigned char* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

std::uint16_t BigEndian16(const unsigned char* p)
{
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

// Reads a variable-length quantity (seven bits per byte up to a byte with the
// top bit clear) from p into dwValue. False when the data ends before its last
// byte; p is then at pEnd.
inline bool ReadVarLen(const unsigned char*& p, const unsigned char* pEnd, std::uint32_t& dwValue)
{
    dwValue = 0;
    unsigned b;
    do {
        if (p == pEnd)
            return false;
        b = *p++;
        dwValue = (dwValue << 7) | (b & 0x7Fu);
    } while (b & 0x80u);
    return true;
}

// Room for notes larger than this is given back after the file it was made for.
constexpr std::size_t kKeptRoom = std::size_t{16} << 20;

// The most room made at once for the letters of a track's every note, before
// it is seen to be needed.
constexpr std::size_t kLetterRoomStep = std::size_t{1} << 16;

// Files from this size on get the room for their codes at once.
constexpr std::size_t kReserveFrom = std::size_t{4} << 20;

// FindTrackHeader looks this far at a time between giving pages back.
constexpr std::size_t kScanStep = std::size_t{1} << 20;

// How many notes may wait for the end of their reference before the ends are
// looked for ahead in the track; and how far a look ahead goes between giving
// back the pages it has passed.
constexpr std::size_t kWindowNotes = std::size_t{1} << 16;
// Notes are judged this many at a time.
constexpr std::size_t kBatchNotes = 1024;
constexpr std::ptrdiff_t kLookAheadRelease = std::ptrdiff_t{8} << 20;

// Files from this size on are parsed one at a time in the whole program,
// whatever number of threads read files: the memory their codes take while
// they are made does not add up over the threads.
constexpr std::size_t kOneAtATimeFrom = std::size_t{32} << 20;
std::mutex g_largeFileGate;

std::unique_lock<std::mutex> LargeFileTurn(std::size_t nSize)
{
    return nSize >= kOneAtATimeFrom ? std::unique_lock(g_largeFileGate) : std::unique_lock<std::mutex>();
}

} // namespace

std::string CMIDIFileReader::ReadNotes(const std::string& strPath, bool bIgnoreHarmony)
{
    try {
        return ReadCode(strPath, bIgnoreHarmony);
    } catch (const CFileException& e) {
        Close();
        AfxMessageBox(e.GetErrorMessage(), MB_OK | MB_ICONEXCLAMATION);
        return std::string();
    }
}

void CMIDIFileReader::MapOpenFile()
{
    try {
        m_mapping.Map(*this, GetLength());
    } catch (const CFileException&) {
        Close();
        throw;
    }
    Close(); // the mapping stays without the descriptor
}

CFileStamp CMIDIFileReader::OpenAndMap(const std::string& strPath)
{
    Open(strPath);
    CFileStamp stamp;
    try {
        stamp = GetStamp();
    } catch (const CFileException&) {
        Close();
        throw;
    }
    MapOpenFile();
    return stamp;
}

void CMIDIFileReader::ParseMapped(const std::string& strPath)
{
    const bool bWhole = m_mapping.Guarded([this] { ParseFile(); });
    m_mapping.Unmap();
    m_data = {};
    if (!bWhole)
        throw CFileException(CFileException::endOfFile, EIO, strPath); // cut short while it was read
}

std::string CMIDIFileReader::ReadCode(const std::string& strPath, bool bIgnoreHarmony)
{
    return ReadAndParse(strPath, bIgnoreHarmony, nullptr);
}

std::string CMIDIFileReader::ReadCode(const std::string& strPath, bool bIgnoreHarmony, CFileRecording& recording)
{
    // Emptied, keeping the room the vectors have: a recording may serve file after file.
    recording.notes.clear();
    recording.metas.clear();
    std::string code = ReadAndParse(strPath, bIgnoreHarmony, &recording);
    recording.nFormat = m_nFormat;
    recording.nDivision = m_nDivision;
    return code;
}

void CMIDIFileReader::ReadPlaceOf(const std::string& strPath, bool bIgnoreHarmony, std::size_t nIndex,
                                  CFileRecording& recording)
{
    recording.notes.clear();
    recording.metas.clear();
    m_nRecordOnly = nIndex;
    ReadRecordingOnly(strPath, bIgnoreHarmony, recording, false);
}

void CMIDIFileReader::ReadRecordingOnly(const std::string& strPath, bool bIgnoreHarmony, CFileRecording& recording,
                                        bool bLines)
{
    // Back to recording every place however the reading ends.
    struct CRecordAllAgain {
        std::size_t& nRecordOnly;
        ~CRecordAllAgain() { nRecordOnly = kRecordAll; }
    } again{m_nRecordOnly};
    ReadAndParse(strPath, bIgnoreHarmony, &recording, bLines);
    recording.nFormat = m_nFormat;
    recording.nDivision = m_nDivision;
}

void CMIDIFileReader::ParseOpenMapping(const std::string& strPath, bool bIgnoreHarmony, CFileRecording* pRecording,
                                       bool bLines)
{
    const std::unique_lock turn = LargeFileTurn(m_mapping.Data().size());
    Reset(m_mapping.Data(), bIgnoreHarmony);
    m_pRecording = pRecording;
    m_bLines = bLines;
    try {
        ParseMapped(strPath);
    } catch (...) {
        m_pRecording = nullptr;
        m_bLines = false;
        ReleaseLargeRoom();
        throw;
    }
}

std::string CMIDIFileReader::ReadAndParse(const std::string& strPath, bool bIgnoreHarmony,
                                          CFileRecording* pRecording, bool bLines)
{
    Open(strPath);
    MapOpenFile();
    ParseOpenMapping(strPath, bIgnoreHarmony, pRecording, bLines);
    // The code goes to the caller before the reader gives back its room.
    std::string code = std::move(m_strNotes);
    m_strNotes.clear();
    if (bLines)
        EndEarCode(code);
    m_pRecording = nullptr;
    m_bLines = false;
    ReleaseLargeRoom();
    return code;
}

std::string CMIDIFileReader::ReadEarCode(const std::string& strPath)
{
    return ReadAndParse(strPath, true, nullptr, true);
}

std::string CMIDIFileReader::ReadEarCode(const std::string& strPath, CFileRecording& recording)
{
    recording.notes.clear();
    recording.metas.clear();
    ResetLinePlaces();
    std::string code = ReadAndParse(strPath, true, &recording, true);
    recording.nFormat = m_nFormat;
    recording.nDivision = m_nDivision;
    return code;
}

void CMIDIFileReader::ReadEarPlaceOf(const std::string& strPath, std::size_t nLine, std::size_t nLetter,
                                     CFileRecording& recording)
{
    if (nLine == 0) {
        ReadPlaceOf(strPath, true, nLetter, recording); // the melody line needs no other line
        return;
    }
    recording.notes.clear();
    recording.metas.clear();
    ResetLinePlaces();
    m_nRecordOnly = kRecordNoLetter;
    m_nRecordLine = nLine;
    m_nRecordLetter = nLetter;
    ReadRecordingOnly(strPath, true, recording, true);
}

void CMIDIFileReader::ResetLinePlaces()
{
    m_nLinesRead = 0;
    m_linePlaces.clear();
    for (std::vector<std::uint32_t>& ticks : m_lineTicks)
        ticks.clear();
}

void CMIDIFileReader::EndEarCode(std::string& code)
{
    if (m_nRecordOnly != kRecordAll)
        return; // only the place of one letter was wanted
    AppendLineLetters(m_lines, code);
    if (m_pRecording && !m_lines.empty()) {
        m_pRecording->notes.push_back({}); // the break after the melody line
        m_pRecording->notes.insert(m_pRecording->notes.end(), m_linePlaces.begin(), m_linePlaces.end());
    }
    // The room of a large file's places is not kept for the next file.
    if (m_linePlaces.capacity() * sizeof(NotePlace) > kKeptRoom)
        decltype(m_linePlaces)().swap(m_linePlaces);
    for (std::vector<std::uint32_t>& ticks : m_lineTicks)
        if (ticks.capacity() * sizeof(std::uint32_t) > kKeptRoom)
            decltype(m_lineTicks)::value_type().swap(ticks);
}

void CMIDIFileReader::ReadCodeAndPacked(const std::string& strPath, bool bIgnoreHarmony, std::string& code,
                                        CPackedCodes& packed, CFileStamp& stamp, bool bLines)
{
    stamp = OpenAndMap(strPath);
    const std::unique_lock turn = LargeFileTurn(m_mapping.Data().size());
    try {
        ParseCodeAndPacked(m_mapping.Data(), bIgnoreHarmony, code, packed, bLines);
    } catch (...) {
        m_mapping.Unmap();
        ReleaseLargeRoom();
        throw;
    }
    m_mapping.Unmap();
    ReleaseLargeRoom();
}

void CMIDIFileReader::ReadCodeAndClasses(const std::string& strPath, std::string& code, CPackedCodes& packed,
                                         CFileStamp& stamp)
{
    stamp = OpenAndMap(strPath);
    ParseOpenMapping(strPath, false, nullptr, false);
    code.swap(m_strNotes); // the caller's old room comes back for the next file
    m_strNotes.clear();
    ReleaseLargeRoom();
    packed.bHarmony = false;
    packed.bLines = false;
    packed.nLineNotes = 0;
    packed.lines.clear();
    packed.bPacked = code.size() <= 0xFFFFFFFFu && PackLetterClasses(code, packed.packed);
    packed.nNotes = packed.bPacked ? static_cast<std::uint32_t>(code.size()) : 0;
    if (!packed.bPacked)
        packed.packed.clear();
}

void CMIDIFileReader::ReleaseLargeRoom()
{
    // The room of a large file's notes is not kept for the next file.
    if (m_notes.capacity() * sizeof(NoteEvent) > kKeptRoom)
        decltype(m_notes)().swap(m_notes);
    if (m_strNotes.capacity() > kKeptRoom)
        std::string().swap(m_strNotes);
    if (m_packed.capacity() > kKeptRoom)
        std::string().swap(m_packed);
    if (m_packMask.capacity() > kKeptRoom)
        std::string().swap(m_packMask);
    if (m_lines.capacity() > kKeptRoom)
        std::string().swap(m_lines);
    for (CChannelLines& lines : m_channelLines) {
        if (lines.top.capacity() > kKeptRoom)
            std::string().swap(lines.top);
        if (lines.bottom.capacity() > kKeptRoom)
            std::string().swap(lines.bottom);
        lines.nChords = 0;
    }
}

void CMIDIFileReader::ReserveForNotes(std::size_t nDataSize)
{
    // A large file's code is given room for as many notes as its bytes can
    // hold (a note-on takes at least three) at once: pages never written are
    // never taken, and the code is not copied as it grows.
    if (nDataSize < kReserveFrom)
        return;
    const std::size_t nMost = nDataSize / 3 + 1;
    m_strNotes.reserve(nMost);
    if (m_bPacking) {
        m_packed.reserve(PackedSize(nMost));
        m_packMask.reserve((nMost + 7) / 8);
    }
}

void CMIDIFileReader::ParseCodeAndPacked(std::span<const unsigned char> data, bool bIgnoreHarmony, std::string& code,
                                         CPackedCodes& packed, bool bLines)
{
    // Harmony notes are marked whatever the search asks for: the packing
    // flags them.
    Reset(data, true);
    m_bPacking = true;
    m_bLines = bLines;
    m_bCodeWithHarmony = !bIgnoreHarmony;
    m_packed.clear();
    m_packMask.clear();
    m_lines.clear();
    ReserveForNotes(data.size());
    if (m_mapping.Data().data() == data.data() && !data.empty()) {
        try {
            ParseMapped(m_strFileName);
        } catch (...) {
            m_bPacking = false;
            m_bLines = false;
            m_bCodeWithHarmony = false;
            throw;
        }
    } else {
        ParseFile();
    }
    m_bPacking = false;
    m_bLines = false;
    m_bCodeWithHarmony = false;
    m_data = {};
    code.swap(m_strNotes); // the caller's old room comes back for the next file
    // The classes, then the harmony bits: the layout PackClasses writes.
    const std::size_t nNotes = m_nNoteCount;
    packed.bPacked = nNotes <= 0xFFFFFFFFu;
    packed.nNotes = packed.bPacked ? static_cast<std::uint32_t>(nNotes) : 0;
    m_packed.append(m_packMask);
    if (m_packed.size() <= kKeptRoom) {
        packed.packed.assign(m_packed); // the reader keeps its room for the next file
    } else {
        packed.packed.clear();
        packed.packed.swap(m_packed);
    }
    packed.bHarmony = true;
    packed.bLines = bLines;
    packed.bPacked = packed.bPacked && m_lines.size() <= 0xFFFFFFFFu;
    packed.nLineNotes = packed.bPacked ? static_cast<std::uint32_t>(m_lines.size()) : 0;
    if (packed.bPacked) {
        PackLines(m_lines, packed.lines);
    } else {
        packed.packed.clear();
        packed.lines.clear();
    }
}

std::string CMIDIFileReader::ParseEarCode(std::span<const unsigned char> data)
{
    CMIDIFileReader reader;
    reader.Reset(data, true);
    reader.m_bLines = true;
    reader.ParseFile();
    std::string code = std::move(reader.m_strNotes);
    AppendLineLetters(reader.m_lines, code);
    return code;
}

std::string CMIDIFileReader::ParseEarCode(std::span<const unsigned char> data, CFileRecording& recording)
{
    recording = CFileRecording{};
    CMIDIFileReader reader;
    reader.Reset(data, true);
    reader.m_bLines = true;
    reader.m_pRecording = &recording;
    reader.ParseFile();
    recording.nFormat = reader.m_nFormat;
    recording.nDivision = reader.m_nDivision;
    std::string code = std::move(reader.m_strNotes);
    reader.EndEarCode(code);
    return code;
}

CFileCodes CMIDIFileReader::ParseCodes(std::span<const unsigned char> data)
{
    CMIDIFileReader reader;
    CFileCodes codes;
    reader.Reset(data, true);
    reader.m_pAllNotes = &codes.strAll;
    reader.m_pHarmony = &codes.harmony;
    reader.ParseFile();
    codes.strWithoutHarmony = std::move(reader.m_strNotes);
    return codes;
}

std::string CMIDIFileReader::ParseNotes(std::span<const unsigned char> data, bool bIgnoreHarmony)
{
    CMIDIFileReader reader;
    reader.Reset(data, bIgnoreHarmony);
    reader.ParseFile();
    return std::move(reader.m_strNotes);
}

std::string CMIDIFileReader::ParseNotes(std::span<const unsigned char> data, bool bIgnoreHarmony,
                                        CFileRecording& recording)
{
    recording = CFileRecording{};
    CMIDIFileReader reader;
    reader.Reset(data, bIgnoreHarmony);
    reader.m_pRecording = &recording;
    reader.ParseFile();
    recording.nFormat = reader.m_nFormat;
    recording.nDivision = reader.m_nDivision;
    return std::move(reader.m_strNotes);
}

void CMIDIFileReader::Reset(std::span<const unsigned char> data, bool bIgnoreHarmony)
{
    m_data = data;
    m_nPos = 0;
    m_nTrackLength = 0;
    m_nTrackStart = 0;
    m_nRunningStatus = 0;
    m_nFormat = m_nTracks = m_nDivision = 0;
    m_notes.clear();
    m_nHead = 0;
    m_nWindowBase = 0;
    m_bHaveRef = false;
    m_nRefOrdinal = kNoNote;
    m_nNoteCount = 0;
    m_nLetters = 0;
    m_bRecordedLast = false;
    m_strNotes.clear();
    m_bIgnoreHarmony = bIgnoreHarmony;
    m_dwTime = 0;
    m_lastNote.fill(kNoNote);
}

void CMIDIFileReader::ParseFile()
{
    const unsigned char* p = m_data.data();
    if (m_data.size() < 14 || std::memcmp(p, "MThd", 4) != 0 || BigEndian32(p + 4) != 6)
        return;
    m_nFormat = BigEndian16(p + 8);
    m_nTracks = BigEndian16(p + 10);
    m_nDivision = BigEndian16(p + 12);
    m_nPos = 14;
    m_bDropHarmony = m_bIgnoreHarmony && !m_bCodeWithHarmony;
    if (m_bLines) {
        m_lines.clear();
        for (CChannelLines& lines : m_channelLines) {
            lines.nChords = 0;
            lines.bChords = false;
        }
    }
    if (!m_bPacking && m_pRecording == nullptr)
        ReserveForNotes(m_data.size());
    for (unsigned nTrack = 0; nTrack < m_nTracks; ++nTrack) {
        m_dwTime = 0;
        // Each track is judged on its own: its first note is its first
        // reference. Notes of earlier tracks have ordinals below any of this
        // one, so their keys' note-offs find nothing here.
        m_bHaveRef = false;
        m_nRefOrdinal = kNoNote;
        m_notes.clear();
        m_nHead = 0;
        m_nWindowBase = m_nNoteCount;
        m_nAdvanceAt = kBatchNotes;
        m_nTrackNumber = static_cast<std::uint16_t>(nTrack + 1);
        if (!FindTrackHeader())
            break; // the data has ended: no later track can be found either
        ReadTrack(m_nTrackLength);
        if (m_bIgnoreHarmony) {
            if (m_pRecording)
                Advance<true>(true);
            else
                Advance<false>(true);
        }
        if (m_bLines)
            EndTrackLines();
    }
}

bool CMIDIFileReader::FindTrackHeader()
{
    const unsigned char* const base = m_data.data();
    const std::size_t nSize = m_data.size();
    std::size_t i = m_nPos;
    while (nSize >= 4 && i <= nSize - 4) {
        const std::size_t nChunk = std::min(nSize - 3 - i, kScanStep);
        const void* pM = std::memchr(base + i, 'M', nChunk);
        if (!pM) {
            i += nChunk;
            m_mapping.ReleaseBefore(base + i);
            continue;
        }
        i = static_cast<std::size_t>(static_cast<const unsigned char*>(pM) - base);
        if (std::memcmp(base + i + 1, "Trk", 3) == 0) {
            if (nSize - i < 8)
                break; // the length itself is cut off: no event can follow
            m_nTrackLength = BigEndian32(base + i + 4);
            m_nPos = i + 8;
            m_nTrackStart = m_nPos;
            return true;
        }
        ++i;
    }
    m_nPos = nSize;
    return false;
}

template <bool kRecord>
[[gnu::always_inline]] inline void CMIDIFileReader::OnLineNote(std::uint32_t dwTime, unsigned nKey, unsigned nChannel)
{
    if (nChannel == 9)
        return; // drums: their keys are instruments, not pitches
    CChannelLines& lines = m_channelLines[nChannel];
    const auto nKey8 = static_cast<std::uint8_t>(nKey);
    // Whether chords are struck or single notes, neither comes in a pattern
    // a branch could foretell: the chord's notes so far are written anyway.
    const bool bNew = lines.nChords == 0 || lines.dwTick != dwTime;
    if constexpr (kRecord) {
        if (bNew)
            RecordLineChord(nChannel, lines.nChords, dwTime); // the chords before it
    }
    lines.nChords += bNew ? 1 : 0;
    lines.dwTick = dwTime;
    lines.nLow = bNew ? nKey8 : std::min(lines.nLow, nKey8);
    lines.nHigh = bNew ? nKey8 : std::max(lines.nHigh, nKey8);
    lines.bChords = lines.bChords || lines.nLow != lines.nHigh;
    if (lines.nChords > lines.top.size()) [[unlikely]]
        MakeLineRoom(lines);
    lines.top[lines.nChords - 1] = static_cast<char>(kClassOfKey[lines.nHigh]);
    lines.bottom[lines.nChords - 1] = static_cast<char>(kClassOfKey[lines.nLow]);
}

void CMIDIFileReader::ReadTrack(std::uint32_t nLength)
{
    const std::uint64_t nEnd = m_nTrackStart + nLength;
    if (m_pRecording)
        ReadTrackRecording(nEnd);
    else if (m_bLines && m_bIgnoreHarmony)
        ReadTrackEvents<true, false, true>(nEnd);
    else if (m_bIgnoreHarmony)
        ReadTrackEvents<true, false>(nEnd);
    else
        ReadTrackEvents<false, false>(nEnd);
}

// Kept out of line so that the code of the usual reads stays as compact as it
// was before recording existed.
[[gnu::noinline]] void CMIDIFileReader::ReadTrackRecording(std::uint64_t nEnd)
{
    if (m_bLines)
        ReadTrackEvents<true, true, true>(nEnd); // lines are only read with harmony marked
    else if (m_bIgnoreHarmony)
        ReadTrackEvents<true, true>(nEnd);
    else
        ReadTrackEvents<false, true>(nEnd);
}

namespace {

// Walks the events of a track from state.p up to pTrackEnd (the end of the
// data pDataEnd may come first), carrying the state in and out.
// note(bOn, nStatus, nKey, state) is called for every note-on (velocity above
// 0) and note-off, after its bytes, and returns false to end the walk there;
// meta(nType, pData, nLength, dwTime) for every meta event; passed(p) before
// every event. The state is held in locals so that it stays in registers.
template <class NoteFn, class MetaFn, class PassedFn>
inline void WalkEvents(CWalkState& state, const unsigned char* const pTrackEnd, const unsigned char* const pDataEnd,
                       NoteFn&& note, MetaFn&& meta, PassedFn&& passed)
{
    const unsigned char* p = state.p;
    std::uint32_t dwTime = state.dwTime;
    std::uint8_t nRunning = state.nRunning;
    const auto save = [&] { state = CWalkState{p, dwTime, nRunning}; };
    while (p < pTrackEnd) {
        passed(p);
        // The delta time before the event.
        std::uint32_t dwDelta;
        if (!ReadVarLen(p, pDataEnd, dwDelta))
            break;
        dwTime += dwDelta;

        if (p == pDataEnd)
            break;
        const unsigned s = *p++;
        unsigned nStatus;
        unsigned nKey;
        if (s < 0x80u) {
            // A data byte: the event repeats the running status.
            switch (nRunning >> 4) {
            case 0x8:
            case 0x9:
                nStatus = nRunning;
                nKey = s;
                break;
            case 0xA:
            case 0xB:
            case 0xE:
                if (p != pDataEnd)
                    ++p;
                continue;
            default: // 0xC, 0xD: nothing more; no running status: s is dropped
                continue;
            }
        } else if (s < 0xA0u) {
            nRunning = static_cast<std::uint8_t>(s);
            if (p == pDataEnd)
                break;
            nStatus = s;
            nKey = *p++;
        } else if (s < 0xF0u) {
            const unsigned nType = s & 0xF0u;
            nRunning = static_cast<std::uint8_t>(nType);
            const std::size_t nSkip = (nType == 0xC0u || nType == 0xD0u) ? 1 : 2;
            p += std::min<std::size_t>(nSkip, static_cast<std::size_t>(pDataEnd - p));
            continue;
        } else if (s == 0xFFu) {
            // Meta event: type, length (not a delta time), data.
            if (p == pDataEnd)
                break;
            const unsigned nMetaType = *p++;
            nRunning = 0;
            std::uint32_t dwLength;
            if (!ReadVarLen(p, pDataEnd, dwLength))
                break;
            meta(nMetaType, p, dwLength, dwTime);
            p += std::min<std::size_t>(dwLength, static_cast<std::size_t>(pDataEnd - p));
            continue;
        } else if (s == 0xF0u) {
            // System exclusive: up to and including the next 0xF7.
            const void* pEnd = std::memchr(p, 0xF7, static_cast<std::size_t>(pDataEnd - p));
            p = pEnd ? static_cast<const unsigned char*>(pEnd) + 1 : pDataEnd;
            nRunning = 0;
            continue;
        } else {
            continue; // 0xF1..0xFE: nothing more, running status unchanged
        }

        // A note-on or note-off: the velocity follows the key.
        if (p == pDataEnd)
            break;
        const unsigned nVelocity = *p++;
        if (!note((nStatus & 0xF0u) == 0x90u && nVelocity != 0, nStatus, nKey, CWalkState{p, dwTime, nRunning})) {
            save();
            return;
        }
    }
    save();
}


} // namespace

// Without harmony marking only the order of note-ons matters, so their letters
// go straight into the file code; with it, each note is judged as it comes
// (see OnHarmonyNoteOn). kRecord also keeps where each note came from and the
// tempo and time signature events.
template <bool kHarmony, bool kRecord, bool kLines>
void CMIDIFileReader::ReadTrackEvents(std::uint64_t nEnd)
{
    const unsigned char* const base = m_data.data();
    const unsigned char* const pDataEnd = base + m_data.size();
    const unsigned char* const pTrackEnd = base + std::min<std::uint64_t>(nEnd, m_data.size());
    CWalkState state{base + m_nPos, m_dwTime, m_nRunningStatus};
    // Without harmony marking the letters are written through a pointer into
    // room made ahead, a stretch at a time, then the code is cut to them.
    [[maybe_unused]] char* pOut = nullptr;
    [[maybe_unused]] char* pOutEnd = nullptr;
    [[maybe_unused]] const auto makeRoom = [this, &pOut, &pOutEnd](std::size_t nRoom) __attribute__((noinline)) {
        const std::size_t nUsed = pOut ? static_cast<std::size_t>(pOut - m_strNotes.data()) : m_strNotes.size();
        m_strNotes.resize(nUsed + nRoom);
        pOut = m_strNotes.data() + nUsed;
        pOutEnd = m_strNotes.data() + m_strNotes.size();
    };
    // A note-on takes three bytes at the least (a delta time, a key and a
    // velocity under running status), so a short track gets all the room it
    // can need at once.
    if constexpr (!kHarmony && !kRecord)
        makeRoom(std::min(static_cast<std::size_t>(std::max(pTrackEnd - state.p, std::ptrdiff_t{0})) / 3 + 1,
                          kLetterRoomStep));
    WalkEvents(
        state, pTrackEnd, pDataEnd,
        [&](bool bOn, unsigned nStatus, unsigned nKey, const CWalkState& at) __attribute__((always_inline)) {
            if constexpr (kLines) {
                if (bOn)
                    OnLineNote<kRecord>(at.dwTime, nKey, nStatus & 0x0Fu);
            }
            if constexpr (kHarmony) {
                if (!bOn) {
                    OnHarmonyNoteOff(at.dwTime, nKey);
                } else if (OnHarmonyNoteOn(at.dwTime, nKey, nStatus & 0x0Fu)) {
                    Advance<kRecord>(false);
                    if (m_notes.size() - m_nHead > kWindowNotes) {
                        ResolveWindow(at, pTrackEnd);
                        Advance<kRecord>(false);
                    }
                }
            } else if (bOn) {
                if constexpr (kRecord) {
                    RecordLetter(at.dwTime, nStatus & 0x0Fu);
                    if (m_nRecordOnly == kRecordAll)
                        m_strNotes.push_back(kLetterOfKey[nKey]);
                    ++m_nLetters;
                } else {
                    if (pOut == pOutEnd) [[unlikely]]
                        makeRoom(std::max(kLetterRoomStep, m_strNotes.size()));
                    *pOut++ = kLetterOfKey[nKey];
                }
            }
            return true;
        },
        [&]([[maybe_unused]] unsigned nMetaType, [[maybe_unused]] const unsigned char* pData,
            [[maybe_unused]] std::uint32_t dwLength, [[maybe_unused]] std::uint32_t dwTime) {
            if constexpr (kRecord) {
                const std::size_t nWanted = nMetaType == 0x51u ? 3 : nMetaType == 0x58u ? 4 : 0;
                if (nWanted && dwLength >= nWanted && static_cast<std::size_t>(pDataEnd - pData) >= nWanted) {
                    MetaPlace meta{dwTime, m_nTrackNumber, static_cast<std::uint8_t>(nMetaType), {}};
                    std::copy(pData, pData + nWanted, meta.data.begin());
                    m_pRecording->metas.push_back(meta);
                }
            }
        },
        [this](const unsigned char* at) { m_mapping.ReleaseBefore(at); });
    if constexpr (!kHarmony && !kRecord)
        m_strNotes.resize(static_cast<std::size_t>(pOut - m_strNotes.data()));
    m_nPos = static_cast<std::size_t>(state.p - base);
    m_dwTime = state.dwTime;
    m_nRunningStatus = state.nRunning;
}

void CMIDIFileReader::RecordLetter(std::uint32_t dwTick, unsigned nChannel)
{
    if (m_nRecordOnly != kRecordAll && m_nLetters != m_nRecordOnly)
        return;
    m_pRecording->notes.push_back({dwTick, m_nTrackNumber, static_cast<std::uint8_t>(nChannel)});
    m_bRecordedLast = true;
}

template <bool kRecord>
[[gnu::always_inline]] inline void CMIDIFileReader::EmitNote(const NoteEvent& note, std::uint32_t nOrdinal, bool bHarmony)
{
    const char cLetter = kLetterOfKey[note.nKey];
    if (m_pAllNotes) [[unlikely]] {
        m_pAllNotes->push_back(cLetter);
        m_pHarmony->push_back(bHarmony ? 1 : 0);
    }
    if (m_bPacking) {
        // Advance has made room, zeroed, for every note of the batch.
        char& cPacked = m_packed[nOrdinal / 2];
        cPacked = static_cast<char>(cPacked | kClassOfKey[note.nKey] << (nOrdinal % 2 * 4));
        char& cMask = m_packMask[nOrdinal / 8];
        cMask = static_cast<char>(cMask | (bHarmony ? 1 : 0) << (nOrdinal % 8));
    }
    if (bHarmony && m_bDropHarmony)
        return;
    if constexpr (kRecord) {
        m_bRecordedLast = false;
        RecordLetter(note.dwStart, note.nChannel);
        if (m_nRecordOnly == kRecordAll)
            m_strNotes.push_back(cLetter);
        ++m_nLetters;
    } else {
        *m_pOut++ = cLetter;
    }
}

// The reference was written as kept; a note under it that is not lower makes
// it a harmony note. Only lower notes, left out, have been written since, so
// its letter is the code's last.
template <bool kRecord>
void CMIDIFileReader::UnkeepRef()
{
    if (m_pHarmony)
        (*m_pHarmony)[m_nRefOrdinal] = 1;
    if (m_bPacking)
        m_packMask[m_nRefOrdinal / 8] = static_cast<char>(m_packMask[m_nRefOrdinal / 8] | 1 << (m_nRefOrdinal % 8));
    if (!m_bDropHarmony)
        return;
    if constexpr (kRecord) {
        --m_nLetters;
        if (m_nRecordOnly == kRecordAll)
            m_strNotes.pop_back();
        if (m_bRecordedLast) {
            m_pRecording->notes.pop_back();
            m_bRecordedLast = false;
        }
    } else {
        --m_pOut;
    }
}

// A note that starts before the reference has ended sounds under or over it:
// the lower of the two is a harmony note. A note that starts later becomes
// the reference.
template <bool kRecord>
[[gnu::always_inline]] inline void CMIDIFileReader::CompareWithRef(const NoteEvent& note, std::uint32_t nOrdinal)
{
    if (note.dwStart < m_ref.dwEnd) {
        if (note.nKey < m_ref.nKey) {
            EmitNote<kRecord>(note, nOrdinal, true);
            return;
        }
        if (!m_ref.bHarmony) {
            m_ref.bHarmony = 1;
            UnkeepRef<kRecord>();
        }
        EmitNote<kRecord>(note, nOrdinal, false);
        return;
    }
    m_ref = note;
    m_nRefOrdinal = nOrdinal;
    EmitNote<kRecord>(note, nOrdinal, false);
}

// A note-on only joins the notes waiting: they are judged a batch at a time
// (Advance), which keeps this, done for every note, short.
[[gnu::always_inline]] inline bool CMIDIFileReader::OnHarmonyNoteOn(std::uint32_t dwTime, unsigned nKey, unsigned nChannel)
{
    m_lastNote[nKey] = m_nNoteCount++;
    m_notes.push_back({dwTime, 0, static_cast<std::uint8_t>(nKey), 0, static_cast<std::uint8_t>(nChannel), 0});
    return m_notes.size() >= m_nAdvanceAt;
}

[[gnu::noinline]] void CMIDIFileReader::MakeLineRoom(CChannelLines& lines)
{
    const std::size_t nRoom = std::max<std::size_t>(256, 2 * lines.top.size());
    lines.top.resize(nRoom);
    lines.bottom.resize(nRoom);
}

void CMIDIFileReader::EndTrackLines()
{
    if (m_pRecording) [[unlikely]]
        RecordLinePlaces();
    const auto append = [this](const std::string& line, std::size_t nChords) {
        if (!m_lines.empty())
            m_lines.push_back(static_cast<char>(kLineBreakClass));
        m_lines.append(line, 0, nChords);
    };
    for (CChannelLines& lines : m_channelLines) {
        if (lines.nChords > 0) {
            append(lines.top, lines.nChords);
            if (lines.bChords)
                append(lines.bottom, lines.nChords);
        }
        lines.nChords = 0;
        lines.bChords = false;
    }
}

void CMIDIFileReader::RecordLineChord(unsigned nChannel, std::size_t nChord, std::uint32_t dwTick)
{
    if (m_nRecordOnly == kRecordAll)
        m_lineTicks[nChannel].push_back(dwTick);
    else if (nChord == m_nRecordLetter)
        m_lineTickAt[nChannel] = dwTick;
}

// Before EndTrackLines closes each channel's open chord and adds its lines,
// in the same order: the top line, then the bottom line when the channel
// struck a chord of two keys or more.
[[gnu::noinline]] void CMIDIFileReader::RecordLinePlaces()
{
    const bool bWhole = m_nRecordOnly == kRecordAll;
    for (std::size_t c = 0; c < m_channelLines.size(); ++c) {
        const CChannelLines& lines = m_channelLines[c];
        if (lines.nChords == 0)
            continue;
        const std::size_t nChords = lines.nChords;
        const int nLines = lines.bChords ? 2 : 1;
        const auto nChannel = static_cast<std::uint8_t>(c);
        for (int i = 0; i < nLines; ++i) {
            ++m_nLinesRead;
            if (bWhole) {
                if (!m_linePlaces.empty())
                    m_linePlaces.push_back({}); // the break before the line
                for (const std::uint32_t dwTick : m_lineTicks[c])
                    m_linePlaces.push_back({dwTick, m_nTrackNumber, nChannel});
            } else if (m_nLinesRead == m_nRecordLine && m_nRecordLetter < nChords) {
                m_pRecording->notes.push_back({m_lineTickAt[c], m_nTrackNumber, nChannel});
            }
        }
        m_lineTicks[c].clear();
    }
    // For one letter's place the lines themselves are not kept, only counted.
    if (!bWhole)
        m_lines.clear();
}

[[gnu::always_inline]] inline void CMIDIFileReader::OnHarmonyNoteOff(std::uint32_t dwTime, unsigned nKey)
{
    // Ends the latest note of this key, on any channel, ended or not.
    const std::uint32_t nOrdinal = m_lastNote[nKey];
    if (nOrdinal == m_nRefOrdinal) {
        if (m_bHaveRef && !m_ref.bEndKnown)
            m_ref.dwEnd = dwTime;
        return;
    }
    // Notes before the window have been judged: their ends no longer matter.
    const std::uint32_t nAt = nOrdinal - m_nWindowBase;
    if (nOrdinal >= m_nWindowBase && nAt >= m_nHead && nAt < m_notes.size() && !m_notes[nAt].bEndKnown)
        m_notes[nAt].dwEnd = dwTime;
}

template <bool kRecord>
[[gnu::noinline]] void CMIDIFileReader::Advance(bool bTrackEnded)
{
    // Without recording the letters are written through a pointer into room
    // made for the whole batch, then the code is cut to them.
    const std::size_t nCodeBefore = m_strNotes.size();
    if constexpr (!kRecord) {
        m_strNotes.resize(nCodeBefore + (m_notes.size() - m_nHead));
        m_pOut = m_strNotes.data() + nCodeBefore;
    }
    // The packed classes and harmony bits likewise get room for every note
    // waiting; what was not judged is cut off again below, and comes back
    // zeroed.
    if (m_bPacking) {
        const std::size_t nMost = m_nWindowBase + m_notes.size();
        m_packed.resize(PackedClassesSize(nMost));
        m_packMask.resize((nMost + 7) / 8);
    }
    if (!m_bHaveRef && m_nHead < m_notes.size()) {
        // The track's first note is its first reference.
        m_bHaveRef = true;
        m_ref = m_notes[m_nHead];
        m_nRefOrdinal = static_cast<std::uint32_t>(m_nWindowBase + m_nHead);
        ++m_nHead;
        EmitNote<kRecord>(m_ref, m_nRefOrdinal, false);
    }
    // A reference's end is known once its key has sounded again: whatever
    // note-offs come later are another note's.
    while (m_nHead < m_notes.size() && (bTrackEnded || RefEndKnown())) {
        const NoteEvent note = m_notes[m_nHead];
        const auto nOrdinal = static_cast<std::uint32_t>(m_nWindowBase + m_nHead);
        ++m_nHead;
        CompareWithRef<kRecord>(note, nOrdinal);
    }
    if constexpr (!kRecord)
        m_strNotes.resize(static_cast<std::size_t>(m_pOut - m_strNotes.data()));
    if (m_bPacking) {
        const std::size_t nJudged = m_nWindowBase + m_nHead;
        m_packed.resize(PackedClassesSize(nJudged));
        m_packMask.resize((nJudged + 7) / 8);
    }
    if (m_nHead == m_notes.size()) {
        m_notes.clear();
        m_nHead = 0;
        m_nWindowBase = m_nNoteCount;
    } else if (m_nHead >= kBatchNotes && m_nHead * 2 >= m_notes.size()) {
        m_notes.erase(m_notes.begin(), m_notes.begin() + static_cast<std::ptrdiff_t>(m_nHead));
        m_nWindowBase += static_cast<std::uint32_t>(m_nHead);
        m_nHead = 0;
    }
    m_nAdvanceAt = m_notes.size() + kBatchNotes;
}

// The notes waiting (and the reference) whose keys have not sounded again get
// their ends from a look ahead in the track: the last note-off of the key
// before it next sounds, or before the track ends. Later note-offs of theirs
// change nothing then.
void CMIDIFileReader::ResolveWindow(const CWalkState& from, const unsigned char* pTrackEnd)
{
    std::array<std::uint32_t, 256> ends{};
    std::array<bool, 256> wanted{};
    unsigned nWanted = 0;
    const auto open = [this](const NoteEvent& note, std::uint32_t nOrdinal) {
        return !note.bEndKnown && m_lastNote[note.nKey] == nOrdinal;
    };
    const auto want = [&](const NoteEvent& note, std::uint32_t nOrdinal) {
        if (open(note, nOrdinal)) {
            wanted[note.nKey] = true;
            ends[note.nKey] = note.dwEnd;
            ++nWanted;
        }
    };
    want(m_ref, m_nRefOrdinal);
    for (std::size_t i = m_nHead; i < m_notes.size(); ++i)
        want(m_notes[i], static_cast<std::uint32_t>(m_nWindowBase + i));
    CWalkState state = from;
    const unsigned char* pReleased = from.p;
    if (nWanted > 0)
        WalkEvents(
            state, pTrackEnd, m_data.data() + m_data.size(),
            [&](bool bOn, unsigned, unsigned nKey, const CWalkState& at) {
                if (!wanted[nKey])
                    return true;
                if (!bOn) {
                    ends[nKey] = at.dwTime;
                    return true;
                }
                wanted[nKey] = false;
                return --nWanted > 0;
            },
            [](unsigned, const unsigned char*, std::uint32_t, std::uint32_t) {},
            [&](const unsigned char* at) {
                if (at - pReleased >= kLookAheadRelease) {
                    m_mapping.ReleaseRange(pReleased, at);
                    pReleased = at;
                }
            });
    if (state.p - from.p >= kLookAheadRelease)
        m_mapping.ReleaseRange(pReleased, state.p);
    const auto settle = [&](NoteEvent& note, std::uint32_t nOrdinal) {
        if (open(note, nOrdinal)) {
            note.dwEnd = ends[note.nKey];
            note.bEndKnown = 1;
        }
    };
    settle(m_ref, m_nRefOrdinal);
    for (std::size_t i = m_nHead; i < m_notes.size(); ++i)
        settle(m_notes[i], static_cast<std::uint32_t>(m_nWindowBase + i));
}
