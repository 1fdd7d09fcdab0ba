// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The import of a collection: every MIDI file of a list (or found under
// folders by the walk for MIDI files) that no tune names yet becomes a tune
// whose title is the file's track name (or its file name) and whose FileName
// is its full path. The window's Record > Import Folders and midicatalogue's
// import both run this.
//
// Files are read one by one; the new tunes are written in batches, each one
// transaction that holds the Tune counter of TableIDs, looks once more for
// the batch's paths (another program may have added them meanwhile) and takes
// one block of identifiers for the rows it adds. So several programs may
// import into one catalogue at once: no TuneID is issued twice, no row is
// lost, and a path is added once.

#include <cstddef>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

class CDatabase;

struct CImportSummary {
    // How many paths the summary names at most.
    static constexpr std::size_t kMaxNamed = 20;

    long nAdded = 0;
    long nAlready = 0;      // files that were in the catalogue already
    long nUnreadable = 0;   // files that could not be read or are not Standard MIDI Files
    std::vector<std::string> unreadable;  // the first kMaxNamed of them, each with why
    long nUnreadableFolders = 0;          // folders that could not be opened or listed
    std::vector<std::string> unreadableFolders;  // the first kMaxNamed of them, each with why
    bool bCancelled = false;

    // Counts a folder that could not be opened (nError: the errno saying why).
    void AddUnreadableFolder(const std::string& strPath, int nError);

    // The summary as the user reads it, lines separated by "\n".
    std::string Text() const;
};

class CFolderImport {
public:
    // strConnect as the record sets take it ("ODBC;DSN=midi").
    explicit CFolderImport(std::string strConnect = "ODBC;DSN=midi");

    // Tunes written per transaction.
    std::size_t m_nBatchSize = 250;

    // Called after each file; answers true to stop the import there (the
    // files handled so far are kept).
    using AfterFile = std::function<bool(std::size_t nDone, std::size_t nTotal)>;

    // Imports files (full paths; each taken once). Throws CDBException when
    // the catalogue cannot be read or written; the batches committed before
    // stay (see Added and IsWriting).
    CImportSummary Import(const std::vector<std::string>& files, const AfterFile& afterFile = {});

    // The tunes the last Import added: all of them once it returned, those
    // committed before the failure when it threw.
    long Added() const { return m_nAdded; }
    // True when the last Import threw while it wrote a batch, false when it
    // threw while it read the catalogue.
    bool IsWriting() const { return m_bWriting; }

    // The MIDI files under folders (a path that is a file is taken as it is),
    // in walk order, each real file once. isCancelled is asked at each folder;
    // onFolderError, when given, gets each folder that cannot be opened or
    // listed and the errno saying why.
    static std::vector<std::string> FindFiles(
        const std::vector<std::string>& folders, const std::function<bool()>& isCancelled = {},
        const std::function<void(const std::string& path, int nError)>& onFolderError = {});

private:
    struct CNewTune {
        std::string strPath;
        std::string strTitle;
    };
    // Makes the index on Tune's FileName when the catalogue lacks it.
    static void EnsureFileNameIndex(CDatabase& db);
    std::unordered_set<std::string> ReadFileNames(CDatabase& db);
    void WriteBatch(CDatabase& db, const std::vector<CNewTune>& batch, CImportSummary& summary);
    // Once the import has added kFirstStatistics tunes, and then each time
    // it has doubled them, brings the planner's statistics of Tune up to
    // date where the engine keeps them: the look-ups of each batch keep
    // using the index on FileName as the table grows (on PostgreSQL an
    // import of 150,000 files took five times as long a file as one of
    // 10,000 without).
    void RefreshStatistics(CDatabase& db);

    static constexpr long kFirstStatistics = 1000;
    std::string m_strConnect;
    long m_nAdded = 0;
    long m_nStatisticsAt = kFirstStatistics; // tunes added when they are next refreshed
    bool m_bWriting = false;
};
