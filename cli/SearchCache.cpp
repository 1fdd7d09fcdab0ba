// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SearchCache.h"

#include <string>

// Brackets a search with opening and closing its cache, turning a cache failure into one stderr
// line. A null handle means no cache, and closing accepts it. Closing must follow the last store,
// since it also frees the handle.
std::unique_ptr<CCodeCache> OpenSearchCache(const CSearchOptions& options, std::FILE* err)
{
    if (options.bNoCache)
        return nullptr;
    std::string strProblem;
    CCodeCache::COpenOptions openOptions;
    openOptions.bLoadEntries = false;
    std::unique_ptr<CCodeCache> pCache = CCodeCache::Open(CCodeCache::DefaultPath(), strProblem, openOptions);
    if (!pCache)
        std::fprintf(err, "midisearch: searching without the cache: %s\n", strProblem.c_str());
    return pCache;
}

void CloseSearchCache(std::unique_ptr<CCodeCache>& pCache, std::FILE* err)
{
    if (!pCache)
        return;
    // Flush waits for the writer thread; asking for the problem earlier could miss a failure in
    // the last batch.
    pCache->Flush();
    const std::string strProblem = pCache->Problem();
    if (!strProblem.empty())
        std::fprintf(err, "midisearch: the cache could not be written: %s\n", strProblem.c_str());
    pCache.reset();
}

bool ClearSearchCache(std::FILE* err)
{
    std::string strProblem;
    // Also true when no cache file exists.
    if (CCodeCache::Clear(CCodeCache::DefaultPath(), strProblem))
        return true;
    std::fprintf(err, "midisearch: the cache could not be emptied: %s\n", strProblem.c_str());
    return false;
}
