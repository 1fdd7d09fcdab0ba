// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the melody search windows to PNGs in the folder given as argument:
// search-melody.png (the Search Melody dialog with a melody entered and one
// wrong note allowed), search-melody-run.png (its progress strip during a
// run), the two results dialogs, results-database.png and
// results-directory.png, and the same ranked after a search with wrong notes
// allowed, results-database-near.png and results-directory-near.png, and with
// the hits' positions, results-database-positions.png and
// results-directory-positions.png.

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPixmap>
#include <QSpinBox>

#include <cstdio>
#include <string>
#include <vector>

#include "MelodySearchResultDirDlg.h"
#include "MelodySearchResultDlg.h"
#include "MessageBox.h"
#include "MidiWriter.h"
#include "TestCatalogue.h"
#include "UserStringDlg.h"

namespace {

// Sets up a temporary catalogue of five tunes, shows each dialog on Qt's offscreen platform and
// grabs it into a PNG. The catalogue rows and the lists of ids and paths are filled first, because
// the results dialogs are built from them. Each picture has its own block, so one dialog is
// destroyed before the next is built. A picture that cannot be written is reported on stderr, and
// the run goes on and still returns 0.
void Save(QWidget& w, const std::string& folder, const char* name)
{
    const std::string path = folder + "/" + name;
    if (!w.grab().save(QString::fromLocal8Bit(path)))
        std::fprintf(stderr, "screenshots_search: cannot write %s\n", path.c_str());
}

// Five boxes are filled by typing text into their line edits. The sixth is set by its index in the
// list, so both ways of entry are used.
void EnterMelody(UserStringDlg& dlg)
{
    const char* const notes[] = {"C", "D", "Eb", "F", "G"};
    for (int i = 0; i < 5; ++i)
        dlg.NoteBox(i)->lineEdit()->setText(QString::fromLatin1(notes[i]));
    dlg.NoteBox(5)->setCurrentIndex(9);
}

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin when QApplication is constructed, so this must come first. It
    // also replaces a value set in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string folder = argc > 1 ? argv[1] : ".";

    midi::test::TestCatalogue db;
    miditest::TempDir dir;
    const char* const titles[] = {"Autumn Air", "Blue Rondo", "Canon in D", "Danse", "Evening Song"};
    std::vector<long> ids;
    std::vector<std::string> paths;
    // Index i ties the lists together: i = 0 gives id 1, "Autumn Air" and "Collection
    // 5/tune1.mid". The collection numbers fall while the tune numbers rise, so folder order and
    // file name order differ.
    for (int i = 0; i < 5; ++i) {
        const std::string path = dir / ("tune" + std::to_string(i + 1) + ".mid");
        miditest::WriteFile(path, miditest::BuildFile({miditest::Melody({60, 62, 63, 65, 67, 69})}));
        db.Exec("INSERT INTO Tune (TuneID, TuneTitle, FileName) VALUES (" + std::to_string(i + 1) + ", '" +
                titles[i] + "', '" + path + "')");
        ids.push_back(i + 1);
        paths.push_back("/home/user/Music/Collection " + std::to_string(5 - i) + "/tune" + std::to_string(i + 1) +
                        ".mid");
    }
    // Answers every message box at once, as a modal box would wait forever with nobody to click
    // it.
    SetMessageBoxHandler([](QWidget*, const std::string&, const std::string&, unsigned) { return IDOK; });

    {
        std::vector<long> found;
        std::vector<std::string> files;
        std::string text;
        UserStringDlg dlg(&found, &text, false, &files);
        dlg.show();
        EnterMelody(dlg);
        dlg.findChild<QSpinBox*>(QStringLiteral("IDC_WRONG_NOTES"))->setValue(1);
        Save(dlg, folder, "search-melody.png");
    }
    {
        // A strip as a run puts it up, part way through the files.
        std::vector<long> found;
        std::vector<std::string> files;
        std::string text;
        UserStringDlg dlg(&found, &text, false, &files);
        dlg.show();
        EnterMelody(dlg);
        // The strip is held here until the picture is taken. Two steps of five leave the progress
        // part way.
        CRefPtr<IStatusStrip> pStrip = dlg.CreateStatusStrip();
        CProgressTracker progress;
        progress.Begin(5, pStrip.get());
        progress.Step();
        progress.Step();
        Save(dlg, folder, "search-melody-run.png");
    }
    {
        CMelodySearchResultDlg dlg(ids, "C D Eb F G A ");
        dlg.show();
        Save(dlg, folder, "results-database.png");
    }
    {
        CMelodySearchResultDirDlg dlg(paths, "C D Eb F G A ");
        dlg.show();
        Save(dlg, folder, "results-directory.png");
    }
    // One count for each tune, in the order of ids and paths.
    const std::vector<int> wrongNotes = {1, 0, 2, 0, 1};
    {
        CMelodySearchResultDlg dlg(ids, wrongNotes, "C D Eb F G A ");
        dlg.show();
        Save(dlg, folder, "results-database-near.png");
    }
    {
        CMelodySearchResultDirDlg dlg(paths, wrongNotes, "C D Eb F G A ");
        dlg.show();
        Save(dlg, folder, "results-directory-near.png");
    }
    std::vector<std::optional<CMelodyPosition>> positions;
    for (int i = 0; i < 5; ++i) {
        CMelodyPosition pos;
        pos.bHasBar = true;
        // For i = 4 this gives bar 65, beat 1, 128.9 seconds, track 3 and channel 13.
        pos.nBar = 17 + 12 * static_cast<unsigned>(i);
        pos.nBeat = 1 + static_cast<unsigned>(i) % 4;
        pos.dSeconds = 32.5 + 24.1 * i;
        pos.nTrack = 2 + i % 3;
        pos.nChannel = 1 + (i * 3) % 16;
        positions.push_back(pos);
    }
    // The same melody as the dialogs' text in one letter a note: a capital is the note a semitone
    // higher, so D stands for Eb.
    const CMelodyQuery query{"cdDfga", true, true, 0};
    {
        CMelodySearchResultDlg dlg(ids, "C D Eb F G A ");
        dlg.SetPositions(positions, query);
        dlg.show();
        Save(dlg, folder, "results-database-positions.png");
    }
    {
        CMelodySearchResultDirDlg dlg(paths, "C D Eb F G A ");
        dlg.SetPositions(positions, query);
        dlg.show();
        Save(dlg, folder, "results-directory-positions.png");
    }
    return 0;
}
