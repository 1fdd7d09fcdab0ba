// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "MelodySearchCore.h"

#include <string_view>
#include <utility>

#include "CodeCache.h"
#include "PackedCodes.h"
#include "NearMatcher.h"

// Answers each added file either from a match of its cached code, made on a second thread, or by
// handing it to the reader, which returns results in the order of adding. Files added while the
// matching runs wait with their stamps; the first Add that finds it finished, or else Finish,
// joins the thread and resolves them in turn. The matches are written by that thread and read only
// after the join, so they need no lock. Matching has to be started before the first Add, and
// Finish has to follow the last.
int CSearchQuery::Match(const std::string& strFileCode) const
{
    if (matchFileCode)
        return matchFileCode(strFileCode);
    return MatchWrongNotes(strMelodyCode, strFileCode, bEveryKey, nWrongNotes);
}

// Members are built in the order of their declaration, so the query and the class matcher exist
// before the reader starts its workers. The two zeros leave the sizes to the reader: 4 hardware
// threads give 4 workers and a window of 128 files.
CMelodySearchCore::CMelodySearchCore(CSearchQuery query, CCodeCache* pCache,
                                     std::function<void(CFileCodeResult&)> onResult, std::function<bool()> isStopped)
    : m_query(std::move(query)),
      m_pCache(pCache),
      m_onResult(std::move(onResult)),
      m_isStopped(std::move(isStopped)),
      m_classMatcher(m_query.strMelodyCode, m_query.bEveryKey, m_query.nWrongNotes),
      m_strCurrentFolder(pCache ? CCodeCache::CurrentFolder() : std::string()),
      m_reader(
          m_query.bIgnoreHarmony, false, [this](const std::string& code) { return m_query.Match(code); },
          [this](CFileCodeResult& result) {
              if (!m_bStopped)
                  m_onResult(result);
          },
          0, 0, pCache, m_query.matchFileCode && m_query.bEarCode)
{
}

// The flag is set before the wake, so a matching that waits for the files sees it and ends;
// otherwise the join would hang.
CMelodySearchCore::~CMelodySearchCore()
{
    m_bStopped = true;
    WakeFilesWait();
    m_reader.Cancel();
    if (m_matcher.joinable())
        m_matcher.join();
}

// Relative paths are resolved against the folder noted at construction, so a later change of the
// current folder does not alter the keys.
std::string CMelodySearchCore::Absolute(const std::string& path) const
{
    return CCodeCache::AbsolutePath(path, m_strCurrentFolder);
}

bool CMelodySearchCore::IsStopped() const
{
    return m_bStopped || (m_isStopped && m_isStopped());
}

void CMelodySearchCore::Stop()
{
    m_bStopped = true;
    WakeFilesWait();
    m_reader.Cancel();
}

void CMelodySearchCore::MatchCachedCodes(std::vector<std::string> folders, std::vector<std::string> files)
{
    if (!m_pCache || m_matcher.joinable() || (folders.empty() && files.empty()))
        return;
    for (std::string& folder : folders)
        folder = Absolute(folder);
    for (std::string& file : files)
        file = Absolute(file);
    StartMatching(CCodeCache::BelowOrAmong(folders, std::move(files)));
}

void CMelodySearchCore::MatchCachedCodesOfFilesToCome(std::size_t nEntriesBeforeFilesKnown)
{
    if (!m_pCache || m_matcher.joinable())
        return;
    // Asked on the matching thread alone.
    m_bFilesToCome = true;
    StartMatching({[this, nUnknown = std::size_t{0}, nEntriesBeforeFilesKnown](std::string_view path) mutable {
        // The acquire pairs with the release in FilesToCome: once the flag is seen, the index is
        // complete and can be read without the lock.
        if (!m_bFilesKnown.load(std::memory_order_acquire)) {
            // With a limit of 2, the first two entries are accepted unseen and the third waits.
            if (++nUnknown <= nEntriesBeforeFilesKnown)
                return true;
            std::unique_lock lock(m_filesMutex);
            m_filesKnown.wait(lock, [this] { return m_bFilesKnown.load() || m_bStopped.load(); });
            if (!m_bFilesKnown)
                return false; // stopped: the matching ends at its next look
        }
        return m_filesToComeIndex.contains(path);
    }, {}}); // the catalogue's files may lie anywhere
}

