// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// midicatalogue: import folders into the catalogue, list it, check its files.

#include <csignal>
#include <clocale>
#include <cstdio>
#include <string>

#include "CatalogueTool.h"
#include "ExitStatus.h"
#include "MessageBox.h"
#include "OutputWriter.h"

namespace {

// The signal that stopped the import: SIGINT exits 130, SIGTERM 143.
volatile std::sig_atomic_t s_nStopSignal = 0;

extern "C" void OnInterrupt(int nSignal)
{
    s_nStopSignal = nSignal;
    g_bImportStopRequested = true;
}

} // namespace

int main(int argc, char** argv)
{
    // Letter case folds by the user's locale, with UTF-8 when it names none.
    if (const char* szLocale = std::setlocale(LC_CTYPE, ""); !szLocale || std::string(szLocale) == "C"
                                                              || std::string(szLocale) == "POSIX")
        std::setlocale(LC_CTYPE, "C.UTF-8");

    // The record-set layer reports through message boxes: here they are lines on stderr.
    SetMessageBoxHandler([](QWidget*, const std::string& text, const std::string&, unsigned) {
        std::fprintf(stderr, "midicatalogue: %s\n", EscapeControls(text, true).c_str());
        return IDOK;
    });

    struct sigaction sa {};
    sa.sa_handler = OnInterrupt;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);

    const int nStatus = RunCatalogueTool(argc, argv, stdout, stderr);
    return nStatus == kExitInterrupted && s_nStopSignal == SIGTERM ? kExitTerminated : nStatus;
}
