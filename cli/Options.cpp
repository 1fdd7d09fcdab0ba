// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Options.h"

#include <string_view>

#include <CLI/CLI.hpp>

#include "ExitStatus.h"
#include "NearMatcher.h"

namespace {

// Turns the argument vector into one CSearchOptions, or throws CUsageError with the sentence to
// print, and also supplies the help text and the note boxes of a typed melody. ParseOptions first
// lets CLI11 collect flags and raw strings, then settles the mode by hand in a fixed order: help,
// version, the searches by ear, cache clearing, code listing, catalogue, and last a search of
// PATHs. Each early return skips the checks after it, so the order decides which combinations are
// refused and with which message. SplitNoteNames and MelodyNoteBoxes work later, when the search
// prepares its query from the stored melody.
const char* const kTopUsage = "--top needs the number of hits to print, 1 or more";
// Ends in a blank because the limit is appended where the message is used, which keeps the text in
// step with kMaxWrongNotes.
const char* const kWrongNotesUsage = "--wrong-notes needs the number of wrong notes allowed, 0 to ";

// The value of --wrong-notes: a whole number from 0 to kMaxWrongNotes.
int ParseWrongNotes(std::string_view value)
{
    // Exactly one character is accepted: "2" gives 2, while "02", "+2" and an empty value are
    // refused. The comparison works on single digits, so it holds only while kMaxWrongNotes is 9
    // or less.
    if (value.size() == 1 && value[0] >= '0' && value[0] <= '0' + kMaxWrongNotes)
        return value[0] - '0';
    throw CUsageError(kWrongNotesUsage + std::to_string(kMaxWrongNotes));
}

// The command line's own message for a value that an option lacks; CLI11's
// text for anything else.
std::string UsageMessage(const CLI::ParseError& e)
{
    // The option is recognised by its name inside CLI11's text, so these tests depend on that text
    // quoting the name. The first match wins.
    const std::string strWhat = e.what();
    if (strWhat.find("--melody") != std::string::npos)
        return "--melody needs the melody's note names, for example --melody \"C Eb g\"";
    if (strWhat.find("--dsn") != std::string::npos)
        return "--dsn needs the data source name";
    // The same sentence as ParseWrongNotes throws, so a missing value and a bad one read alike.
    if (strWhat.find("--wrong-notes") != std::string::npos)
        return kWrongNotesUsage + std::to_string(kMaxWrongNotes);
    for (const char* option : {"--hum", "--transcribe"})
        if (strWhat.find(option) != std::string::npos)
            return std::string(option) + " needs an audio FILE (WAV, FLAC, Ogg)";
    if (strWhat.find("--contour") != std::string::npos)
        return "--contour needs a Parsons code, for example --contour \"*UDRU\"";
    if (strWhat.find("--top") != std::string::npos)
        return kTopUsage;
    return strWhat;
}


// The options of the searches by ear. True when they decide the mode alone
// (--transcribe); throws CUsageError for combinations that make no sense.
bool ParseEarOptions(CSearchOptions& options, bool bCode, bool bHum, bool bContour, bool bTranscribe,
                     const std::string* pTop)
{
    // A null pTop means that --top was not given, and options.nTop then keeps the default it was
    // constructed with.
    if (pTop) {
        std::size_t nUsed = 0;
        int nTop = 0;
        try {
            // stoi stops at the first character that is no digit and reports how many it used:
            // "10x" gives 10 with nUsed 2. It throws for text without a number and for a value too
            // large for int, and both end as nUsed 0.
            nTop = std::stoi(*pTop, &nUsed);
        } catch (const std::exception&) {
            nUsed = 0;
        }
        // Comparing nUsed with the length refuses trailing text, as in "10x" where 2 is not 3. The
        // lower bound of 1 matters beyond the message: the search converts nTop to an unsigned
        // size, where a negative number would become a huge limit.
        if (nUsed == 0 || nUsed != pTop->size() || nTop < 1)
            throw CUsageError(kTopUsage);
        // Stored only after all checks, so options never holds a refused number.
        options.nTop = nTop;
    }
    // Set before any return because ParseOptions reads it afterwards to decide whether there is a
    // query at all.
    options.bContourGiven = bContour;
    // Each flag counts as 0 or 1, so --hum with --code makes 2 and is refused below. bMelodyGiven
    // must already be filled in by the caller. --catalogue is not counted, since it says where to
    // search and not for what.
    const int nQueries = int{options.bMelodyGiven} + int{bHum} + int{bContour} + int{bTranscribe} + int{bCode};
    if (nQueries > 1)
        throw CUsageError("give one of --melody, --hum, --contour, --transcribe and --code");
    if (bTranscribe) {
        if (!options.paths.empty() || options.bWhere || pTop || options.bEveryKey || options.bWrongNotesGiven)
            throw CUsageError("--transcribe prints the notes heard in one FILE and takes no other options");
        options.mode = CSearchOptions::Mode::Transcribe;
        // True makes ParseOptions return at once, so its later demands for a melody and a PATH are
        // not applied to a transcription.
        return true;
    }
    // From here on the query is typed or absent. A given --top is refused, and everything else is
    // left to the checks in ParseOptions.
    if (!bHum && !bContour) {
        if (pTop)
            throw CUsageError("--top goes with --hum or --contour");
        return false;
    }
    // This test has to stay ahead of the assignment to bIgnoreHarmony below. The other way round,
    // every search by ear would be refused as if --ignore-harmony had been typed.
    if (options.bEveryKey || options.bWrongNotesGiven || options.bIgnoreHarmony)
        throw CUsageError("--hum and --contour match every key, rank by distance and use every line of a file: "
                          "they take no --every-key, --wrong-notes or --ignore-harmony");
    // Catches a --hum that was given with an empty name. The later test in ParseOptions looks only
    // at strHumFile and would answer that no melody was given.
    if (bHum && options.strHumFile.empty())
        throw CUsageError("--hum needs an audio FILE (WAV, FLAC, Ogg)");
    // The melody line: the notes left when harmony notes are left out.
    options.bIgnoreHarmony = true;
    // The mode is left untouched: a search by ear still goes through the catalogue and PATH checks
    // of ParseOptions like a typed one.
    return false;
}

} // namespace

