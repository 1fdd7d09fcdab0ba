#include "HitPlayback.h"

#include <cstring>
#include <fstream>

#include <QString>

#include "MessageBox.h"
#include "TunePlayer.h"

namespace {

// True when the file opens and starts like a Standard MIDI File.
bool StartsLikeMidiFile(const std::string& strPath)
{
    std::ifstream in(strPath, std::ios::binary);
    char header[4] = {};
    return in.read(header, sizeof header) && std::memcmp(header, "MThd", sizeof header) == 0;
}

} // namespace

void PlayHit(QWidget* pOwner, const std::string& strPath, const CMelodyQuery& query, const QString& strTitle,
             long nTuneID)
{
    std::uint64_t nStartTick = 0;
    if (StartsLikeMidiFile(strPath)) {
        const auto position = FindMelodyPositionInFile(strPath, query.strMelodyCode, query.bEveryKey,
                                                       query.bIgnoreHarmony, query.nWrongNotes);
        if (!position) {
            MessageBox(pOwner,
                       strPath + "\nhas changed since the search: the melody is no longer in it.\n"
                                 "Search again to find where it is now.",
                       "Play", MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        nStartTick = position->dwPlayTick;
    }
    CTunePlayer::Instance().Play(pOwner, QString::fromLocal8Bit(strPath), nStartTick, strTitle, nTuneID);
}
