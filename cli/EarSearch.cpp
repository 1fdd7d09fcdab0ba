// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "EarSearch.h"

#include "AudioFile.h"
#include "EarMatch.h"
#include "Transcriber.h"

#include <stdexcept>

namespace {

// A hummed query needs this many notes: fewer stand almost everywhere.
constexpr std::size_t kMinHeardNotes = 3;

// The transcription of a recording, or an exit status after a message.
int TranscribeFile(const std::string& strPath, std::FILE* err, CTranscription& heard)
{
    try {
        heard = Transcribe(ReadAudioFile(strPath));
    } catch (const CAudioError& e) {
        std::fprintf(err, "midisearch: %s\n", e.what());
        return 2;
    }
    return 0;
}

} // namespace

bool IsEarSearch(const CSearchOptions& options)
{
    return !options.strHumFile.empty() || options.bContourGiven;
}

int CEarQuery::Distance(std::string_view fileCode) const
{
    const int nDistance = pScanner->DistanceOfLetters(fileCode);
    return nDistance <= nMaxDistance ? nDistance : -1;
}

int CEarQuery::DistanceOfClasses(std::string_view classes) const
{
    const int nDistance = pScanner->DistanceOfClasses(classes);
    return nDistance <= nMaxDistance ? nDistance : -1;
}

int PrepareEarQuery(const CSearchOptions& options, std::FILE* err, CEarQuery& query)
{
    if (options.bContourGiven) {
        try {
            query.strCode = ParseContour(options.strContour);
        } catch (const std::invalid_argument& e) {
            std::fprintf(err, "midisearch: %s\n", e.what());
            return 2;
        }
        query.bContour = true;
    } else {
        CTranscription heard;
        if (const int nStatus = TranscribeFile(options.strHumFile, err, heard))
            return nStatus;
        if (heard.notes.size() < kMinHeardNotes) {
            std::fprintf(err, "midisearch: %s: %s\n", options.strHumFile.c_str(),
                         heard.notes.empty() ? "no tune was heard (silence, noise or no steady pitch)"
                                             : "too few notes were heard to search with (at least three)");
            return 1;
        }
        query.strCode = MelodyCodeOfNotes(heard.notes);
    }
    query.nMaxDistance = MaxEarDistance(query.strCode.size());
    query.pScanner = std::make_shared<const CEarScanner>(query.strCode, query.bContour);
    return 0;
}

int RunTranscription(const CSearchOptions& options, std::FILE* out, std::FILE* err)
{
    CTranscription heard;
    if (const int nStatus = TranscribeFile(options.strTranscribeFile, err, heard))
        return nStatus;
    for (const CHeardNote& note : heard.notes)
        std::fprintf(out, "%.3f\t%.3f\t%d\t%s\n", note.dStart, note.dDuration, note.nMidi, NoteName(note.nMidi).c_str());
    // midisearch's output buffer goes before the exit's own flush would run.
    std::fflush(out);
    if (heard.notes.empty()) {
        std::fprintf(err, "midisearch: %s: no tune was heard (silence, noise or no steady pitch)\n",
                     options.strTranscribeFile.c_str());
        return 1;
    }
    return 0;
}
