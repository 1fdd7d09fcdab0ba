#include "MelodyMatcher.h"

#include "NoteEntry.h"

bool MatchMelody(std::string_view melodyCode, std::string_view fileCode, bool bEveryKey)
{
    if (melodyCode.empty() || fileCode.empty())
        return false;
    if (!bEveryKey)
        return fileCode.find(melodyCode) != std::string_view::npos;
    std::string strTrial(melodyCode);
    for (int nTrial = 0; nTrial < 12; ++nTrial) {
        if (fileCode.find(strTrial) != std::string_view::npos)
            return true;
        strTrial = CNoteEntry::TransposeUp(strTrial);
    }
    return false;
}
