// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The exit statuses of midisearch and midicatalogue: one table for both.

enum ExitStatus : int {
    kExitDone = 0,         // a match was found; the command was done
    kExitNothing = 1,      // no match; check found problems
    kExitTrouble = 2,      // a usage error, a file or folder that could not be read, the output not written
    kExitCatalogue = 3,    // the catalogue could not be read or written (also: it is read-only)
    kExitCacheFailed = 4,  // --clear-cache alone could not empty the cache
    kExitInterrupted = 130, // Ctrl-C (SIGINT)
    kExitTerminated = 143,  // SIGTERM
};

// The table as --help prints it.
inline constexpr const char* kExitStatusHelp = R"(Exit status (the same for midisearch and midicatalogue):
  0    done: a match was found, the list or the codes were printed, the
       import ended, check found nothing
  1    no match was found; check found tunes whose file is no good
  2    a usage error (also a note name that is not accepted, too many wrong
       notes); a file or folder could not be read (what was found is still
       printed); the output could not be written
  3    the catalogue could not be read or written (also: it is read-only)
  4    the cache could not be emptied (midisearch --clear-cache alone)
  130  interrupted by Ctrl-C (SIGINT); what was found until then is printed
  143  stopped by SIGTERM, as by Ctrl-C
)";
