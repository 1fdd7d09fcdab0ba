// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// midisearch: the command-line melody search over MIDI files and folders.

#include "EarSearch.h"
#include "MelodySearchCommand.h"
#ifdef MIDI_HAVE_CATALOGUE
#include "CatalogueSearch.h"
#include "CatalogueSetup.h"
#endif
#include "ExitStatus.h"
#include "MessageBox.h"
#include "MidiVersion.h"
#include "Options.h"
#include "OutputWriter.h"
#include "SearchCache.h"

#include <csignal>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// The signal that stopped the run: SIGINT exits 130, SIGTERM 143.
volatile std::sig_atomic_t s_nStopSignal = 0;

extern "C" void OnInterrupt(int nSignal)
{
    s_nStopSignal = nSignal;
    g_bStopRequested = true;
}

int Run(const CSearchOptions& options)
{
    if (options.mode == CSearchOptions::Mode::Catalogue) {
#ifdef MIDI_HAVE_CATALOGUE
        try {
            if (const std::string strMessage = PrepareCatalogueForTool(options.strDsn); !strMessage.empty())
                std::fprintf(stderr, "midisearch: %s\n", strMessage.c_str());
        } catch (const CCatalogueSetupError& e) {
            std::fprintf(stderr, "midisearch: %s\n", e.what());
            return kExitCatalogue;
        }
        return RunCatalogueSearch(options, stdout, stderr);
#else
        std::fprintf(stderr, "midisearch: this build has no catalogue search\n");
        return kExitTrouble;
#endif
    }
    if (options.mode == CSearchOptions::Mode::Transcribe)
        return RunTranscription(options, stdout, stderr);
    if (options.mode == CSearchOptions::Mode::Code)
        return RunCodeListing(options, stdout, stderr);
    return RunMelodySearch(options, stdout, stderr);
}

} // namespace

int main(int argc, char** argv)
{
    // Nothing here has a window: any message box becomes a line on stderr.
    static std::mutex s_boxMutex;
    SetMessageBoxHandler([](QWidget*, const std::string& text, const std::string&, unsigned) {
        std::lock_guard lock(s_boxMutex);
        std::fprintf(stderr, "midisearch: %s\n", EscapeControls(text, true).c_str());
        return IDOK;
    });

    CSearchOptions options;
    try {
        options = ParseOptions(argc, argv);
    } catch (const CUsageError& e) {
        std::fprintf(stderr, "midisearch: %s\nTry 'midisearch --help'.\n", e.what());
        return kExitTrouble;
    }
    if (options.mode == CSearchOptions::Mode::Help) {
        COutputWriter writer(stdout, OutputFormat::Plain, "midisearch");
        writer.WriteText(UsageText());
        return writer.ReportFailure(stderr) ? kExitTrouble : kExitDone;
    }
    if (options.mode == CSearchOptions::Mode::Version) {
        std::printf("midisearch %s\n", MidiVersion());
        return kExitDone;
    }

    if (options.bClearCache && !ClearSearchCache(stderr) && options.mode == CSearchOptions::Mode::ClearCache)
        return kExitCacheFailed;
    if (options.mode == CSearchOptions::Mode::ClearCache)
        return kExitDone;

    struct sigaction sa {};
    sa.sa_handler = OnInterrupt;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);

    // Hits are written in blocks; a line is never split between writes of
    // different sizes that could interleave with stderr mid-line.
    static std::vector<char> s_outBuffer(std::size_t{1} << 16);
    std::setvbuf(stdout, s_outBuffer.data(), _IOFBF, s_outBuffer.size());

    int nStatus = Run(options);
    // The buffer is freed with main's statics, before exit flushes the
    // streams: nothing may be left in it when main returns.
    if (std::fflush(stdout) != 0 && nStatus != kExitTrouble) {
        std::fprintf(stderr, "midisearch: cannot write the output: %s\n", std::strerror(errno));
        nStatus = kExitTrouble;
    }
    return nStatus == kExitInterrupted && s_nStopSignal == SIGTERM ? kExitTerminated : nStatus;
}
