// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop program: the catalogue of MIDI tunes and the melody search.

#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <cstring>

#include "MIDIApp.h"
#include "MidiVersion.h"
#include "QtMessageBox.h"
#include "Translations.h"

namespace {

// Answers the help and version options from the raw arguments; otherwise it sets up Qt, passes the
// remaining arguments to the application object and runs the event loop. The QApplication comes
// first because the icon, the translations and the windows depend on it.
const char* const kUsage = R"(Usage: midi [FILE]
The MIDI tune catalogue: keeps a catalogue of MIDI tunes (title, composer,
file, comments, genre, style) in a database reached through ODBC, and finds
the MIDI files that contain a melody, among the catalogue's files or under
folders.

On its first start the program makes its catalogue: when there is no ODBC
data source "midi", it writes one into the user's odbc.ini ($ODBCINI, else
~/.odbc.ini) on the SQLite file $XDG_DATA_HOME/midi/catalogue.db
(~/.local/share/midi/catalogue.db when XDG_DATA_HOME is not set). An existing
data source is never changed.

FILE, when given, is opened as the document, as File > Open does.

Options:
  -h, --help     print this text and exit
  --version      print the version and exit
  Qt's own options (-platform, -style, ...) are accepted as well.

Exit status: 0 after the window is closed, 1 when FILE cannot be opened.
)";

} // namespace

int main(int argc, char* argv[])
{
    // Answered before any window system is needed.
    for (int i = 1; i < argc; ++i) {
        // The first match at any position wins, so "midi a.mid --version" prints the version and
        // opens nothing.
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("midi %s\n", MidiVersion());
            return 0;
        }
    }
    // Qt takes its own options out here, so "midi -style fusion a.mid" leaves the program name and
    // a.mid.
    QApplication application(argc, argv);
    QApplication::setApplicationName("MIDI");
    QApplication::setWindowIcon(QIcon(":/icons/midi.svg"));
    InstallQtMessageBoxHandler();
    InstallTranslations(application);

    // Declared after the QApplication and so destroyed before it, as widgets must not outlive it.
    CMIDIApp theApp;
    QStringList arguments = QApplication::arguments();
    // The first entry is the program name, not a document.
    arguments.removeFirst();
    if (!theApp.InitInstance(arguments))
        return 1;
    return QApplication::exec();
}
