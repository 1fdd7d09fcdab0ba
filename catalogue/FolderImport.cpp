// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "FolderImport.h"

#include <sys/stat.h>

#include <cstring>
#include <utility>

#include "Database.h"
#include "File.h"
#include "MidiFileInfo.h"
#include "MidiFileWalk.h"
#include "OdbcConnection.h"
#include "OdbcStatement.h"
#include "TableIDs.h"

namespace {

// The most characters a text column of the catalogue holds.
constexpr std::size_t kMaxText = 255;
// Rows per INSERT statement and paths per look-up, well under every driver's
// limit of parameters.
constexpr std::size_t kRowsPerStatement = 50;

// Counts the bytes that do not have the bit pattern 10xxxxxx, which is one for every code point:
// "é" is C3 A9 and counts 1. The number means characters only for valid UTF-8, so Import tests
// IsValidUtf8 first.
std::size_t Utf8Length(const std::string& s)
{
    std::size_t n = 0;
    for (const char c : s)
        n += (static_cast<unsigned char>(c) & 0xC0u) != 0x80u;
    return n;
}

} // namespace

std::string CImportSummary::Text() const
{
    std::string text = std::to_string(nAdded) + (nAdded == 1 ? " tune added." : " tunes added.");
    text += "\n" + std::to_string(nAlready) + (nAlready == 1 ? " file was" : " files were")
            + " already in the catalogue.";
    // Present even when the count is 0, and then it ends in "."; the ":" announces the paths that
    // follow.
    text += "\n" + std::to_string(nUnreadable) + (nUnreadable == 1 ? " file" : " files") + " could not be read";
    text += nUnreadable ? ":" : ".";
    for (const std::string& strLine : unreadable)
        text += "\n" + strLine;
    // The counter runs on after the list is full: 23 unreadable files give 20 named lines and then
    // "...".
    if (static_cast<std::size_t>(nUnreadable) > unreadable.size())
        text += "\n...";
    if (nUnreadableFolders) {
        text += "\n" + std::to_string(nUnreadableFolders) + (nUnreadableFolders == 1 ? " folder" : " folders")
                + " could not be opened:";
        for (const std::string& strLine : unreadableFolders)
            text += "\n" + strLine;
        if (static_cast<std::size_t>(nUnreadableFolders) > unreadableFolders.size())
            text += "\n...";
    }
    if (bCancelled)
        text += "\nThe import was cancelled.";
    return text;
}

void CImportSummary::AddUnreadableFolder(const std::string& strPath, int nError)
{
    ++nUnreadableFolders;
    if (unreadableFolders.size() < kMaxNamed)
        unreadableFolders.push_back(strPath + " (" + std::strerror(nError) + ")");
}

CFolderImport::CFolderImport(std::string strConnect) : m_strConnect(std::move(strConnect)) {}