// Works in two stages: CLI11 writes into the bound variables during parse, then the code below it
// checks combinations and picks the mode. Whatever is refused leaves as CUsageError, including
// CLI11's own parse errors, which are translated here.
CSearchOptions ParseOptions(int argc, const char* const* argv)
{
    CSearchOptions options;
    bool bCode = false;
    bool bHelp = false;
    bool bVersion = false;
    bool bCatalogue = false;
    // Kept as text so that ParseWrongNotes applies its own rule and wording instead of CLI11's
    // number conversion.
    std::string strWrongNotes;
    bool bNull = false;
    bool bJson = false;

    CLI::App app{"midisearch"};
    // CLI11 installs a help flag of its own that ends parse with an exception. Removing it frees
    // the names -h and --help for the plain flag on the next line.
    app.set_help_flag(); // --help is an option like the others: see below
    // The flags and options are bound by reference and filled only when parse runs, so the
    // variables must stay alive and in place until then.
    app.add_flag("-h,--help", bHelp);
    app.add_flag("--version", bVersion);
    app.add_flag("--every-key", options.bEveryKey);
    app.add_flag("--ignore-harmony", options.bIgnoreHarmony);
    app.add_flag("--code", bCode);
    app.add_flag("--catalogue", bCatalogue);
    app.add_flag("--where", options.bWhere);
    app.add_flag("--no-cache", options.bNoCache);
    app.add_flag("--clear-cache", options.bClearCache);
    app.add_flag("-0,--null", bNull);
    app.add_flag("--json", bJson);
    // An option given twice takes its last value.
    const auto last = CLI::MultiOptionPolicy::TakeLast;
    app.add_option("--dsn", options.strDsn)->multi_option_policy(last);
    // The returned pointers are kept for count(), which tells an option that was given from one
    // left out, whatever its value. A repeated option may count more than once, hence the tests
    // for more than 0.
    CLI::Option* pWrongNotes = app.add_option("--wrong-notes", strWrongNotes)->multi_option_policy(last);
    CLI::Option* pMelody = app.add_option("--melody", options.strMelody)->multi_option_policy(last);
    CLI::Option* pHum = app.add_option("--hum", options.strHumFile)->multi_option_policy(last);
    CLI::Option* pContour = app.add_option("--contour", options.strContour)->multi_option_policy(last);
    CLI::Option* pTranscribe = app.add_option("--transcribe", options.strTranscribeFile)->multi_option_policy(last);
    std::string strTop;
    CLI::Option* pTop = app.add_option("--top", strTop)->multi_option_policy(last);
    // The positional option gathers every argument that belongs to no other option, in the order
    // typed.
    app.add_option("PATH", options.paths);
    try {
        // CLI11 wants the arguments after the program name, last first.
        std::vector<std::string> args;
        // Index 0, the program name, is left out. For "midisearch --top 5 a.mid" the vector
        // becomes "a.mid", "5", "--top". With no arguments it stays empty and parse still runs.
        for (int i = argc - 1; i >= 1; --i)
            args.emplace_back(argv[i]);
        app.parse(args);
    } catch (const CLI::ExtrasError& e) {
        // This handler must precede the one for ParseError, from which ExtrasError derives;
        // otherwise an unknown option would be reported through UsageMessage. PATH takes the loose
        // arguments, so what remains is option-like, and only the first is named.
        const std::vector<std::string> extras = app.remaining();
        throw CUsageError(extras.empty() ? std::string(e.what()) : "unknown option " + extras.front());
    } catch (const CLI::ParseError& e) {
        throw CUsageError(UsageMessage(e));
    }
    // Judged by count and not by the text, so an empty melody still counts as given and is left to
    // the note box checks to judge.
    options.bMelodyGiven = pMelody->count() > 0;
    // Must run before ParseEarOptions, which reads bWrongNotesGiven. It also runs before the help
    // test, so a bad value is an error even beside --help.
    if (pWrongNotes->count() > 0) {
        options.nWrongNotes = ParseWrongNotes(strWrongNotes);
        options.bWrongNotesGiven = true;
    }

    // Returns ahead of the combination checks, so --help together with, say, -0 and --json still
    // prints the help.
    if (bHelp) {
        options.mode = CSearchOptions::Mode::Help;
        return options;
    }
    if (bNull && bJson)
        throw CUsageError("-0 and --json cannot be given together");
    // Settled before the remaining modes branch off, so every mode after help carries the chosen
    // format.
    options.format = bJson ? OutputFormat::Json : bNull ? OutputFormat::Null : OutputFormat::Plain;
    if (bVersion) {
        options.mode = CSearchOptions::Mode::Version;
        return options;
    }
    // Comes before the cache and mode decisions because it may set bContourGiven and
    // bIgnoreHarmony, which they read. The address of strTop is passed only when --top was given.
    if (ParseEarOptions(options, bCode, pHum->count() > 0, pContour->count() > 0, pTranscribe->count() > 0,
                        pTop->count() > 0 ? &strTop : nullptr))
        return options;
    // --clear-cache alone only empties the cache; with a search or a listing
    // it empties it before that runs.
    if (options.bClearCache && !bCode && !bCatalogue && !options.bMelodyGiven && options.paths.empty() &&
        !options.bEveryKey && !options.bIgnoreHarmony && !options.bWrongNotesGiven && !options.bWhere) {
        // A search by ear does not end up here although the condition names neither --hum nor
        // --contour: ParseEarOptions has set bIgnoreHarmony for it. "--clear-cache --hum a.wav"
        // therefore goes on and is asked for a PATH.
        options.mode = CSearchOptions::Mode::ClearCache;
        return options;
    }
    if (bCode) {
        options.mode = CSearchOptions::Mode::Code;
        // --ignore-harmony is not in this list because the listing uses it: RunCodeListing hands
        // it to its reader, where it affects the codes printed.
        if (options.bMelodyGiven || options.bEveryKey || options.bWrongNotesGiven)
            throw CUsageError("--code lists file codes and takes no --melody, --every-key or --wrong-notes");
        if (options.bWhere)
            throw CUsageError("--code lists file codes and takes no --where");
        // The listing passes each path straight to the reader without walking folders, hence FILE
        // in the message.
        if (options.paths.empty())
            throw CUsageError("--code needs at least one FILE");
        return options;
    }
    if (bCatalogue) {
        // The catalogue replaces PATH as the source of files and nothing else. The query, typed or
        // by ear, is still checked below.
        options.mode = CSearchOptions::Mode::Catalogue;
        if (!options.paths.empty())
            throw CUsageError("--catalogue searches the files the catalogue names and takes no --code or PATH");
    }
    // Any one of the three queries is enough. Testing strHumFile for text suffices, as an empty
    // name after --hum has already been refused.
    if (!options.bMelodyGiven && !options.bContourGiven && options.strHumFile.empty())
        throw CUsageError("no melody given: use --melody \"C Eb g\"");
    if (bCatalogue)
        return options;
    // Only a search of files and folders gets this far, and its mode is still the initial one of
    // CSearchOptions.
    if (options.paths.empty())
        throw CUsageError("no PATH given: name .mid files or folders to search");
    return options;
}

