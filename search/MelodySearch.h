// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The melody search runs: the catalogue run over the files named by the Tune
// table and the directory run over the files found under ticked folders. Each
// file is read into its file code and matched against the melody code; hits are
// appended to lists owned by the caller. The runs reach their window only
// through IMelodySearchHost, so they run without widgets as well.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "MelodyPosition.h"
#include "MelodySearchHost.h"

#include <optional>
class CCachedCodeReader;
class CCodeCache;

// The melody code and the melody text are those of the note entry, which the
// press of Search fills box by box before a run starts.
class CMelodySearch : public CNoteEntry {
public:
    // The lists and the melody text belong to the caller and must outlive the
    // search object; the runs only append to the lists.
    CMelodySearch(std::vector<long>* pTuneIDs, std::string* pMelodyText, bool bDirectory,
                  std::vector<std::string>* pFoundFiles, IMelodySearchHost* pHost);
    ~CMelodySearch();
    CMelodySearch(const CMelodySearch&) = delete;
    CMelodySearch& operator=(const CMelodySearch&) = delete;

    // Runs over every record of the Tune table in the data source's order.
    // A Tune table that cannot be opened is reported through the host and gives
    // no hits. Database failures after the table has been opened are thrown
    // (CDBException); the hits found until then stay in the list.
    void SearchCatalogue();

    // Runs the Search Directory dialog, then searches the paths it collected.
    // An abandoned dialog empties the melody code and text and searches nothing.
    void SearchDirectories();

    // True when the current file code holds the melody code, at its pitches or,
    // with "Try in every key signature" checked at this moment, in any key.
    bool MatchMelody();

    // The current file's number of wrong notes, -1 when it is no hit with
    // m_nWrongNotes allowed: MatchMelody when none are allowed, else the near
    // matcher, with "Try in every key signature" as it is checked now.
    int MatchWrongNotes();

    // The connect string of the catalogue run's Tune table ("ODBC;DSN=..."); empty
    // for the table's own default.
    void SetConnect(std::string strConnect) { m_strConnect = std::move(strConnect); }
    const std::string& GetConnect() const { return m_strConnect; }

    // The cache of file codes the runs read through; null (the default) reads
    // every file. The cache belongs to the caller and must outlive the runs.
    void SetCodeCache(CCodeCache* pCache);

    // m_strMelodyCode and m_pMelodyText come from CNoteEntry.
    std::string m_strFileCode;
    long m_nTuneID = 0;
    std::vector<long>* m_pTuneIDs;
    std::vector<std::string>* m_pFoundFiles;
    std::vector<std::string> m_arrFiles;
    bool m_bDirectory;
    // "Wrong notes allowed" of the runs (0: the exact search).
    int m_nWrongNotes = 0;
    // When set, the caller's list that the runs append each hit's number of
    // wrong notes to, beside its TuneID or path.
    std::vector<int>* m_pWrongNotes = nullptr;
    // When set, the caller's list that the runs append each hit's position to
    // (the file read a second time, with the options as they stand at the
    // hit), beside its TuneID or path; empty when that read finds no position.
    std::vector<std::optional<CMelodyPosition>>* m_pPositions = nullptr;
    // When set, decides each file in place of the melody code: the file's
    // distance from the query (a search by ear), -1 for no hit.
    std::function<int(const std::string& strFileCode)> m_matchFileCode;
    // When set, finds each hit's position in place of the melody code (a
    // contour's), given the hit's path and distance.
    std::function<std::optional<CMelodyPosition>(const std::string& strPath, int nDistance)> m_findHitPosition;

protected:
    IMelodySearchHost* m_pSearchHost;

private:
    // Reads path into m_strFileCode with the harmony option as it stands now.
    void ReadFileCode(const std::string& path);
    // After a completed directory run with a cache: drops the entries below
    // the folders the dialog walked whose files are gone.
    void DropVanishedEntries();

    // Matches the current file code, read from path; true for a hit, whose
    // wrong notes and position are then appended to the caller's lists.
    bool MatchHit(const std::string& path);

    std::string m_strConnect;
    std::unique_ptr<CCachedCodeReader> m_pCodeReader; // set while a cache is given
};
