// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "CatalogueTool.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <string_view>
#include <cwctype>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "CatalogueSearch.h"
#include "CatalogueSetup.h"
#include "ExitStatus.h"
#include "OutputWriter.h"
#include "DBException.h"
#include "Database.h"
#include "FolderImport.h"
#include "GenreSet.h"
#include "MidiFileInfo.h"
#include "MidiVersion.h"
#include "ProgressLine.h"
#include "StyleSet.h"
#include "TuneSet.h"

// Runs the midicatalogue command line: RunCatalogueTool parses the arguments, checks the data
// source name and hands over to the function of the subcommand given. The list and check
// subcommands stream the Tune table through ReadTunes, which calls back once per tune, while
// import collects files from folders and passes them to CFolderImport. Records go to out through a
// COutputWriter, messages and progress to err. Database errors in list and check travel up as
// exceptions to RunCatalogueTool, which turns them into an exit status. The flag below is polled
// during an import, to end it early.
std::atomic<bool> g_bImportStopRequested{false};

namespace {

struct CTuneLine {
    long nTuneID = 0;
    std::string strTitle, strComposer, strGenre, strStyle, strFileName, strComments;
};

// The part of a path after its last "/", as the list's file column shows it.
std::string StripPath(const std::string& strPath)
{
    const std::size_t n = strPath.find_last_of('/');
    // "/a/b.mid" gives "b.mid", and a path that ends in "/" gives an empty text.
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
        // The lead byte tells how many bytes follow: 0xC3 has one, 0xE2 two, 0xF0 three. Nothing
        // is validated, so a stray byte from 0x80 to 0xBF counts as a character of its own.
        int nMore = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (nMore) {
            // The mask keeps the lead byte's payload bits, five for one following byte, four for
            // two, three for three. For "É" (C3 89) that is 3, and the loop makes it 3 * 64 + 9 =
            // 0xC9.
            cp = c & (0x3F >> nMore);
            // The bound on i + k keeps a sequence cut off at the end of the text from reading past
            // it.
            for (int k = 1; k <= nMore && i + k < s.size(); ++k)
                cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3Fu);
        }
        i += nMore + 1;
        // towlower goes by the C locale in force, so how far letters outside ASCII are folded
        // depends on the locale set for the program.
        key += static_cast<wchar_t>(std::towlower(static_cast<wint_t>(cp)));
    }
    return key;
}

// Loads a whole table of names into a map. The member pointers say which fields hold the
// identifier and the name, so that one function serves both genres and styles. The set must come
// in unopened and is closed again on return.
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

// Hands the Tune table's records to onLine one at a time, in the table's
// order, each with its genre and style named; onLine returns false to stop.
// Nothing of the table is kept.
void ReadTunes(const std::string& strConnect, const std::function<bool(const CTuneLine&)>& onLine)
{
    // Declared before the sets, which hold a pointer to it, so that it is destroyed after them.
    CDatabase db;
    db.OpenEx(strConnect);
    CGenreSet genres(&db);
    CStyleSet styles(&db);
    // Both name tables are read in full before the walk over the tunes, so that naming a tune's
    // genre and style costs a map lookup and no query.
    const auto genreNames = ReadNames(genres, &CGenreSet::m_GenreID, &CGenreSet::m_Genre);
    const auto styleNames = ReadNames(styles, &CStyleSet::m_StyleID, &CStyleSet::m_Style);
    auto nameOf = [](const std::unordered_map<long, std::string>& names, long nID) {
        const auto it = names.find(nID);
        // An identifier without a row gives an empty name, and the tune is still handed on.
        return it == names.end() ? std::string() : it->second;
    };
    CTuneSet tunes(&db);
    CTuneLine line;
    tunes.ReadEach([&] {
        // The values follow the order of CTuneLine's members. The same line is filled again for
        // the next record, so onLine must copy what it wants to keep.
        line = {tunes.m_TuneID, tunes.m_TuneTitle, tunes.m_Composer, nameOf(genreNames, tunes.m_GenreID),
                nameOf(styleNames, tunes.m_StyleID), tunes.m_FileName, tunes.m_Comments};
        return onLine(line);
    });
}