void CMelodySearchCore::FilesToCome(std::size_t nFiles, const std::function<std::string_view(std::size_t)>& pathOf)
{
    // A second call is ignored, as the matching thread may already be reading the index.
    if (!m_pCache || m_bFilesKnown)
        return;
    m_filesToCome.reserve(nFiles);
    for (std::size_t i = 0; i < nFiles; ++i)
        m_filesToCome.push_back(Absolute(std::string(pathOf(i))));
    m_filesToComeIndex.reserve(nFiles);
    // The index holds views into the strings of the list, so the list must not change from here
    // on.
    for (const std::string& file : m_filesToCome)
        m_filesToComeIndex.insert(file);
    m_bFilesKnown.store(true, std::memory_order_release);
    WakeFilesWait();
}

void CMelodySearchCore::WakeFilesWait()
{
    // Taken and let go, so that a matching that saw no files yet is waiting
    // by now, and wakes.
    { const std::lock_guard lock(m_filesMutex); }
    m_filesKnown.notify_all();
}

void CMelodySearchCore::StartMatching(CCodeCache::CWantedEntries wanted)
{
    // Both flags are reset before the thread starts; afterwards, this could overwrite the true it
    // sets when it ends.
    m_bMatchesReady = false;
    m_bMatched = false;
    // The cached codes come as pitch classes: a typed melody matches them as
    // they are, a sung one in letters.
    m_matcher = std::thread([this, wanted = std::move(wanted)] {
        auto match = [this](std::string_view classes) {
            if (!m_query.matchFileCode)
                return m_classMatcher.Match(classes);
            if (m_query.matchFileClasses)
                return m_query.matchFileClasses(classes);
            thread_local std::string letters;
            letters.clear();
            LettersOfEarClasses(classes, letters);
            return m_query.matchFileCode(letters);
        };
        const bool bEarCode = m_query.matchFileCode && m_query.bEarCode;
        // The caller's isStopped is also asked from the matching, so it must bear calls beside
        // those of the adding thread.
        m_matches = m_pCache->MatchEntriesWhere(
            wanted, m_query.bIgnoreHarmony || bEarCode, match,
            [this] { return m_bStopped || (m_isStopped && m_isStopped()); }, bEarCode);
        m_bMatched = true;
    });
}

void CMelodySearchCore::Resolve(CLookedAt& file)
{
    if (file.bStamp) {
        // A cached -1 is a result too: the file counts as no hit without being opened. Only an
        // empty optional sends it to the reader.
        if (const std::optional<int> nResult = m_matches.Take(Absolute(file.path), file.stamp)) {
            m_reader.AddDone(std::move(file.path), *nResult);
            return;
        }
    }
    m_reader.Add(std::move(file.path));
}

void CMelodySearchCore::TakeMatches()
{
    m_matcher.join();
    m_bMatchesReady = true;
    for (CLookedAt& file : m_waiting) {
        // After a stop the files still waiting are dropped and get no result.
        if (IsStopped())
            break;
        Resolve(file);
    }
    m_waiting.clear();
    m_waiting.shrink_to_fit();
}

void CMelodySearchCore::Add(const std::string& path)
{
    Add(path, false, nullptr);
}

void CMelodySearchCore::Add(const std::string& path, bool bStamp, const CFileStamp& stamp)
{
    Add(path, bStamp, &stamp);
}

void CMelodySearchCore::Add(const std::string& path, bool bStamp, const CFileStamp* pStamp)
{
    if (IsStopped())
        return;
    if (m_bFilesToCome && !m_bFilesKnown)
        FilesToCome(0, {}); // files added that were never named: none is taken from the cache
    // Asked without blocking; the waiting files go to the reader before this one, which keeps the
    // order.
    if (!m_bMatchesReady && m_bMatched.load())
        TakeMatches();
    if (m_bMatchesReady && m_matches.Size() == 0) {
        m_reader.Add(path); // nothing cached to look up
        return;
    }
    // The file is looked at (not read): its stamp decides whether its
    // cached result holds.
    CLookedAt file{path, {}, false};
    if (pStamp) {
        file.bStamp = bStamp;
        file.stamp = *pStamp;
    } else {
        // A file that cannot be looked at keeps bStamp false and goes to the reader.
        file.bStamp = StatFileStamp(Absolute(path), file.stamp);
    }
    if (m_bMatchesReady)
        Resolve(file);
    else
        m_waiting.push_back(std::move(file));
}

void CMelodySearchCore::Finish()
{
    // Without this the matching could wait for the files for ever, and the join below with it.
    if (m_bFilesToCome && !m_bFilesKnown)
        FilesToCome(0, {});
    if (!m_bMatchesReady)
        TakeMatches();
    m_reader.Finish();
}

void CMelodySearchCore::DropVanished(const std::vector<std::string>& folders)
{
    // After a stop, files never added would leave their entries looking unseen.
    if (!m_pCache || IsStopped())
        return;
    for (const std::string& folder : folders)
        m_pCache->DropIfVanished(m_matches.Unseen(Absolute(folder)));
}