// Splits at blanks and tabs, with runs of them counting as one separator: "C  Eb<TAB>g " gives C,
// Eb and g. Other characters, a line break among them, stay part of a name. An empty or blank
// melody gives an empty list; the names themselves are not checked.
std::vector<std::string> SplitNoteNames(const std::string& strMelody)
{
    std::vector<std::string> names;
    std::string current;
    for (const char c : strMelody) {
        if (c == ' ' || c == '\t') {
            // An empty current means a leading or repeated separator, which must not produce an
            // empty name.
            if (!current.empty())
                names.push_back(std::move(current));
            // A string that was moved from holds an unspecified value, so it has to be cleared
            // before the next name is built in it.
            current.clear();
        } else {
            current += c;
        }
    }
    // The last name has no separator after it and would be lost without this step.
    if (!current.empty())
        names.push_back(std::move(current));
    return names;
}

// Lays the names out as the fixed row of twelve boxes that the note entry checks. False means too
// many notes, with the message already printed on err, so the caller need only return its status.
// An empty melody is no failure here: it gives twelve empty boxes, which ValidateEntryBoxes then
// judges.
bool MelodyNoteBoxes(const std::string& strMelody, std::FILE* err, std::vector<std::pair<std::string, int>>& boxes)
{
    constexpr std::size_t kMaxNotes = 12;
    const std::vector<std::string> names = SplitNoteNames(strMelody);
    // Checked before boxes is touched, so the caller's vector is unchanged on failure. It also
    // guarantees that the resize below can only add boxes and never cut off notes.
    if (names.size() > kMaxNotes) {
        std::fprintf(err, "midisearch: a melody has at most twelve notes; %zu were given\n", names.size());
        return false;
    }
    boxes.clear();
    for (const std::string& name : names)
        boxes.emplace_back(name, -1);
    // Fills the row up with empty names: three notes are followed by nine empty boxes.
    boxes.resize(kMaxNotes, {std::string(), -1});
    return true;
}