int RunList(const std::string& strConnect, const std::string& strSort, COutputWriter& writer)
{
    auto write = [&writer](const CTuneLine& line) {
        COutputRecord record{NumberField("tune_id", line.nTuneID), TextField("title", line.strTitle),
                             TextField("composer", line.strComposer), TextField("genre", line.strGenre),
                             TextField("style", line.strStyle), TextField("path", line.strFileName)};
        // The comments go with JSON only: the lines keep their columns.
        record.push_back({"comments", line.strComments, COutputField::Kind::Text, COutputField::In::Json});
        writer.Write(record);
        // False ends the walk over the table once the output takes no more.
        return !writer.Failed();
    };
    // Without a sort each record is printed as it is read.
    if (strSort.empty()) {
        ReadTunes(strConnect, write);
        // Also returned after a failed write: RunCatalogueTool asks the writer about that and
        // changes the status.
        return kExitDone;
    }
    // Sorting needs every tune in memory before the first can be printed.
    std::vector<CTuneLine> lines;
    ReadTunes(strConnect, [&](const CTuneLine& line) {
        lines.push_back(line);
        return true;
    });
    auto keyOf = [&](const CTuneLine& line) -> std::string {
        if (strSort == "title")
            return line.strTitle;
        if (strSort == "composer")
            return line.strComposer;
        if (strSort == "genre")
            return line.strGenre;
        if (strSort == "style")
            return line.strStyle;
        // Only "file" is left, as the option's check admits no other word. The folder does not
        // count: "/b/c.mid" comes before "/a/z.mid".
        return StripPath(line.strFileName);
    };
    // Each key is folded once here instead of at every comparison, and carries the index of its
    // line so that the lines themselves stay in place.
    std::vector<std::pair<std::wstring, std::size_t>> keys;
    for (std::size_t i = 0; i < lines.size(); ++i)
        keys.emplace_back(FoldKey(keyOf(lines[i])), i);
    // Only the text is compared, so tunes with equal keys keep the table's order. The order is by
    // character code: "zebra" comes before "éclair".
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& key : keys)
        if (!write(lines[key.second]))
            break;
    return kExitDone;
}

// Prints a record for each tune with a problem and passes over the others. It only reports and
// changes nothing in the catalogue.
int RunCheck(const std::string& strConnect, COutputWriter& writer)
{
    bool bAny = false;
    ReadTunes(strConnect, [&](const CTuneLine& line) {
        // A relative name depends on the folder the catalogue is used from:
        // said so, to be mended (Record > Edit), rather than looked for.
        const bool bRelative = !line.strFileName.empty() && line.strFileName[0] != '/';
        // An empty name counts as missing without a read. A relative one gets a default info whose
        // state is ok, which is why the tests below look at bRelative as well as the state.
        const CMidiFileInfo info = line.strFileName.empty() ? CMidiFileInfo{MidiFileState::missing, {}, {}}
                                   : bRelative              ? CMidiFileInfo{}
                                                            : ReadMidiFileInfo(line.strFileName);
        if (info.state == MidiFileState::ok && !bRelative)
            return true;
        bAny = true;
        const char* szProblem = bRelative ? "relative" : MidiFileStateText(info.state);
        writer.Write({NumberField("tune_id", line.nTuneID), TextField("problem", szProblem),
                      TextField("path", line.strFileName)});
        return !writer.Failed();
    });
    // This is the exit status 1 that the help text gives for a check that found something.
    return bAny ? kExitNothing : kExitDone;
}

int RunImport(const std::string& strConnect, const std::vector<std::string>& folders, std::FILE* err)
{
    // Kept apart because the result of Import replaces the whole summary; the folder errors are
    // moved into it afterwards.
    CImportSummary folderErrors;
    CProgressLine progress(err);
    const std::vector<std::string> files = CFolderImport::FindFiles(
        folders, [] { return g_bImportStopRequested.load(); },
        [&](const std::string& strFolder, int nError) {
            folderErrors.AddUnreadableFolder(strFolder, nError);
            // Takes the progress line away first, so that the message does not run into it.
            progress.Clear();
            std::fprintf(err, "midicatalogue: %s: %s\n", QuoteField(strFolder).c_str(), std::strerror(nError));
        });
    CFolderImport import(strConnect);
    CImportSummary summary;
    try {
        // The callback both shows the progress and tells Import whether to stop.
        summary = import.Import(files, [&](std::size_t nDone, std::size_t nTotal) {
            progress.Update(nDone, nTotal);
            return g_bImportStopRequested.load();
        });
    } catch (const CDBException& e) {
        progress.Clear();
        // Asked of the import object, since summary was not assigned when Import threw.
        const long nAdded = import.Added();
        std::fprintf(err, "midicatalogue: the import stopped: the catalogue could not be %s: %s\n"
                          "midicatalogue: %ld %s added before the error.\n",
                     import.IsWriting() ? "written" : "read", e.what(), nAdded, nAdded == 1 ? "tune was" : "tunes were");
        return kExitCatalogue;
    }
    progress.Clear();
    // Must come before the summary is printed and before the exit status below reads the count.
    summary.nUnreadableFolders = folderErrors.nUnreadableFolders;
    summary.unreadableFolders = std::move(folderErrors.unreadableFolders);
    // The summary's paths as they are, but nothing in them that acts on a terminal.
    std::fprintf(err, "%s\n", EscapeControls(summary.Text(), true).c_str());
    // A stop outranks unreadable files in the exit status, but the summary of what was done has
    // been printed by then.
    if (g_bImportStopRequested)
        return kExitInterrupted;
    return summary.nUnreadable || summary.nUnreadableFolders ? kExitTrouble : kExitDone;
}

