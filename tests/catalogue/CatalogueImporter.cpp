// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// A program that imports folders into the catalogue `midi` as Record >
// Import Folders does; several run at once in the concurrency tests.
//
//     midi_catalogue_importer BATCH FOLDER...
//
// It prints "ready", waits for a line on its standard input, imports, then
// prints "added N already M".

#include <iostream>
#include <string>
#include <vector>

#include "DBException.h"
#include "FolderImport.h"

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::cerr << "usage: midi_catalogue_importer BATCH FOLDER...\n";
        return 2;
    }
    try {
        CFolderImport import;
        import.m_nBatchSize = std::stoul(argv[1]);
        const std::vector<std::string> files = CFolderImport::FindFiles({argv + 2, argv + argc});
        std::cout << "ready" << std::endl;
        std::string strGo;
        if (!std::getline(std::cin, strGo))
            return 3;
        const CImportSummary summary = import.Import(files);
        std::cout << "added " << summary.nAdded << " already " << summary.nAlready << std::endl;
        return 0;
    } catch (const CDBException& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
}
