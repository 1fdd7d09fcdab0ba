// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the Search Directory dialog to PNGs in the folder given as argument:
// search-directory.png (ticked and bold folders over sample volumes) and
// search-directory-walk.png (the progress strip on the tree during a walk),
// import-folders.png (the same tree for Record > Import Folders).
#include "GetDirDlg.h"
#include "MessageBox.h"
#include "SearchFlags.h"

#include <QApplication>
#include <QTimer>
#include <QTreeWidgetItem>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Builds a small folder tree under a fixed path, points the directory tree at it through a volume
// source, and drives two dialogs by code to save three pictures. The first dialog is grabbed
// twice, once at rest and once from a timer that fires during its search; the second shows the
// same tree under other texts. Success of the saves is gathered in one flag, which decides the
// exit code.
const char* const kSampleRoot = "/tmp/midi-samples";

void MakeSamples()
{
    const std::filesystem::path root = kSampleRoot;
    const char* const files[] = {
        "Music/Jazz/Bebop/donna-lee.mid", "Music/Jazz/Swing/in-the-mood.mid", "Music/Classical/Bach/inventio-1.mid",
        "Music/Classical/Mozart/k545.mid", "Music/Folk/greensleeves.mid", "Music/Rock/riff.mid",
        "Music2/Archive/old.mid", "Documents/Letters/note.txt", "Projects/Arrangements/draft.mid",
    };
    // Each file gets a single zero byte, so it exists but holds no MIDI data. For the first entry
    // the folders /tmp/midi-samples/home/Music/Jazz/Bebop are made before the file is opened,
    // since ofstream does not create folders. A second run simply overwrites the files.
    for (const char* rel : files) {
        const std::filesystem::path path = root / "home" / rel;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path.string()).put('\0');
    }
    std::filesystem::create_directories(root / "media/USB STICK/Karaoke");
    std::filesystem::create_directories(root / "media/CD/Tracks");
}

// Looks at direct children only and needs the exact text of column 0; the result is null when
// nothing matches. The callers use it unchecked, so the names in main must agree with those in
// MakeSamples.
QTreeWidgetItem* Find(QTreeWidgetItem* pParent, const char* name)
{
    for (int i = 0; i < pParent->childCount(); ++i)
        if (pParent->child(i)->text(0) == QLatin1String(name))
            return pParent->child(i);
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT-FOLDER\n", argv[0]);
        return 2;
    }
    // Must come before QApplication, which chooses its platform plugin when constructed. The last
    // argument, 0, keeps a platform already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const std::string out = argv[1];
    std::filesystem::create_directories(out);
    MakeSamples();
    // Set before either dialog is constructed, so both show these three sample volumes. Home comes
    // first because main takes it as topLevelItem(0).
    CDirTreeCtrl::SetVolumeSource([] {
        const std::string root = kSampleRoot;
        return std::vector<CVolume>{
            {root + "/home", "/dev/sda3", "ext4", VolumeKind::HardDisk},
            {root + "/media/USB STICK", "/dev/sdb1", "vfat", VolumeKind::Removable},
            {root + "/media/CD", "/dev/sr0", "iso9660", VolumeKind::Optical},
        };
    });
    // Answers a message box with Yes at once, since nobody is there to press a button.
    SetMessageBoxHandler([](QWidget*, const std::string&, const std::string&, unsigned) { return IDYES; });

    std::vector<std::string> files;
    CGetDirDlg dlg(&files);
    dlg.show();
    CDirTreeCtrl& tree = dlg.m_tree;
    QTreeWidgetItem* pHome = tree.topLevelItem(0);
    QTreeWidgetItem* pMusic = Find(pHome, "Music");
    tree.setCurrentItem(pMusic);
    pHome->setExpanded(true);
    pMusic->setExpanded(true);
    QTreeWidgetItem* pJazz = Find(pMusic, "Jazz");
    tree.setCurrentItem(pJazz);
    pJazz->setExpanded(true);
    tree.ToggleCheck(pJazz);
    tree.ToggleCheck(Find(pMusic, "Folk"));
    tree.ToggleCheck(Find(pHome, "Projects"));
    tree.setCurrentItem(Find(pMusic, "Classical"));
    // Lets pending layout and paint events run, so the picture shows the state just set.
    app.processEvents();

    bool bOk = dlg.grab().save(QString::fromStdString(out + "/search-directory.png"));

    // The walk's first step pumps the queue: grab the dialog there, with the
    // strip on the tree.
    QTimer::singleShot(0, &dlg, [&] {
        // The save stands on the left of && so that it runs even when an earlier one failed, while
        // the flag still remembers that failure.
        bOk = dlg.grab().save(QString::fromStdString(out + "/search-directory-walk.png")) && bOk;
    });
    // The timer has to be queued before this call, because it is the walk that lets it fire.
    dlg.OnSearch();

    // The same tree for Record > Import Folders.
    CGetDirDlg importDlg(&files);
    importDlg.SetTexts(QStringLiteral("Import Folders"), QStringLiteral("Import"));
    importDlg.show();
    QTreeWidgetItem* pImportHome = importDlg.m_tree.topLevelItem(0);
    QTreeWidgetItem* pImportMusic = Find(pImportHome, "Music");
    importDlg.m_tree.setCurrentItem(pImportMusic);
    pImportHome->setExpanded(true);
    // Here Music is ticked as a whole, unlike the first dialog, where Jazz and Folk are ticked
    // inside it.
    importDlg.m_tree.ToggleCheck(pImportMusic);
    app.processEvents();
    bOk = importDlg.grab().save(QString::fromStdString(out + "/import-folders.png")) && bOk;
    if (!bOk) {
        std::fprintf(stderr, "cannot write the screenshots to %s\n", out.c_str());
        return 1;
    }
    std::printf("%s/search-directory.png\n%s/search-directory-walk.png\n%s/import-folders.png\n", out.c_str(),
                out.c_str(), out.c_str());
    return 0;
}
