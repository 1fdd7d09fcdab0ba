// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "MidiFileInfo.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "File.h"

namespace {

std::uint32_t BigEndian32(const unsigned char* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// A variable-length quantity at pos (at most four bytes); false at the end of the data.
bool ReadVarLen(std::span<const unsigned char> data, std::size_t& pos, std::uint32_t& value)
{
    value = 0;
    for (int i = 0; i < 4; ++i) {
        if (pos >= data.size())
            return false;
        const unsigned char b = data[pos++];
        value = (value << 7) | (b & 0x7Fu);
        if (!(b & 0x80u))
            return true;
    }
    return true;
}

// Data bytes after a channel status byte.
int ChannelDataBytes(unsigned char status)
{
    const unsigned kind = status & 0xF0u;
    return (kind == 0xC0u || kind == 0xD0u) ? 1 : 2;
}

// The raw text of the first meta event 3 in the track data [begin, end).
// Empty when the track has none; stops at the end of the track or data.
std::string FirstTrackName(std::span<const unsigned char> data, std::size_t pos, std::size_t end,
                           CFileMapping* pMapping)
{
    unsigned char running = 0;
    while (pos < end) {
        if (pMapping)
            pMapping->ReleaseBefore(data.data() + pos);
        std::uint32_t delta = 0;
        if (!ReadVarLen(data, pos, delta) || pos >= end)
            break;
        unsigned char status = data[pos];
        if (status & 0x80u) {
            ++pos;
        } else {
            if (!running)
                break; // data byte without a status to run on: the track is broken
            status = running;
        }
        if (status == 0xFFu) {
            if (pos >= end)
                break;
            const unsigned char type = data[pos++];
            std::uint32_t length = 0;
            if (!ReadVarLen(data, pos, length))
                break;
            const std::size_t available = end - std::min(pos, end);
            const std::size_t n = std::min<std::size_t>(length, available);
            if (type == 3)
                return std::string(reinterpret_cast<const char*>(data.data() + pos), n);
            if (type == 0x2F)
                break; // end of track
            pos += n;
        } else if (status == 0xF0u || status == 0xF7u) {
            std::uint32_t length = 0;
            if (!ReadVarLen(data, pos, length))
                break;
            pos += std::min<std::size_t>(length, end - std::min(pos, end));
            running = 0;
        } else if (status >= 0xF0u) {
            break; // a system message has no place in a file
        } else {
            running = status;
            pos += ChannelDataBytes(status);
        }
    }
    return std::string();
}

bool IsBlank(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v' || c == '\0';
}

std::string TrimBlanks(const std::string& text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && IsBlank(static_cast<unsigned char>(text[first])))
        ++first;
    while (last > first && IsBlank(static_cast<unsigned char>(text[last - 1])))
        --last;
    return text.substr(first, last - first);
}

// False when data is no Standard MIDI File; else the raw text of its first
// track's name into strName (empty when none). The first track is the first
// "MTrk" after the header, found as the melody reader finds it. With a
// mapping, the pages passed are given back.
bool FindFirstTrackName(std::span<const unsigned char> data, std::string& strName, CFileMapping* pMapping)
{
    const unsigned char* p = data.data();
    if (data.size() < 14 || std::memcmp(p, "MThd", 4) != 0 || BigEndian32(p + 4) != 6)
        return false;
    for (std::size_t pos = 14; pos + 8 <= data.size(); ++pos) {
        if (pMapping)
            pMapping->ReleaseBefore(p + pos);
        if (std::memcmp(p + pos, "MTrk", 4) != 0)
            continue;
        const std::uint32_t length = BigEndian32(p + pos + 4);
        const std::size_t begin = pos + 8;
        const std::size_t end = begin + std::min<std::size_t>(length, data.size() - begin);
        strName = FirstTrackName(data, begin, end, pMapping);
        break;
    }
    return true;
}

} // namespace