// The text is assembled on the first call and kept for the rest of the run, so the pointer stays
// valid and must not be freed by the caller.
const char* UsageText()
{
    // Static because the function returns a pointer into this string, which would dangle if it
    // were an ordinary local. Inside the raw literal every blank and line break is printed as
    // typed, and a closing parenthesis directly followed by a double quote would end it. The exit
    // table is joined on from ExitStatus.h, so changes to it belong there.
    static const std::string s_strText = std::string(R"(Usage: midisearch [--every-key] [--ignore-harmony] [--wrong-notes K] [--where] [--no-cache] [--clear-cache] [-0|--json] --melody "NOTES" PATH...
  or:  midisearch --code [--ignore-harmony] [-0|--json] FILE...
  or:  midisearch --catalogue [--dsn NAME] [--every-key] [--ignore-harmony] [--wrong-notes K] [--where] [--no-cache] [--clear-cache] [-0|--json] --melody "NOTES"
  or:  midisearch (--hum FILE | --contour CODE) [--top N] [--where] [--no-cache] [-0|--json] (--catalogue [--dsn NAME] | PATH...)
  or:  midisearch --transcribe FILE
  or:  midisearch --clear-cache
  or:  midisearch --help | --version

Finds the Standard MIDI Files that contain a melody.

NOTES is up to twelve note names separated by blanks, for example "C Eb g".
A note name is a letter A to G in either case, optionally followed by "#"
(sharp) or "b" (flat): C, c#, Db, eb, E#, Cb, ... Octaves, rhythm and
loudness play no part: the melody must occur as consecutive notes of a file,
compared by pitch class. A name that is not accepted prints the message of
the note boxes ("Invalid Note", "Only Two Characters Allowed", "Enter a
Melody") and the exit status is 2.

Each PATH is a .mid file, searched as given, or a folder: folders are walked
recursively in the file system's listing order, taking every file whose name
ends in ".mid" in any letter case. Symbolic links to folders and files are
followed: each real folder is entered once however many paths lead to it, a
file reached through links or named besides its folder is printed once, and
dangling links are skipped. Pseudo file systems such as /proc are not
entered. The path of every matching file is printed on its own line, in walk
order. A file or folder that cannot be read prints its message on standard
error and the search goes on.

Options (all off by default):
  --melody "NOTES"   the melody to look for
  --every-key        try the melody in every key signature (all twelve
                     transpositions of the entered notes)
  --ignore-harmony   leave out the notes judged to be harmony: of two notes
                     that sound together the lower is dropped
  --wrong-notes K    near matches: also find the files that hold the melody
                     with up to K wrong notes (0 to 3), each a note replaced,
                     left out or put in. K must be less than half the
                     melody's notes (4 notes allow 1, 6 allow 2, 7 or more
                     allow 3). Each hit line then starts with its number of
                     wrong notes and a tab, and the hits are printed when
                     the search ends, fewest wrong notes first; among hits
                     with as many, files in ascending order of their paths
                     and tunes in the table's order.
  --where            after each hit, where the melody is: the position of
                     the note that starts its first occurrence (by ear, of
                     the earliest stretch as near as the hit on the line
                     it was found on), as
                     TRACK<TAB>CHANNEL<TAB>BAR:BEAT<TAB>SECONDS. TRACK counts
                     the file's track chunks from 1, CHANNEL is 1 to 16,
                     SECONDS come from the file's tempo changes (three
                     decimals) and BAR:BEAT from its time signatures (4/4
                     until one is given), both counted from 1; BAR:BEAT is
                     empty for files timed in SMPTE frames. All four are
                     empty for a file that can no longer be read.
  --code             print CODE<TAB>PATH for each FILE, in argument order:
                     CODE has one letter per note (c C d D e f F g G a A b
                     for C C# D D# E F F# G G# A A# B); empty when the file
                     cannot be read
  --catalogue        search the files named by the catalogue's Tune table
                     instead of PATHs, in the table's order, printing
                     TUNEID<TAB>TITLE<TAB>FILENAME for every matching tune
  --dsn NAME         the ODBC data source of --catalogue (default midi)
  --no-cache         read every file, without looking into or writing the
                     cache of file codes
  --clear-cache      empty the cache of file codes; alone it does only
                     that, with a search or --code it empties the cache
                     first and then runs them
  -0, --null         end every field with a NUL byte and print it raw, for
                     xargs -0 and the like
  --json             print one JSON object per line: "path", and "distance",
                     "track", "channel", "bar", "beat", "seconds", "tune_id",
                     "title", "code" where they apply; a text that is not
                     UTF-8 is given as {"bytes": "BASE64"}
  -h, --help         print this text
  --version          print the version

Searching by ear:
  --hum FILE         a recording of the tune sung, hummed, whistled or played
                     (WAV, FLAC, Ogg, ...; any rate, mono or stereo; at most
                     ten minutes). The notes heard are matched in every key,
                     tempo playing no part, against each of a file's lines
                     (its melody line, its notes without harmony notes, and
                     the top and bottom line of each track's channels), the
                     nearest counting. Prints
                     DISTANCE<TAB>PATH (or DISTANCE<TAB>TUNEID<TAB>TITLE<TAB>
                     FILENAME with --catalogue), best first: DISTANCE counts
                     the notes replaced, left out or put in. Files more than
                     half the notes away are left out.
  --contour CODE     the same for a Parsons code: U the next note is higher,
                     D lower, R the same, after an optional "*" ("*UDRU").
                     A step of a tritone or less counts as up, more as down
                     (files are matched by pitch class, without octaves).
  --top N            print at most the N best hits (default 10)
  --transcribe FILE  print the notes heard in a recording, one a line:
                     START_SECONDS<TAB>DURATION_SECONDS<TAB>MIDI_NUMBER<TAB>NAME
                     (60 is C4)

Without -0 or --json, fields are separated by tabs and a field holding a
control character, a backslash or a double quote (or bytes that are not
UTF-8) is printed in double quotes with C escapes: "a\nb.mid".

The searches keep each file's codes in a per-user cache,
$XDG_CACHE_HOME/midi/codes.sqlite (~/.cache/midi/ when XDG_CACHE_HOME is not
set): a file whose size, modification time and inode are unchanged since it
was last read is not read again. Each search keeps what it needed of a file:
a search that needs more (its notes without harmony notes after a search of
every note, its lines for a search by ear after a typed search) reads it once
more. A cache that cannot be used prints one line on standard error and the
search goes on without it.

A progress line is shown on standard error when it is a terminal. Ctrl-C
stops the search cleanly: the lines printed so far are complete (with
--wrong-notes, the hits found until then are printed, ranked).

With --hum and --contour, 1 also when no tune was heard in the recording;
2 also for a recording that cannot be read (the message names it and says
why) and a contour that is no Parsons code.

)") + kExitStatusHelp;
    return s_strText.c_str();
}
