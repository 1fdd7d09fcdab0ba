// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// midisearch's use of the cache of file codes: opened for a search unless
// --no-cache was given, emptied by --clear-cache, and at most one line on
// standard error when it cannot be used (the search then goes on without it).

#include <cstdio>
#include <memory>

#include "CodeCache.h"
#include "Options.h"

// The cache for a search: null with --no-cache, or (after one line on err)
// when it cannot be used. Its entries are not loaded: the search core matches
// them where they lie.
std::unique_ptr<CCodeCache> OpenSearchCache(const CSearchOptions& options, std::FILE* err);

// Writes what the search left pending and, when writing failed during the
// search, prints the one line saying why (unless opening printed one).
void CloseSearchCache(std::unique_ptr<CCodeCache>& pCache, std::FILE* err);

// --clear-cache: empties the cache. False after a line on err saying why not.
bool ClearSearchCache(std::FILE* err);
