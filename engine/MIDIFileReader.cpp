// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "MIDIFileReader.h"

#include "PackedCodes.h"

#include "MessageBox.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <cstring>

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

// FindTrackHeader looks this far at a time between giving pages back.
constexpr std::size_t kScanStep = std::size_t{1} << 20;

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

std::string CMIDIFileReader::ReadAndParse(const std::string& strPath, bool bIgnoreHarmony,
                                          CFileRecording* pRecording)
{
    Open(strPath);
    MapOpenFile();
    Reset(m_mapping.Data(), bIgnoreHarmony);
    m_pRecording = pRecording;
    try {
        ParseMapped(strPath);
    } catch (...) {
        m_pRecording = nullptr;
        ReleaseLargeRoom();
        throw;
    }
    m_pRecording = nullptr;
    ReleaseLargeRoom();
    return std::move(m_strNotes);
}

void CMIDIFileReader::ReadCodeAndPacked(const std::string& strPath, bool bIgnoreHarmony, std::string& code,
                                        CPackedCodes& packed, CFileStamp& stamp)
{
    Open(strPath);
    try {
        stamp = GetStamp();
    } catch (const CFileException&) {
        Close();
        throw;
    }
    MapOpenFile();
    try {
        ParseCodeAndPacked(m_mapping.Data(), bIgnoreHarmony, code, packed);
    } catch (...) {
        m_mapping.Unmap();
        ReleaseLargeRoom();
        throw;
    }
    m_mapping.Unmap();
    ReleaseLargeRoom();
}

void CMIDIFileReader::ReleaseLargeRoom()
{
    // The room of a large file's notes is not kept for the next file.
    if (m_notes.capacity() * sizeof(NoteEvent) > kKeptRoom)
        decltype(m_notes)().swap(m_notes);
    if (m_strNotes.capacity() > kKeptRoom)
        std::string().swap(m_strNotes);
    if (m_packClasses.capacity() > kKeptRoom) {
        decltype(m_packClasses)().swap(m_packClasses);
        decltype(m_packHarmony)().swap(m_packHarmony);
    }
}

