// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The melody search runs: the catalogue run over the files named by the Tune
// table and the directory run over the files found under ticked folders. Both
// hand their files to the search core (CMelodySearchCore: files read on a few
// threads, cached codes matched where they lie) and append the hits, in the
// order of the files, to lists owned by the caller. An option changed while a
// run works counts from the next file on, as the checks are read file by file. The runs reach their window only through
// IMelodySearchHost, so they run without widgets as well.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "MelodyPosition.h"
#include "MelodySearchHost.h"

#include <optional>
class CCodeCache;
class CProgressTracker;

// The records of the Tune table that name a file, in the table's order:
// their identifiers, titles and file names packed into blocks of text, 24
// bytes a record beside its texts (a catalogue of 150,000 tunes in some
// 15 MiB where strings of their own took twice that).
class CCatalogueFiles {
public:
    std::size_t size() const { return m_records.size(); }
    bool empty() const { return m_records.empty(); }
    long TuneID(std::size_t i) const { return m_records[i].nTuneID; }
    std::string_view Title(std::size_t i) const;
    std::string_view FileName(std::size_t i) const;
    void Add(long nTuneID, std::string_view title, std::string_view fileName);

private:
    struct CRecord {
        long nTuneID = 0;
        std::uint32_t nBlock = 0;  // the block that holds the title and the file name after it
        std::uint32_t nOffset = 0; // where the title starts in it
        std::uint32_t nTitle = 0;  // the title's length in bytes
        std::uint32_t nFileName = 0;
    };
    std::vector<std::string> m_blocks; // never grown past what they reserved
    std::vector<CRecord> m_records;
};

// The records of the Tune table with a file name, read row by row (only
// their identifier, title and file name), and into nRecords the number of
// all its records. strConnect "ODBC;DSN=..." or empty for the table's
// default. Throws CDBException.
CCatalogueFiles ReadCatalogueFiles(const std::string& strConnect, int& nRecords);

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
    // (CDBException) before any file is searched.
    void SearchCatalogue();

    // Runs the Search Directory dialog, then searches the paths it collected.
    // An abandoned dialog empties the melody code and text and searches nothing.
    void SearchDirectories();

    // The connect string of the catalogue run's Tune table ("ODBC;DSN=..."); empty
    // for the table's own default.
    void SetConnect(std::string strConnect) { m_strConnect = std::move(strConnect); }
    const std::string& GetConnect() const { return m_strConnect; }

    // The cache of file codes the runs read through; null (the default) reads
    // every file. The cache belongs to the caller and must outlive the runs;
    // it need not have loaded its entries.
    void SetCodeCache(CCodeCache* pCache) { m_pCodeCache = pCache; }

    // m_strMelodyCode and m_pMelodyText come from CNoteEntry.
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
    // distance from the query (a search by ear), -1 for no hit, given the
    // file's ear code (CMIDIFileReader::ParseEarCode).
    std::function<int(const std::string& strFileCode)> m_matchFileCode;
    // With m_matchFileCode: the same given the ear code as pitch classes, as
    // cached codes come.
    std::function<int(std::string_view strFileClasses)> m_matchFileClasses;
    // With m_matchFileCode: m_strMelodyCode holds a contour's steps, and the
    // hits' positions are those of the steps (FindHitPosition).
    bool m_bContour = false;
    // The last search was by ear (m_matchFileCode was set for it).
    bool m_bByEar = false;

protected:
    IMelodySearchHost* m_pSearchHost;

private:
    // Searches nPaths paths (pathOf gives each) in order, a progress step
    // each; onHit gets the index of each hit's path, after its wrong notes
    // and position were appended to the caller's lists. The cached codes matched are those below folders,
    // or those of paths when no folders are given. False when the strip's
    // Cancel stopped it (g_bSearchCancelled is then set).
    bool SearchFiles(std::size_t nPaths, const std::function<std::string_view(std::size_t)>& pathOf,
                     const std::vector<std::string>& folders, CProgressTracker& progress,
                     const std::function<void(std::size_t)>& onHit);

    std::string m_strConnect;
    CCodeCache* m_pCodeCache = nullptr;
};
