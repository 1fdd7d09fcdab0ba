// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "MelodyPosition.h"

#include "MelodyMatcher.h"
#include "NearMatcher.h"
#include "NoteEntry.h"
#include "PitchLetters.h"

#include <edlib.h>

#include <algorithm>
#include <climits>
#include <iomanip>
#include <locale>
#include <sstream>
#include <utility>
#include <vector>

namespace {

constexpr std::uint32_t kDefaultTempo = 500000; // microseconds per quarter note
constexpr std::uint8_t kSetTempo = 0x51;
constexpr std::uint8_t kTimeSignature = 0x58;

// The meta events of one type that make the map of nTrack's notes: those of
// all tracks, or in a format 2 file those of the track itself; by time, those
// at the same time in the order read.
std::vector<MetaPlace> MapEvents(const CFileRecording& recording, std::uint8_t nType, std::uint16_t nTrack)
{
    std::vector<MetaPlace> events;
    for (const MetaPlace& meta : recording.metas)
        if (meta.nType == nType && (recording.nFormat != 2 || meta.nTrack == nTrack))
            events.push_back(meta);
    std::stable_sort(events.begin(), events.end(),
                     [](const MetaPlace& a, const MetaPlace& b) { return a.dwTick < b.dwTick; });
    return events;
}

bool IsSmpte(std::uint16_t nDivision)
{
    return (nDivision & 0x8000u) != 0;
}

// Ticks a second of an SMPTE division (frames a second, 29 meaning 29.97,
// times ticks a frame); 0 when the division gives none.
double SmpteTicksPerSecond(std::uint16_t nDivision)
{
    const int nFrames = -static_cast<int>(static_cast<std::int8_t>(nDivision >> 8));
    const int nTicksPerFrame = nDivision & 0xFF;
    const double dFramesPerSecond = nFrames == 29 ? 29.97 : nFrames;
    return dFramesPerSecond > 0 ? dFramesPerSecond * nTicksPerFrame : 0.0;
}

double Seconds(const CFileRecording& recording, std::uint16_t nTrack, std::uint32_t dwTick)
{
    const std::uint16_t nDivision = recording.nDivision;
    if (IsSmpte(nDivision)) {
        const double dTicksPerSecond = SmpteTicksPerSecond(nDivision);
        return dTicksPerSecond > 0 ? dwTick / dTicksPerSecond : 0.0;
    }
    if (nDivision == 0)
        return 0.0;
    double dMicroseconds = 0.0;
    std::uint32_t dwAt = 0;
    std::uint32_t nTempo = kDefaultTempo;
    for (const MetaPlace& meta : MapEvents(recording, kSetTempo, nTrack)) {
        if (meta.dwTick > dwTick)
            break;
        dMicroseconds += static_cast<double>(meta.dwTick - dwAt) * nTempo / nDivision;
        dwAt = meta.dwTick;
        nTempo = (std::uint32_t{meta.data[0]} << 16) | (std::uint32_t{meta.data[1]} << 8) | meta.data[2];
    }
    dMicroseconds += static_cast<double>(dwTick - dwAt) * nTempo / nDivision;
    return dMicroseconds / 1e6;
}

// The largest beat note taken: 2^16, a beat far shorter than any tick.
constexpr std::uint8_t kMaxBeatPower = 16;

// Bar and beat of dwTick. Lengths are counted in ticks times 2^kMaxBeatPower
// so that beats shorter than a tick stay whole numbers.
void BarAndBeat(const CFileRecording& recording, std::uint16_t nTrack, std::uint32_t dwTick, CMelodyPosition& pos)
{
    const std::uint64_t nQuarter = std::uint64_t{recording.nDivision} << kMaxBeatPower;
    std::uint64_t nBeat = nQuarter;     // 4/4
    std::uint64_t nBarLength = 4 * nBeat;
    std::uint64_t nBar = 1;             // number of the bar that starts at dwBarStart
    std::uint32_t dwBarStart = 0;
    for (const MetaPlace& meta : MapEvents(recording, kTimeSignature, nTrack)) {
        if (meta.dwTick > dwTick)
            break;
        const unsigned nNumerator = meta.data[0];
        const unsigned nPower = meta.data[1];
        if (nNumerator == 0 || nPower > kMaxBeatPower)
            continue; // no bar can be made of it
        // The bars before the signature; one standing inside a bar ends it.
        const std::uint64_t nScaled = std::uint64_t{meta.dwTick - dwBarStart} << kMaxBeatPower;
        nBar += nScaled / nBarLength + (nScaled % nBarLength ? 1 : 0);
        dwBarStart = meta.dwTick;
        nBeat = 4 * nQuarter >> nPower;
        nBarLength = nNumerator * nBeat;
    }
    const std::uint64_t nScaled = std::uint64_t{dwTick - dwBarStart} << kMaxBeatPower;
    pos.nBar = nBar + nScaled / nBarLength;
    pos.nBeat = static_cast<std::uint32_t>(nScaled % nBarLength / nBeat + 1);
    pos.bHasBar = true;
    // The bar's start, in whole ticks at or before it.
    pos.dwPlayTick = dwBarStart + static_cast<std::uint32_t>((nScaled - nScaled % nBarLength) >> kMaxBeatPower);
}

} // namespace

