#include "CatalogueTool.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <clocale>
#include <cwctype>
#include <string>
#include <unordered_map>
#include <vector>

#include "CatalogueSearch.h"
#include "DBException.h"
#include "Database.h"
#include "FolderImport.h"
#include "GenreSet.h"
#include "MidiFileInfo.h"
#include "ProgressLine.h"
#include "StyleSet.h"
#include "TuneSet.h"

std::atomic<bool> g_bImportStopRequested{false};

namespace {

struct CTuneLine {
    long nTuneID = 0;
    std::string strTitle, strComposer, strGenre, strStyle, strFileName;
};

void PrintField(std::FILE* out, const std::string& s)
{
    const std::string field = Field(s);
    std::fwrite(field.data(), 1, field.size(), out);
}

// The part of a path after its last "/", as the list's file column shows it.
std::string StripPath(const std::string& strPath)
{
    const std::size_t n = strPath.find_last_of('/');
    return n == std::string::npos ? strPath : strPath.substr(n + 1);
}

// A sort key compared without regard to letter case, as the list view
// compares: the text's characters folded to lower case.
std::wstring FoldKey(const std::string& s)
{
    std::wstring key;
    key.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        char32_t cp = c;
        int nMore = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (nMore) {
            cp = c & (0x3F >> nMore);
            for (int k = 1; k <= nMore && i + k < s.size(); ++k)
                cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3Fu);
        }
        i += nMore + 1;
        key += static_cast<wchar_t>(std::towlower(static_cast<wint_t>(cp)));
    }
    return key;
}

template <class Set, class NameOf>
std::unordered_map<long, std::string> ReadNames(Set& set, long Set::*pID, NameOf pName)
{
    std::unordered_map<long, std::string> names;
    set.Open();
    for (; !set.IsEOF(); set.MoveNext())
        names.emplace(set.*pID, set.*pName);  // the first row of an identifier wins
    set.Close();
    return names;
}

std::vector<CTuneLine> ReadTunes(const std::string& strConnect)
{
    CDatabase db;
    db.OpenEx(strConnect);
    CGenreSet genres(&db);
    CStyleSet styles(&db);
    const auto genreNames = ReadNames(genres, &CGenreSet::m_GenreID, &CGenreSet::m_Genre);
    const auto styleNames = ReadNames(styles, &CStyleSet::m_StyleID, &CStyleSet::m_Style);
    auto nameOf = [](const std::unordered_map<long, std::string>& names, long nID) {
        const auto it = names.find(nID);
        return it == names.end() ? std::string() : it->second;
    };
    std::vector<CTuneLine> lines;
    CTuneSet tunes(&db);
    tunes.Open();
    for (; !tunes.IsEOF(); tunes.MoveNext())
        lines.push_back({tunes.m_TuneID, tunes.m_TuneTitle, tunes.m_Composer, nameOf(genreNames, tunes.m_GenreID),
                         nameOf(styleNames, tunes.m_StyleID), tunes.m_FileName});
    tunes.Close();
    return lines;
}

