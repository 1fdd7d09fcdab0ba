// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// A program that saves into the catalogue `midi` the way the Add/Edit dialog
// does, for the tests and benchmarks that run several of them at once:
//
//     midi_catalogue_writer tunes COUNT TAG    COUNT tunes titled TAG-0, TAG-1, ...
//     midi_catalogue_writer genres COUNT TAG   COUNT genres named TAG-0, ...
//
// It connects, prints "ready", waits for a line on its standard input, then
// saves. Each tune is saved as the dialog's OK does it: the Tune set opened
// over the whole table, AddNew, AssignNewID, the fields, Update, then a
// requery for "TuneID=<new>" that must show this tune and no other. Each genre
// goes through FindOrAdd on a Genre set opened over the whole table.
// Exit status: 0 when every save went through, 1 on a database error, 2 when
// the requery showed another tune, 3 when told not to start, 64 on bad usage.

#include <cstdio>
#include <iostream>
#include <string>

#include "GenreSet.h"
#include "TuneSet.h"

namespace {

// Makes the connections a save uses (the Tune set, and the identifier
// counter's set beside it), so that the saves start without connecting.
void Connect()
{
    CTuneSet tunes;
    tunes.m_strFilter = "TuneID=0";
    tunes.Open();
    CGenreSet genres;
    genres.m_strFilter = "GenreID=0";
    genres.Open();
}

int SaveTune(const std::string& strTitle)
{
    CTuneSet tunes;
    tunes.Open();
    tunes.AddNew();
    const long nNewID = tunes.AssignNewID();
    tunes.m_TuneTitle = strTitle;
    tunes.m_FileName = "/music/" + strTitle + ".mid";
    tunes.Update();
    tunes.m_strFilter = "TuneID=" + std::to_string(nNewID);
    tunes.Requery();
    if (tunes.IsEOF() || tunes.m_TuneTitle != strTitle) {
        std::cerr << strTitle << ": TuneID " << nNewID << " reads back as \"" << tunes.m_TuneTitle << "\"\n";
        return 2;
    }
    tunes.MoveNext();
    if (!tunes.IsEOF()) {
        std::cerr << strTitle << ": TuneID " << nNewID << " is held by another row too\n";
        return 2;
    }
    return 0;
}

int SaveGenre(const std::string& strName)
{
    CGenreSet genres;
    genres.Open();
    genres.FindOrAdd(strName);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string strMode = argc == 4 ? argv[1] : "";
    if (strMode != "tunes" && strMode != "genres") {
        std::cerr << "usage: midi_catalogue_writer tunes|genres COUNT TAG\n";
        return 64;
    }
    const int nCount = std::stoi(argv[2]);
    const std::string strTag = argv[3];
    try {
        Connect();
        std::cout << "ready" << std::endl;
        std::string strGo;
        if (!std::getline(std::cin, strGo))
            return 3;
        for (int i = 0; i < nCount; ++i) {
            const std::string strName = strTag + "-" + std::to_string(i);
            if (const int rc = strMode == "tunes" ? SaveTune(strName) : SaveGenre(strName))
                return rc;
        }
    } catch (const CDBException& e) {
        std::cerr << strTag << ": [" << e.m_strSqlState << "] " << e.m_strError << "\n";
        return 1;
    }
    return 0;
}
