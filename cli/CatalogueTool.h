// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// midicatalogue: the catalogue on the command line.
//
//     midicatalogue [--dsn NAME] import FOLDER...
//     midicatalogue [--dsn NAME] list [--sort title|composer|genre|style|file] [-0|--json]
//     midicatalogue [--dsn NAME] check [-0|--json]
//     midicatalogue [--dsn NAME] init
//
// Exit status (ExitStatus.h): 0 done (check: no problem found), 1 check
// found problems, 2 usage error, a file or folder the import could not read,
// the output not written, 3 the catalogue could not be read or written, 130
// an import stopped by Ctrl-C (what was added stays).

#include <atomic>
#include <cstdio>

// Set by the SIGINT handler: the import stops after the file it is reading.
extern std::atomic<bool> g_bImportStopRequested;

int RunCatalogueTool(int argc, char** argv, std::FILE* out, std::FILE* err);