// The ends of the best runs of the reversed strings are the starts
// of the best runs of the strings, and edlib gives them all.
std::size_t EarliestRunStart(std::string_view melody, std::string_view code, int nWrong)
{
    if (code.size() > static_cast<std::size_t>(INT_MAX) || melody.empty() || code.empty())
        return std::string_view::npos;
    const std::string reversedMelody(melody.rbegin(), melody.rend());
    const std::string reversedCode(code.rbegin(), code.rend());
    const EdlibAlignConfig config = edlibNewAlignConfig(nWrong, EDLIB_MODE_HW, EDLIB_TASK_DISTANCE, nullptr, 0);
    EdlibAlignResult result = edlibAlign(reversedMelody.data(), static_cast<int>(reversedMelody.size()),
                                         reversedCode.data(), static_cast<int>(reversedCode.size()), config);
    std::size_t nStart = std::string_view::npos;
    if (result.status == EDLIB_STATUS_OK && result.editDistance == nWrong && result.numLocations > 0) {
        const int nLastEnd = *std::max_element(result.endLocations, result.endLocations + result.numLocations);
        nStart = code.size() - 1 - static_cast<std::size_t>(nLastEnd);
    }
    edlibFreeAlignResult(result);
    return nStart;
}

CMelodyPosition PositionOfNote(const CFileRecording& recording, std::size_t nIndex)
{
    const NotePlace& note = recording.notes[nIndex];
    CMelodyPosition pos;
    pos.nIndex = nIndex;
    pos.nTrack = note.nTrack;
    pos.nChannel = note.nChannel + 1;
    pos.dSeconds = Seconds(recording, note.nTrack, note.dwTick);
    pos.dwTick = note.dwTick;
    if (IsSmpte(recording.nDivision)) {
        const auto dwSecond = static_cast<std::uint32_t>(SmpteTicksPerSecond(recording.nDivision) + 0.5);
        pos.dwPlayTick = note.dwTick > dwSecond ? note.dwTick - dwSecond : 0;
    } else if (recording.nDivision != 0) {
        BarAndBeat(recording, note.nTrack, note.dwTick, pos);
    }
    return pos;
}

namespace {

std::optional<CNoteFound> IndexInCode(const std::string& code, std::string_view melodyCode, bool bEveryKey,
                                      int nWrongNotes)
{
    // An exact occurrence is looked for first: the one pass that finds it
    // also gives its place.
    int nWrong = 0;
    std::size_t nIndex = FindMelody(melodyCode, code, bEveryKey);
    if (nIndex == std::string_view::npos && nWrongNotes > 0) {
        nWrong = MatchWrongNotes(melodyCode, code, bEveryKey, nWrongNotes);
        if (nWrong < 0)
            return std::nullopt;
        std::string strTrial(melodyCode);
        for (int nKey = 0; nKey < (bEveryKey ? 12 : 1); ++nKey) {
            nIndex = std::min(nIndex, EarliestRunStart(strTrial, code, nWrong));
            strTrial = CNoteEntry::TransposeUp(strTrial);
        }
    }
    if (nIndex >= code.size())
        return std::nullopt;
    return CNoteFound{nIndex, nWrong};
}

// The position of the melody in a file code read with its recording.
std::optional<CMelodyPosition> PositionInCode(const std::string& code, const CFileRecording& recording,
                                              std::string_view melodyCode, bool bEveryKey, int nWrongNotes)
{
    const std::optional<CNoteFound> found = IndexInCode(code, melodyCode, bEveryKey, nWrongNotes);
    if (!found || found->nIndex >= recording.notes.size())
        return std::nullopt;
    CMelodyPosition pos = PositionOfNote(recording, found->nIndex);
    pos.nWrongNotes = found->nWrongNotes;
    return pos;
}

// Files up to this size are read once with the place of every note; larger
// ones twice, the second time keeping the place of the one note wanted.
constexpr std::uint64_t kPlaceEveryNoteUpTo = std::uint64_t{1} << 20;

} // namespace

std::optional<CMelodyPosition> FindMelodyPosition(std::span<const unsigned char> data, std::string_view melodyCode,
                                                  bool bEveryKey, bool bIgnoreHarmony, int nWrongNotes)
{
    CFileRecording recording;
    const std::string code = CMIDIFileReader::ParseNotes(data, bIgnoreHarmony, recording);
    return PositionInCode(code, recording, melodyCode, bEveryKey, nWrongNotes);
}