void CMIDIFileReader::ParseCodeAndPacked(std::span<const unsigned char> data, bool bIgnoreHarmony, std::string& code,
                                         CPackedCodes& packed)
{
    // Harmony notes are marked whatever the search asks for: the packing
    // flags them.
    Reset(data, true);
    m_bPacking = true;
    m_bCodeWithHarmony = !bIgnoreHarmony;
    m_packClasses.clear();
    m_packHarmony.clear();
    if (m_mapping.Data().data() == data.data() && !data.empty()) {
        try {
            ParseMapped(m_strFileName);
        } catch (...) {
            m_bPacking = false;
            m_bCodeWithHarmony = false;
            throw;
        }
    } else {
        ParseFile();
    }
    m_bPacking = false;
    m_bCodeWithHarmony = false;
    m_data = {};
    code.swap(m_strNotes); // the caller's old room comes back for the next file
    packed.bPacked = m_packClasses.size() <= 0xFFFFFFFFu;
    packed.nNotes = packed.bPacked ? static_cast<std::uint32_t>(m_packClasses.size()) : 0;
    packed.packed.clear();
    if (packed.bPacked)
        PackClasses(m_packClasses.data(), m_packHarmony.data(), m_packClasses.size(), packed.packed);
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
    for (unsigned nTrack = 0; nTrack < m_nTracks; ++nTrack) {
        m_dwTime = 0;
        // Only the keys used by the last track need forgetting: linear in its notes.
        for (const NoteEvent& note : m_notes)
            m_lastNote[note.nKey] = kNoNote;
        m_notes.clear();
        m_nTrackNumber = static_cast<std::uint16_t>(nTrack + 1);
        if (!FindTrackHeader())
            break; // the data has ended: no later track can be found either
        ReadTrack(m_nTrackLength);
        if (m_bIgnoreHarmony) {
            MarkHarmonyNotes();
            if (m_pRecording)
                EmitRecordedNotes();
            else
                EmitNotes();
        }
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

void CMIDIFileReader::ReadTrack(std::uint32_t nLength)
{
    const std::uint64_t nEnd = m_nTrackStart + nLength;
    if (m_pRecording)
        ReadTrackRecording(nEnd);
    else if (m_bIgnoreHarmony)
        ReadTrackEvents<true, false>(nEnd);
    else
        ReadTrackEvents<false, false>(nEnd);
}

// Kept out of line so that the code of the usual reads stays as compact as it
// was before recording existed.
[[gnu::noinline]] void CMIDIFileReader::ReadTrackRecording(std::uint64_t nEnd)
{
    if (m_bIgnoreHarmony)
        ReadTrackEvents<true, true>(nEnd);
    else
        ReadTrackEvents<false, true>(nEnd);
}

// Without harmony marking only the order of note-ons matters, so their letters
// go straight into the file code; with it, each note is kept with its times.
// kRecord also keeps where each note came from and the tempo and time
// signature events.
template <bool kHarmony, bool kRecord>
void CMIDIFileReader::ReadTrackEvents(std::uint64_t nEnd)
{
    const unsigned char* const base = m_data.data();
    const unsigned char* const pDataEnd = base + m_data.size();
    const unsigned char* const pTrackEnd = base + std::min<std::uint64_t>(nEnd, m_data.size());
    const unsigned char* p = base + m_nPos;
    std::uint32_t dwTime = m_dwTime;
    std::uint8_t nRunning = m_nRunningStatus;
    // With harmony marking the notes are written through a plain pointer into
    // room made for as many as the track's bytes can hold: a note-on takes at
    // least three (its delta time, key and velocity).
    // The room grows as the notes come, never past what the rest of the
    // track can hold.
    std::size_t nNotes = 0;
    std::size_t nRoom = 0;
    NoteEvent* pNotes = nullptr;
    auto makeRoom = [&] {
        const std::size_t nMost = static_cast<std::size_t>(std::max(pTrackEnd - p, std::ptrdiff_t{0})) / 3 + 1;
        nRoom = nNotes + std::min(nMost, std::max<std::size_t>(nNotes, 4096));
        m_notes.resize(nRoom);
        pNotes = m_notes.data();
    };
    if constexpr (kHarmony) {
        nNotes = m_notes.size();
        makeRoom();
    }

    while (p < pTrackEnd) {
        m_mapping.ReleaseBefore(p);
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
            [[maybe_unused]] const unsigned nMetaType = *p++;
            nRunning = 0;
            std::uint32_t dwLength;
            if (!ReadVarLen(p, pDataEnd, dwLength))
                break;
            if constexpr (kRecord) {
                const std::size_t nWanted = nMetaType == 0x51u ? 3 : nMetaType == 0x58u ? 4 : 0;
                if (nWanted && dwLength >= nWanted && static_cast<std::size_t>(pDataEnd - p) >= nWanted) {
                    MetaPlace meta{dwTime, m_nTrackNumber, static_cast<std::uint8_t>(nMetaType), {}};
                    std::copy(p, p + nWanted, meta.data.begin());
                    m_pRecording->metas.push_back(meta);
                }
            }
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
        if ((nStatus & 0xF0u) == 0x90u && nVelocity != 0) {
            if constexpr (kHarmony) {
                if (nNotes == nRoom)
                    makeRoom();
                m_lastNote[nKey] = static_cast<std::uint32_t>(nNotes);
                pNotes[nNotes++] =
                    NoteEvent{dwTime, 0, static_cast<std::uint8_t>(nKey), 0, static_cast<std::uint8_t>(nStatus & 0x0Fu)};
            } else {
                m_strNotes.push_back(kLetterOfKey[nKey]);
                if constexpr (kRecord)
                    m_pRecording->notes.push_back(
                        {dwTime, m_nTrackNumber, static_cast<std::uint8_t>(nStatus & 0x0Fu)});
            }
        } else if constexpr (kHarmony) {
            // Ends the latest note of this key, on any channel, ended or not.
            const std::uint32_t nIndex = m_lastNote[nKey];
            if (nIndex != kNoNote)
                pNotes[nIndex].dwEnd = dwTime;
        }
    }
    if constexpr (kHarmony)
        m_notes.resize(nNotes);
    m_nPos = static_cast<std::size_t>(p - base);
    m_dwTime = dwTime;
    m_nRunningStatus = nRunning;
}

void CMIDIFileReader::MarkHarmonyNotes()
{
    if (m_notes.empty())
        return;
    std::size_t nRef = 0;
    for (std::size_t i = 1; i < m_notes.size(); ++i) {
        NoteEvent& note = m_notes[i];
        NoteEvent& ref = m_notes[nRef];
        if (note.dwStart < ref.dwEnd) {
            if (note.nKey < ref.nKey)
                note.bHarmony = 1;
            else
                ref.bHarmony = 1;
        } else {
            nRef = i;
        }
    }
}

// The letters are written into room made for all of the track's notes, then
// the code is cut to those written: no growth check per letter.
[[gnu::noinline]] void CMIDIFileReader::EmitNotes()
{
    const std::size_t nBefore = m_strNotes.size();
    m_strNotes.resize(nBefore + m_notes.size());
    char* const pFirst = m_strNotes.data() + nBefore;
    char* pOut = pFirst;
    // Every letter is written; the pointer moves past the kept ones only.
    const bool bDropHarmony = m_bIgnoreHarmony && !m_bCodeWithHarmony;
    if (m_bPacking) {
        // With each note's pitch class and harmony flag for the packing.
        const std::size_t nPackedBefore = m_packClasses.size();
        m_packClasses.resize(nPackedBefore + m_notes.size());
        m_packHarmony.resize(nPackedBefore + m_notes.size());
        std::uint8_t* pClass = m_packClasses.data() + nPackedBefore;
        std::uint8_t* pHarmony = m_packHarmony.data() + nPackedBefore;
        for (const NoteEvent& note : m_notes) {
            *pOut = kLetterOfKey[note.nKey];
            pOut += !(bDropHarmony && note.bHarmony);
            *pClass++ = kClassOfKey[note.nKey];
            *pHarmony++ = note.bHarmony;
        }
    } else {
        for (const NoteEvent& note : m_notes) {
            *pOut = kLetterOfKey[note.nKey];
            pOut += !(bDropHarmony && note.bHarmony);
        }
    }
    m_strNotes.resize(nBefore + static_cast<std::size_t>(pOut - pFirst));
    if (m_pAllNotes) {
        const std::size_t nAllBefore = m_pAllNotes->size();
        m_pAllNotes->resize(nAllBefore + m_notes.size());
        char* pAll = m_pAllNotes->data() + nAllBefore;
        m_pHarmony->resize(nAllBefore + m_notes.size());
        std::uint8_t* pHarmony = m_pHarmony->data() + nAllBefore;
        for (const NoteEvent& note : m_notes) {
            *pAll++ = kLetterOfKey[note.nKey];
            *pHarmony++ = note.bHarmony;
        }
    }
}

// EmitNotes, keeping each letter's place.
[[gnu::noinline]] void CMIDIFileReader::EmitRecordedNotes()
{
    std::vector<NotePlace>& places = m_pRecording->notes;
    const std::size_t nBefore = m_strNotes.size();
    const std::size_t nPlacesBefore = places.size();
    m_strNotes.resize(nBefore + m_notes.size());
    places.resize(nPlacesBefore + m_notes.size());
    char* pOut = m_strNotes.data() + nBefore;
    NotePlace* pPlace = places.data() + nPlacesBefore;
    for (const NoteEvent& note : m_notes) {
        if (m_bIgnoreHarmony && note.bHarmony)
            continue;
        *pOut++ = kLetterOfKey[note.nKey];
        *pPlace++ = {note.dwStart, m_nTrackNumber, note.nChannel};
    }
    m_strNotes.resize(static_cast<std::size_t>(pOut - m_strNotes.data()));
    places.resize(static_cast<std::size_t>(pPlace - places.data()));
}