bool IsValidUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        int nMore = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            nMore = 1;
            cp = c & 0x1Fu;
        } else if (c >= 0xE0 && c <= 0xEF) {
            nMore = 2;
            cp = c & 0x0Fu;
        } else if (c >= 0xF0 && c <= 0xF4) {
            nMore = 3;
            cp = c & 0x07u;
        } else {
            return false;
        }
        if (i + nMore >= text.size())
            return false;
        for (int k = 1; k <= nMore; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0u) != 0x80u)
                return false;
            cp = (cp << 6) | (cc & 0x3Fu);
        }
        // No overlong forms, no surrogates, nothing past U+10FFFF.
        if ((nMore == 2 && cp < 0x800) || (nMore == 3 && cp < 0x10000) || (cp >= 0xD800 && cp <= 0xDFFF)
            || cp > 0x10FFFF)
            return false;
        i += nMore + 1;
    }
    return true;
}

namespace {

void AppendUtf8(std::string& out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Windows-1252 at 0x80..0x9F; the five bytes it leaves undefined stand for
// themselves, as the Windows conversion functions read them.
constexpr std::uint16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

std::string TextToUtf8(std::string_view text)
{
    if (IsValidUtf8(text))
        return std::string(text);
    std::string out;
    out.reserve(text.size() * 2);
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        AppendUtf8(out, (c >= 0x80 && c < 0xA0) ? kCp1252High[c - 0x80] : c);
    }
    return out;
}

std::string TruncateUtf8(const std::string& text, std::size_t nMax)
{
    std::size_t nChars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0u) != 0x80u) {
            if (nChars == nMax)
                return text.substr(0, i);
            ++nChars;
        }
    }
    return text;
}

CMidiFileInfo ParseMidiFileInfo(std::span<const unsigned char> data)
{
    CMidiFileInfo info;
    std::string strName;
    if (!FindFirstTrackName(data, strName, nullptr))
        info.state = MidiFileState::notMidi;
    else
        info.strTrackName = TrimBlanks(TextToUtf8(strName));
    return info;
}

CMidiFileInfo ReadMidiFileInfo(const std::string& strPath)
{
    CMidiFileInfo info;
    // Mapped, not copied: a large file costs only the pages its first track
    // name is looked for in, given back as the walk passes them.
    CFileMapping mapping;
    try {
        CFile file(strPath);
        mapping.Map(file, file.GetLength());
    } catch (const CFileException& e) {
        info.state = e.m_cause == CFileException::fileNotFound ? MidiFileState::missing : MidiFileState::unreadable;
        info.strError = e.GetErrorMessage();
        return info;
    }
    std::string strName;
    bool bMidi = false;
    const bool bWhole = mapping.Guarded([&] { bMidi = FindFirstTrackName(mapping.Data(), strName, &mapping); });
    if (!bWhole) {
        info.state = MidiFileState::unreadable;
        info.strError = CFileException(CFileException::endOfFile, 0, strPath).GetErrorMessage();
        return info;
    }
    if (!bMidi)
        info.state = MidiFileState::notMidi;
    else
        info.strTrackName = TrimBlanks(TextToUtf8(strName));
    return info;
}

std::string ImportTitle(const CMidiFileInfo& info, const std::string& strPath)
{
    if (!info.strTrackName.empty())
        return info.strTrackName;
    const std::size_t nSlash = strPath.find_last_of('/');
    std::string name = nSlash == std::string::npos ? strPath : strPath.substr(nSlash + 1);
    const std::size_t nDot = name.find_last_of('.');
    if (nDot != std::string::npos && nDot > 0)
        name.erase(nDot);
    return TextToUtf8(name);
}

const char* MidiFileStateText(MidiFileState state)
{
    switch (state) {
    case MidiFileState::ok:
        return "ok";
    case MidiFileState::missing:
        return "missing";
    case MidiFileState::unreadable:
        return "unreadable";
    case MidiFileState::notMidi:
        return "not a Standard MIDI File";
    }
    return "";
}