// The subcommand's name the command line gives (its first word that is no
// option nor the value of --dsn), empty when there is none.
std::string SubcommandWord(int argc, char** argv)
{
    // "--dsn x list" gives "list", because the value after --dsn is skipped. "--dsn=x" is a single
    // word and is passed over like other options.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--dsn") {
            ++i;
            continue;
        }
        // After "--" the next word is taken even if it starts with a dash.
        if (arg == "--")
            return i + 1 < argc ? argv[i + 1] : std::string();
        if (!arg.starts_with("-"))
            return std::string(arg);
    }
    return {};
}

} // namespace

// The options are bound to local variables that app.parse fills, so those are meaningful only
// after it. Errors of the command line and errors of the catalogue are caught in two separate
// blocks.
int RunCatalogueTool(int argc, char** argv, std::FILE* out, std::FILE* err)
{
    CLI::App app{"midicatalogue: the MIDI tune catalogue on the command line.", "midicatalogue"};
    app.footer(std::string("Output: fields are separated by tabs; a field holding a control character, a backslash\n"
                           "or a double quote (or bytes that are not UTF-8) is printed in double quotes with C\n"
                           "escapes (\"a\\nb.mid\"). -0 ends every field with a NUL byte and prints it raw; --json\n"
                           "prints one JSON object per line, a text that is not UTF-8 as {\"bytes\": \"BASE64\"}.\n\n")
               + kExitStatusHelp);
    std::string strDsn = kDefaultDataSource;
    app.add_option("--dsn", strDsn, "the ODBC data source of the catalogue (default midi)")->type_name("NAME");
    app.set_help_all_flag("--help-all", "print the help of every subcommand too and exit");
    app.set_version_flag("--version", std::string("midicatalogue ") + MidiVersion(), "print the version and exit");
    // Exactly one: with none, parse throws and the message is reworded below.
    app.require_subcommand(1);

    std::vector<std::string> folders;
    CLI::App* pImport = app.add_subcommand("import", "add every .mid file under the folders that no tune names yet");
    pImport->add_option("FOLDER", folders, "folders to walk (files are taken as they are)")
        ->required()
        ->check(CLI::ExistingPath);

    // Shared by list and check, which cannot both be given in one run.
    bool bNull = false;
    bool bJson = false;
    auto addFormatFlags = [&](CLI::App* pCommand) {
        pCommand->add_flag("-0,--null", bNull, "end every field with a NUL byte, fields raw");
        pCommand->add_flag("--json", bJson, "one JSON object per line");
    };
    std::string strSort;
    CLI::App* pList = app.add_subcommand(
        "list", "one tune a line: TuneID, title, composer, genre, style, file name, separated by tabs "
                "(--json: every field of the tune, comments too)");
    pList->add_option("--sort", strSort, "sort as the list view sorts")
        ->check(CLI::IsMember({"title", "composer", "genre", "style", "file"}));
    addFormatFlags(pList);

    CLI::App* pInit = app.add_subcommand(
        "init", "make the catalogue: a new data source on an SQLite file when it does not exist, or the tables "
                "in the empty database it names (SQLite or PostgreSQL)");

    CLI::App* pCheck = app.add_subcommand("check", "tunes whose file is missing, unreadable, not a Standard MIDI "
                                                   "File or stored with a relative name: TuneID, problem, file "
                                                   "name; exit 1 when there is any");
    addFormatFlags(pCheck);
    // Options of the tool may also follow the subcommand's name.
    for (CLI::App* pCommand : {pImport, pList, pCheck, pInit})
        pCommand->fallthrough();

    // Help and version requests arrive as exceptions derived from CLI::ParseError, so their
    // handlers must stand before the one for ParseError.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        COutputWriter writer(out, OutputFormat::Plain, "midicatalogue");
        writer.WriteText(app.help());
        return writer.ReportFailure(err) ? kExitTrouble : kExitDone;
    } catch (const CLI::CallForVersion& e) {
        std::fprintf(out, "%s\n", e.what());
        return kExitDone;
    } catch (const CLI::CallForAllHelp& e) {
        COutputWriter writer(out, OutputFormat::Plain, "midicatalogue");
        writer.WriteText(app.help("", CLI::AppFormatMode::All));
        return writer.ReportFailure(err) ? kExitTrouble : kExitDone;
    } catch (const CLI::ParseError& e) {
        const std::string strWord = SubcommandWord(argc, argv);
        const bool bUnknown = !strWord.empty() && strWord != "import" && strWord != "list" && strWord != "check" &&
                              strWord != "init";
        // The second test depends on the wording of the parser's message. If that changed, the
        // parser's own text would be printed, with the same exit status.
        if (bUnknown)
            std::fprintf(err, "midicatalogue: unknown subcommand '%s'\n", strWord.c_str());
        else if (strWord.empty() && std::string_view(e.what()).find("subcommand") != std::string_view::npos)
            std::fprintf(err, "midicatalogue: a subcommand is required: init, import, list or check\n");
        else
            std::fprintf(err, "midicatalogue: %s\n", e.what());
        std::fprintf(err, "Try 'midicatalogue --help'.\n");
        return kExitTrouble;
    }
    // Without this test the choice of format below would quietly prefer JSON.
    if (bNull && bJson) {
        std::fprintf(err, "midicatalogue: -0 and --json cannot be given together\nTry 'midicatalogue --help'.\n");
        return kExitTrouble;
    }

    // Must precede the connect string, where a name such as "a;b=c" would end the DSN attribute
    // and begin another.
    if (!IsValidDataSourceName(strDsn)) {
        std::fprintf(err, "midicatalogue: invalid data source name \"%s\": it must not be empty or contain ';', "
                          "'{', '}' or '='\n",
                     strDsn.c_str());
        return kExitTrouble;
    }
    const std::string strConnect = "ODBC;DSN=" + strDsn;
    COutputWriter writer(out, bJson ? OutputFormat::Json : bNull ? OutputFormat::Null : OutputFormat::Plain,
                         "midicatalogue");
    int nStatus = kExitDone;
    try {
        // Handled before PrepareCatalogueForTool, since init is the subcommand that makes the
        // catalogue.
        if (pInit->parsed()) {
            const CCatalogueSetup setup = InitCatalogue(strDsn);
            if (!setup.strMessage.empty())
                std::fprintf(err, "midicatalogue: %s\n", setup.strMessage.c_str());
            return kExitDone;
        }
        // A message here is only a notice: the subcommand still runs. Failures come as exceptions.
        if (const std::string strMessage = PrepareCatalogueForTool(strDsn); !strMessage.empty())
            std::fprintf(err, "midicatalogue: %s\n", strMessage.c_str());
        if (pImport->parsed()) {
            // Asked before RunImport, so that a read-only catalogue is refused before the folders
            // are walked.
            if (const std::string strReadOnly = CatalogueReadOnlyText(strConnect); !strReadOnly.empty()) {
                std::fprintf(err, "midicatalogue: %s\n", EscapeControls(strReadOnly, true).c_str());
                return kExitCatalogue;
            }
            return RunImport(strConnect, folders, err);
        }
        // Only list and check get this far, as init and import have returned above.
        nStatus = pList->parsed() ? RunList(strConnect, strSort, writer) : RunCheck(strConnect, writer);
    } catch (const CDBException& e) {
        // Pushes out the records written so far, such as the first part of a list, ahead of the
        // error message.
        writer.Flush();
        std::fprintf(err, "midicatalogue: the catalogue could not be read: %s\n", e.what());
        return kExitCatalogue;
    } catch (const CCatalogueSetupError& e) {
        std::fprintf(err, "midicatalogue: %s\n", e.what());
        return kExitCatalogue;
    }
    // Failed output outranks the subcommand's own status: a check whose findings could not be
    // written ends in kExitTrouble.
    return writer.ReportFailure(err) ? kExitTrouble : nStatus;
}