std::optional<CMelodyPosition> FindPositionInFile(const std::string& strPath, bool bIgnoreHarmony,
                                                  const PositionFinder& find)
{
    // Each thread keeps its reader and recording, whose buffers then serve
    // file after file.
    thread_local CFileRecording recording;
    std::string code;
    try {
        thread_local CMIDIFileReader reader;
        code = reader.ReadCode(strPath, bIgnoreHarmony, recording);
    } catch (const CFileException&) {
        return std::nullopt;
    }
    return find(code, recording);
}

namespace {

// The position of the note found, from a recording of its place alone.
std::optional<CMelodyPosition> PositionOfPlaceRead(const CFileRecording& recording, const CNoteFound& found)
{
    if (recording.notes.empty())
        return std::nullopt; // the file changed between the readings
    CMelodyPosition pos = PositionOfNote(recording, 0);
    pos.nIndex = found.nIndex;
    pos.nWrongNotes = found.nWrongNotes;
    return pos;
}

} // namespace

std::optional<CMelodyPosition> FindNotePositionInFile(const std::string& strPath, bool bIgnoreHarmony,
                                                      const NoteFinder& find)
{
    CFileStamp stamp;
    if (StatFileStamp(strPath, stamp) && stamp.nSize <= kPlaceEveryNoteUpTo)
        return FindPositionInFile(strPath, bIgnoreHarmony,
                                  [&](const std::string& code, const CFileRecording& recording) {
                                      const std::optional<CNoteFound> found = find(code);
                                      if (!found || found->nIndex >= recording.notes.size())
                                          return std::optional<CMelodyPosition>();
                                      CMelodyPosition pos = PositionOfNote(recording, found->nIndex);
                                      pos.nWrongNotes = found->nWrongNotes;
                                      return std::optional<CMelodyPosition>(pos);
                                  });
    thread_local CFileRecording recording;
    thread_local CMIDIFileReader reader;
    std::optional<CNoteFound> found;
    try {
        {
            const std::string code = reader.ReadCode(strPath, bIgnoreHarmony);
            found = find(code);
        }
        if (!found)
            return std::nullopt;
        reader.ReadPlaceOf(strPath, bIgnoreHarmony, found->nIndex, recording);
    } catch (const CFileException&) {
        return std::nullopt;
    }
    return PositionOfPlaceRead(recording, *found);
}

std::optional<CMelodyPosition> FindMelodyPositionInFile(const std::string& strPath, std::string_view melodyCode,
                                                        bool bEveryKey, bool bIgnoreHarmony, int nWrongNotes)
{
    return FindNotePositionInFile(strPath, bIgnoreHarmony, [&](const std::string& code) {
        return IndexInCode(code, melodyCode, bEveryKey, nWrongNotes);
    });
}

std::string ContourOfCode(std::string_view code)
{
    std::string contour;
    for (std::size_t i = 1; i < code.size(); ++i) {
        const int a = kPitchClassOfLetter[static_cast<unsigned char>(code[i - 1])];
        const int b = kPitchClassOfLetter[static_cast<unsigned char>(code[i])];
        const int nStep = ((b - a) % 12 + 12) % 12;
        contour += nStep == 0 ? 'R' : nStep <= 6 ? 'U' : 'D';
    }
    return contour;
}

std::optional<CMelodyPosition> FindContourPositionInFile(const std::string& strPath, std::string_view contour,
                                                         int nMaxDistance)
{
    return FindEarPositionInFile(strPath, contour, true, nMaxDistance);
}

std::optional<CNoteFound> FindEarHit(std::string_view earCode, std::string_view query, bool bContour,
                                     int nMaxDistance)
{
    // What a line is matched on: its notes, or the steps between them (step
    // i leads from note i to note i + 1).
    std::string steps;
    const auto matched = [&](std::string_view line) -> std::string_view {
        if (!bContour)
            return line;
        steps = ContourOfCode(line);
        return steps;
    };
    // The least distance first, as the search finds it: a later line counts
    // only when it is nearer.
    int nBest = -1;
    std::size_t nBestAt = 0;
    std::string_view bestLine;
    for (std::size_t nAt = 0; nAt <= earCode.size() && nBest != 0;) {
        const std::size_t nEnd = std::min(earCode.find(kLineBreakLetter, nAt), earCode.size());
        const std::string_view line = earCode.substr(nAt, nEnd - nAt);
        const int nMost = nBest < 0 ? nMaxDistance : nBest - 1;
        const int nDistance = NearMatchWrongNotes(query, matched(line), !bContour, nMost);
        if (nDistance >= 0) {
            nBest = nDistance;
            nBestAt = nAt;
            bestLine = line;
        }
        nAt = nEnd + 1;
    }
    if (nBest < 0)
        return std::nullopt;
    const std::string_view text = matched(bestLine);
    std::size_t nStart = std::string_view::npos;
    if (nBest == 0) {
        // An exact run: one pass finds the earliest.
        nStart = bContour ? text.find(query) : FindMelody(query, text, true);
    } else if (bContour) {
        nStart = EarliestRunStart(query, text, nBest);
    } else {
        std::string strTrial(query);
        for (int nKey = 0; nKey < 12; ++nKey) {
            nStart = std::min(nStart, EarliestRunStart(strTrial, text, nBest));
            strTrial = CNoteEntry::TransposeUp(strTrial);
        }
    }
    if (nStart >= bestLine.size())
        return std::nullopt;
    return CNoteFound{nBestAt + nStart, nBest};
}

