// midisearch: the command-line melody search over MIDI files and folders.

#include "EarSearch.h"
#include "MelodySearchCommand.h"
#ifdef MIDI_HAVE_CATALOGUE
#include "CatalogueSearch.h"
#endif
#include "MessageBox.h"
#include "Options.h"
#include "SearchCache.h"

#include <csignal>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {

extern "C" void OnInterrupt(int)
{
    g_bStopRequested = true;
}

} // namespace

int main(int argc, char** argv)
{
    // Nothing here has a window: any message box becomes a line on stderr.
    static std::mutex s_boxMutex;
    SetMessageBoxHandler([](QWidget*, const std::string& text, const std::string&, unsigned) {
        std::lock_guard lock(s_boxMutex);
        std::fprintf(stderr, "%s\n", text.c_str());
        return IDOK;
    });

    CSearchOptions options;
    try {
        options = ParseOptions(argc, argv);
    } catch (const CUsageError& e) {
        std::fprintf(stderr, "midisearch: %s\nTry 'midisearch --help'.\n", e.what());
        return 2;
    }
    if (options.mode == CSearchOptions::Mode::Help) {
        std::fputs(UsageText(), stdout);
        return 0;
    }

    if (options.bClearCache && !ClearSearchCache(stderr) && options.mode == CSearchOptions::Mode::ClearCache)
        return 4;
    if (options.mode == CSearchOptions::Mode::ClearCache)
        return 0;

    struct sigaction sa {};
    sa.sa_handler = OnInterrupt;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);

    // Hits are written in blocks; a line is never split between writes of
    // different sizes that could interleave with stderr mid-line.
    static std::vector<char> s_outBuffer(std::size_t{1} << 16);
    std::setvbuf(stdout, s_outBuffer.data(), _IOFBF, s_outBuffer.size());

    if (options.mode == CSearchOptions::Mode::Catalogue) {
#ifdef MIDI_HAVE_CATALOGUE
        return RunCatalogueSearch(options, stdout, stderr);
#else
        std::fprintf(stderr, "midisearch: this build has no catalogue search\n");
        return 2;
#endif
    }
    if (options.mode == CSearchOptions::Mode::Transcribe)
        return RunTranscription(options, stdout, stderr);
    if (options.mode == CSearchOptions::Mode::Code)
        return RunCodeListing(options, stdout, stderr);
    return RunMelodySearch(options, stdout, stderr);
}