std::vector<std::string> CFolderImport::FindFiles(
    const std::vector<std::string>& folders, const std::function<bool()>& isCancelled,
    const std::function<void(const std::string& path, int nError)>& onFolderError)
{
    std::vector<std::string> files;
    CMidiFileWalk walk([&](const std::string& path) { files.push_back(path); }, isCancelled);
    walk.SetFolderErrorCallback(onFolderError);
    for (const std::string& folder : folders) {
        // A path that stat cannot examine is not dropped here but goes on to Walk like a folder.
        struct stat st {};
        if (::stat(folder.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
            // The walk is asked about a file named directly too, so that one also found under a
            // listed folder is entered once.
            if (walk.TakeFile(folder))
                files.push_back(folder);
            continue;
        }
        // A false answer ends the search through the remaining folders; the files found up to then
        // are still returned.
        if (!walk.Walk(folder))
            break;
    }
    return files;
}

std::unordered_set<std::string> CFolderImport::ReadFileNames(CDatabase& db)
{
    std::unordered_set<std::string> names;
    db.RunReconnecting([&] {
        // The lambda may run again after a lost connection, so names from a broken first pass are
        // dropped.
        names.clear();
        COdbcStatement stmt(db.GetConnection()->hdbc());
        stmt.Execute(db.GetConnection()->TranslateBrackets("SELECT [FileName] FROM [Tune]"));
        while (stmt.Fetch()) {
            CDBValue v = stmt.GetText(1);
            // A name stored in another spelling (relative, with "." or
            // "..") names the same file as its normal form.
            if (!v.isNull) {
                // Import looks paths up in normal form, so a stored "/music/./a.mid" also enters
                // "/music/a.mid". The comparison has to come before v.s is moved from.
                std::string normal = AbsoluteNormalPath(v.s);
                if (normal != v.s)
                    names.insert(std::move(normal));
                names.insert(std::move(v.s));
            }
        }
    });
    return names;
}

void CFolderImport::RefreshStatistics(CDatabase& db)
{
    if (m_nAdded < m_nStatisticsAt)
        return;
    // Moved on before the statement is tried, so an engine without one, or a failure, is not asked
    // again at the next batch. With 1000 tunes added the next refresh is due at 2000, then at
    // 4000.
    m_nStatisticsAt = 2 * m_nAdded;
    const std::string strSQL =
        db.GetConnection()->Dialect().AnalyzeSQL(db.GetConnection()->TranslateBrackets("[Tune]"));
    if (strSQL.empty())
        return;
    // Only the look-ups' speed hangs on it: a catalogue the user may not
    // analyze (another owner's table) is imported all the same, and a lost
    // connection is met by the next batch.
    try {
        db.ExecuteSQL(strSQL);
    } catch (const CDBException&) {
    }
}

// Writes one batch in one transaction: hold the counter, look up the paths, issue identifiers,
// insert the rest. The totals change after RunTransaction has returned, so a batch that throws
// adds nothing to them.
void CFolderImport::WriteBatch(CDatabase& db, const std::vector<CNewTune>& batch, CImportSummary& summary)
{
    if (batch.empty())
        return;
    // Done before the transaction opens, so that a failing statistics statement cannot abort the
    // inserts.
    RefreshStatistics(db);
    long nAdded = 0;
    long nAlready = 0;
    bool bLockCounters = false;  // when the Tune counter is not one row yet
    auto write = [&] {
        // The lambda can run a second time, so its counts start afresh on each run.
        nAdded = nAlready = 0;
        // From here to the commit no other program issues a TuneID, so none
        // adds a tune: what the look-up finds stays true.
        if (bLockCounters)
            CTableIDs::LockCounters(db);
        else if (!CTableIDs::HoldCounter(db, "Tune"))
            return false;
        std::unordered_set<std::string> present;
        // A batch of 120 paths is looked up in groups of 50, 50 and 20. Inside the loop n is at
        // least 1, which is why the first "?" can stand in the text already.
        for (std::size_t i = 0; i < batch.size(); i += kRowsPerStatement) {
            const std::size_t n = std::min(kRowsPerStatement, batch.size() - i);
            std::string strSQL = "SELECT [FileName] FROM [Tune] WHERE [FileName] IN (?";
            std::vector<CDBValue> params{CDBValue::Text(batch[i].strPath)};
            for (std::size_t k = 1; k < n; ++k) {
                strSQL += ", ?";
                params.push_back(CDBValue::Text(batch[i + k].strPath));
            }
            strSQL += ")";
            COdbcStatement stmt(db.GetConnection()->hdbc());
            stmt.Execute(db.GetConnection()->TranslateBrackets(strSQL), params);
            while (stmt.Fetch())
                present.insert(stmt.GetText(1).s);
        }
        // Pointers into batch, which stays unchanged until the inserts are done.
        std::vector<const CNewTune*> fresh;
        for (const CNewTune& tune : batch) {
            if (present.contains(tune.strPath))
                ++nAlready;
            else
                fresh.push_back(&tune);
        }
        // Leaves before IssueIDs, so a batch with nothing new uses up no identifiers.
        if (fresh.empty())
            return true;
        // The first identifier of one consecutive block. nID runs on across the INSERT groups: 120
        // rows starting at 501 take 501 to 620.
        long nID = CTableIDs::IssueIDs(db, "Tune", static_cast<long>(fresh.size()));
        for (std::size_t i = 0; i < fresh.size(); i += kRowsPerStatement) {
            const std::size_t n = std::min(kRowsPerStatement, fresh.size() - i);
            std::string strSQL = "INSERT INTO [Tune] ([TuneID], [TuneTitle], [FileName], [GenreID], [StyleID]) VALUES ";
            std::vector<CDBValue> params;
            for (std::size_t k = 0; k < n; ++k) {
                strSQL += k ? ", (?, ?, ?, 0, 0)" : "(?, ?, ?, 0, 0)";
                params.push_back(CDBValue::Long(nID++));
                params.push_back(CDBValue::Text(fresh[i + k]->strTitle));
                params.push_back(CDBValue::Text(fresh[i + k]->strPath));
            }
            db.ExecuteSQL(strSQL, params);
        }
        nAdded = static_cast<long>(fresh.size());
        return true;
    };
    // Deliberately not reset when an exception passes through: IsWriting reads the value left
    // behind to tell a failed write from a failed read.
    m_bWriting = true;
    // False comes back when HoldCounter finds no counter row to hold; the second run then takes
    // LockCounters instead.
    if (!db.RunTransaction(write)) {
        bLockCounters = true;
        db.RunTransaction(write);
    }
    m_bWriting = false;
    m_nAdded += nAdded;
    summary.nAdded += nAdded;
    summary.nAlready += nAlready;
}

void CFolderImport::EnsureFileNameIndex(CDatabase& db)
{
    // Catalogues made before the index existed get it now; one that cannot
    // be changed (read-only, or another program making the index at this
    // moment) is imported into without it.
    try {
        // On a catalogue that has the index already this does nothing.
        db.ExecuteSQL("CREATE INDEX IF NOT EXISTS TuneFileName ON [Tune] ([FileName])");
    } catch (const std::exception&) {
    }
}

CImportSummary CFolderImport::Import(const std::vector<std::string>& files, const AfterFile& afterFile)
{
    CImportSummary summary;
    m_nAdded = 0;
    m_bWriting = false;
    CDatabase db;
    db.OpenEx(m_strConnect);
    EnsureFileNameIndex(db);
    // Holds the catalogue's names and, as the loop goes on, the paths queued in this run, so a
    // path listed twice counts as already there the second time.
    std::unordered_set<std::string> known = ReadFileNames(db);

    auto noteUnreadable = [&](const std::string& strPath, const std::string& strWhy) {
        ++summary.nUnreadable;
        if (summary.unreadable.size() < CImportSummary::kMaxNamed)
            summary.unreadable.push_back(strPath + " (" + strWhy + ")");
    };

    std::vector<CNewTune> batch;
    batch.reserve(m_nBatchSize);
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Stored absolute and normalised, whatever folder the walk began in.
        const std::string strPath = AbsoluteNormalPath(files[i]);
        // Tested before the file is opened, so importing a collection again does not read the
        // files it already lists.
        if (known.contains(strPath)) {
            ++summary.nAlready;
        } else {
            const CMidiFileInfo info = ReadMidiFileInfo(strPath);
            if (info.state != MidiFileState::ok) {
                // A file that was read but is no MIDI file carries no error text, so the state's
                // own words are used.
                noteUnreadable(strPath, info.strError.empty() ? MidiFileStateText(info.state) : info.strError);
            } else if (!IsValidUtf8(strPath)) {
                // The catalogue holds UTF-8 (PostgreSQL refuses anything else):
                // another spelling of the path would name no file.
                noteUnreadable(strPath, "the path is not valid UTF-8");
            } else if (Utf8Length(strPath) > kMaxText) {
                noteUnreadable(strPath, "the path is longer than 255 characters");
            } else {
                known.insert(strPath);
                // A long title is cut, whereas a long path is refused above: a shortened path
                // would name another file.
                batch.push_back({strPath, TruncateUtf8(ImportTitle(info, strPath), kMaxText)});
                if (batch.size() >= m_nBatchSize) {
                    WriteBatch(db, batch, summary);
                    batch.clear();
                }
            }
        }
        // Called for skipped and unreadable files as well, so the progress count reaches the
        // total.
        if (afterFile && afterFile(i + 1, files.size())) {
            // Stopping after the last file is no cancellation, since nothing was left out.
            summary.bCancelled = i + 1 < files.size();
            break;
        }
    }
    // Writes the remainder, also after a cancellation: 600 new files at the default size go as
    // 250, 250 and 100. An empty remainder returns at once.
    WriteBatch(db, batch, summary);
    return summary;
}