std::optional<CMelodyPosition> FindEarPositionInFile(const std::string& strPath, std::string_view query,
                                                     bool bContour, int nMaxDistance)
{
    thread_local CFileRecording recording;
    thread_local CMIDIFileReader reader;
    std::optional<CNoteFound> found;
    CFileStamp stamp;
    try {
        if (StatFileStamp(strPath, stamp) && stamp.nSize <= kPlaceEveryNoteUpTo) {
            const std::string code = reader.ReadEarCode(strPath, recording);
            found = FindEarHit(code, query, bContour, nMaxDistance);
            if (!found || found->nIndex >= recording.notes.size())
                return std::nullopt;
            CMelodyPosition pos = PositionOfNote(recording, found->nIndex);
            pos.nWrongNotes = found->nWrongNotes;
            return pos;
        }
        // A large file: the line and the letter in it of the note found,
        // then its place alone.
        std::size_t nLine = 0;
        std::size_t nLetter = 0;
        {
            const std::string code = reader.ReadEarCode(strPath);
            found = FindEarHit(code, query, bContour, nMaxDistance);
            if (!found)
                return std::nullopt;
            const std::string_view before = std::string_view(code).substr(0, found->nIndex);
            nLine = static_cast<std::size_t>(std::count(before.begin(), before.end(), kLineBreakLetter));
            const std::size_t nBreak = before.rfind(kLineBreakLetter);
            nLetter = nBreak == std::string_view::npos ? found->nIndex : found->nIndex - nBreak - 1;
        }
        reader.ReadEarPlaceOf(strPath, nLine, nLetter, recording);
    } catch (const CFileException&) {
        return std::nullopt;
    }
    return PositionOfPlaceRead(recording, *found);
}

CMelodyQuery EarHitQuery(std::string strCode, bool bContour, int nDistance)
{
    return {std::move(strCode), true, true, nDistance, bContour, true};
}

std::optional<CMelodyPosition> FindHitPosition(const std::string& strPath, const CMelodyQuery& query)
{
    if (query.bByEar || query.bContour)
        return FindEarPositionInFile(strPath, query.strMelodyCode, query.bContour, query.nWrongNotes);
    return FindMelodyPositionInFile(strPath, query.strMelodyCode, query.bEveryKey, query.bIgnoreHarmony,
                                    query.nWrongNotes);
}

std::string DescribePosition(const CMelodyPosition& position)
{
    std::string s;
    if (position.bHasBar)
        s = "bar " + std::to_string(position.nBar) + " beat " + std::to_string(position.nBeat) + " \u00B7 ";
    // Tenths rounded first, so that 59.96 s reads 1:00.0.
    const auto nTenths = static_cast<std::uint64_t>(std::max(0.0, position.dSeconds) * 10 + 0.5);
    const std::uint64_t nSeconds = nTenths / 10;
    const std::uint64_t nHours = nSeconds / 3600;
    const std::uint64_t nMinutes = nSeconds / 60 % 60;
    auto twoDigits = [](std::uint64_t n) { return (n < 10 ? "0" : "") + std::to_string(n); };
    if (nHours > 0)
        s += std::to_string(nHours) + ":" + twoDigits(nMinutes);
    else
        s += std::to_string(nMinutes);
    s += ":" + twoDigits(nSeconds % 60) + "." + std::to_string(nTenths % 10);
    return s + " \u00B7 track " + std::to_string(position.nTrack) + " ch " + std::to_string(position.nChannel);
}

std::string FormatPosition(const CMelodyPosition& position)
{
    std::string s = std::to_string(position.nTrack) + "\t" + std::to_string(position.nChannel) + "\t";
    if (position.bHasBar)
        s += std::to_string(position.nBar) + ":" + std::to_string(position.nBeat);
    std::ostringstream seconds;
    seconds.imbue(std::locale::classic());
    seconds << std::fixed << std::setprecision(3) << position.dSeconds;
    return s + "\t" + seconds.str();
}
