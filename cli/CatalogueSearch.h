// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// midisearch --catalogue: the catalogue run over the files that the Tune table
// of a data source names, printing TuneID, TuneTitle and FileName per hit in
// the run's order or, with --wrong-notes, after the hit's number of wrong
// notes, fewest wrong notes first.

#include <cstdio>
#include <string>

#include "Options.h"

// True when strDsn can stand in a connect string as "DSN=<name>": not empty
// and free of the characters that would end or extend the attribute
// (';', '{', '}', '=').
bool IsValidDataSourceName(const std::string& strDsn);

// Checks the data source name and the melody (the rules of the note boxes),
// and the wrong notes allowed against it, then searches. Exit status: 0 hits,
// 1 none, 2 a usage error, a note that is not accepted or too many wrong notes,
// 3 the Tune table could not be read, 130 interrupted.
int RunCatalogueSearch(const CSearchOptions& options, std::FILE* out, std::FILE* err);
