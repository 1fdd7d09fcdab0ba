// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Files imported per second: N small MIDI files (default 10,000) imported into
// an empty throw-away catalogue, with the page cache warm.
//
//     midi_import_bench sqlite|postgresql [N]
//
// One back end per process (the driver manager keeps the first driver it
// loads); run the PostgreSQL case under scripts/with-postgres.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "FolderImport.h"
#include "MidiFileInfo.h"
#include "MidiWriter.h"
#include "TestCatalogue.h"

int main(int argc, char** argv)
{
    if (argc < 2 || (std::strcmp(argv[1], "sqlite") != 0 && std::strcmp(argv[1], "postgresql") != 0)) {
        std::fprintf(stderr, "usage: midi_import_bench sqlite|postgresql [N]\n");
        return 2;
    }
    const auto backend = std::strcmp(argv[1], "sqlite") == 0 ? midi::test::Backend::SQLite
                                                             : midi::test::Backend::PostgreSQL;
    std::string reason;
    if (backend == midi::test::Backend::PostgreSQL && !midi::test::PostgresAvailable(&reason)) {
        std::fprintf(stderr, "midi_import_bench: %s\n", reason.c_str());
        return 2;
    }
    const int nFiles = argc > 2 ? std::stoi(argv[2]) : 10000;
    miditest::TempDir dir;
    for (int i = 0; i < nFiles; ++i) {
        const std::string name = "t" + std::to_string(i);
        std::filesystem::create_directories(dir.path() / std::to_string(i % 100));
        miditest::WriteFile(dir.path() / (std::to_string(i % 100)) / (name + ".mid"),
                            miditest::BuildFile({{miditest::Meta(0, 3, "Tune " + name)}, miditest::Melody({60, 62, 64, 65})}));
    }
    midi::test::TestCatalogue db(backend);
    const auto files = CFolderImport::FindFiles({dir.path().string()});
    for (const std::string& path : files)  // the page cache warm
        ReadMidiFileInfo(path);

    const auto start = std::chrono::steady_clock::now();
    CFolderImport import;
    const CImportSummary summary = import.Import(files);
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    std::printf("%s: %ld files imported in %.2f s, %.0f files/s\n", midi::test::BackendName(backend), summary.nAdded,
                seconds.count(), summary.nAdded / seconds.count());
    return summary.nAdded == nFiles ? 0 : 1;
}