int RunList(const std::string& strConnect, const std::string& strSort, std::FILE* out)
{
    std::vector<CTuneLine> lines = ReadTunes(strConnect);
    if (!strSort.empty()) {
        auto keyOf = [&](const CTuneLine& line) -> std::string {
            if (strSort == "title")
                return line.strTitle;
            if (strSort == "composer")
                return line.strComposer;
            if (strSort == "genre")
                return line.strGenre;
            if (strSort == "style")
                return line.strStyle;
            return StripPath(line.strFileName);
        };
        std::vector<std::pair<std::wstring, std::size_t>> keys;
        for (std::size_t i = 0; i < lines.size(); ++i)
            keys.emplace_back(FoldKey(keyOf(lines[i])), i);
        std::stable_sort(keys.begin(), keys.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<CTuneLine> sorted;
        sorted.reserve(lines.size());
        for (const auto& key : keys)
            sorted.push_back(std::move(lines[key.second]));
        lines = std::move(sorted);
    }
    for (const CTuneLine& line : lines) {
        std::fprintf(out, "%ld", line.nTuneID);
        for (const std::string* pField :
             {&line.strTitle, &line.strComposer, &line.strGenre, &line.strStyle, &line.strFileName}) {
            std::fputc('\t', out);
            PrintField(out, *pField);
        }
        std::fputc('\n', out);
    }
    return 0;
}

int RunCheck(const std::string& strConnect, std::FILE* out)
{
    const std::vector<CTuneLine> lines = ReadTunes(strConnect);
    bool bAny = false;
    for (const CTuneLine& line : lines) {
        // A relative name depends on the folder the catalogue is used from:
        // said so, to be mended (Record > Edit), rather than looked for.
        const bool bRelative = !line.strFileName.empty() && line.strFileName[0] != '/';
        const CMidiFileInfo info = line.strFileName.empty() ? CMidiFileInfo{MidiFileState::missing, {}, {}}
                                   : bRelative              ? CMidiFileInfo{}
                                                            : ReadMidiFileInfo(line.strFileName);
        if (info.state == MidiFileState::ok && !bRelative)
            continue;
        bAny = true;
        std::fprintf(out, "%ld\t%s\t", line.nTuneID, bRelative ? "relative" : MidiFileStateText(info.state));
        PrintField(out, line.strFileName);
        std::fputc('\n', out);
    }
    return bAny ? 1 : 0;
}

int RunImport(const std::string& strConnect, const std::vector<std::string>& folders, std::FILE* err)
{
    const std::vector<std::string> files =
        CFolderImport::FindFiles(folders, [] { return g_bImportStopRequested.load(); });
    CProgressLine progress(err);
    CFolderImport import(strConnect);
    const CImportSummary summary =
        import.Import(files, [&](std::size_t nDone, std::size_t nTotal) {
            progress.Update(nDone, nTotal, 0);
            return g_bImportStopRequested.load();
        });
    progress.Clear();
    std::fprintf(err, "%s\n", summary.Text().c_str());
    return g_bImportStopRequested ? 130 : 0;
}

} // namespace

int RunCatalogueTool(int argc, char** argv, std::FILE* out, std::FILE* err)
{
    CLI::App app{"midicatalogue: the MIDI tune catalogue on the command line.\n"
                 "Exit status: 0 done, 1 check found problems, 2 usage error, 3 the catalogue could not be read, "
                 "130 import stopped by Ctrl-C.",
                 "midicatalogue"};
    std::string strDsn = "midi";
    app.add_option("--dsn", strDsn, "the ODBC data source of the catalogue (default midi)")->type_name("NAME");
    app.require_subcommand(1);

    std::vector<std::string> folders;
    CLI::App* pImport = app.add_subcommand("import", "add every .mid file under the folders that no tune names yet");
    pImport->add_option("FOLDER", folders, "folders to walk (files are taken as they are)")
        ->required()
        ->check(CLI::ExistingPath);

    std::string strSort;
    CLI::App* pList = app.add_subcommand(
        "list", "one tune a line: TuneID, title, composer, genre, style, file name, separated by tabs");
    pList->add_option("--sort", strSort, "sort as the list view sorts")
        ->check(CLI::IsMember({"title", "composer", "genre", "style", "file"}));

    app.add_subcommand("check", "tunes whose file is missing, unreadable, not a Standard MIDI File or stored "
                                "with a relative name: "
                                "TuneID, problem, file name; exit 1 when there is any");
    // Options of the tool may also follow the subcommand's name.
    app.fallthrough();

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        std::fputs(app.help().c_str(), out);
        return 0;
    } catch (const CLI::CallForAllHelp& e) {
        std::fputs(app.help("", CLI::AppFormatMode::All).c_str(), out);
        return 0;
    } catch (const CLI::ParseError& e) {
        std::fprintf(err, "midicatalogue: %s\nTry 'midicatalogue --help'.\n", e.what());
        return 2;
    }

    if (!IsValidDataSourceName(strDsn)) {
        std::fprintf(err, "midicatalogue: invalid data source name \"%s\": it must not be empty or contain ';', "
                          "'{', '}' or '='\n",
                     strDsn.c_str());
        return 2;
    }
    const std::string strConnect = "ODBC;DSN=" + strDsn;
    try {
        if (pImport->parsed())
            return RunImport(strConnect, folders, err);
        if (pList->parsed())
            return RunList(strConnect, strSort, out);
        return RunCheck(strConnect, out);
    } catch (const CDBException& e) {
        std::fflush(out);
        std::fprintf(err, "midicatalogue: the catalogue could not be read: %s\n", e.what());
        return 3;
    }
}
