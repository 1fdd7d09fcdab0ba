// Renders the desktop program's windows to PNG files for the README:
//   screenshots_app <folder>
// main-window.png (over a small sample catalogue), about.png, add-edit.png.

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>

#include "AboutDlg.h"
#include "Add.h"
#include "AppTestSupport.h"
#include "MIDIApp.h"
#include "MIDIView.h"
#include "MainFrm.h"
#include "TestCatalogue.h"

namespace {

bool Save(QWidget& widget, const QDir& folder, const char* szName)
{
    widget.show();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    const QString strPath = folder.filePath(szName);
    if (!widget.grab().save(strPath)) {
        std::fprintf(stderr, "screenshots_app: cannot write %s\n", qPrintable(strPath));
        return false;
    }
    std::printf("%s\n", qPrintable(strPath));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: screenshots_app <folder>\n");
        return 2;
    }
    QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath("."))
        return 1;

    midi::test::TestCatalogue db;
    db.Exec("INSERT INTO Genre (GenreID, Genre) VALUES (1, 'Jazz');\n"
            "INSERT INTO Genre (GenreID, Genre) VALUES (2, 'Folk');\n"
            "INSERT INTO Genre (GenreID, Genre) VALUES (3, 'Classical');\n"
            "INSERT INTO Style (StyleID, Style) VALUES (1, 'Swing');\n"
            "INSERT INTO Style (StyleID, Style) VALUES (2, 'Reel');\n"
            "INSERT INTO Style (StyleID, Style) VALUES (3, 'Waltz');\n"
            "INSERT INTO Style (StyleID, Style) VALUES (4, 'Baroque');\n"
            "INSERT INTO TableIDs (Tablename, LastID) VALUES ('Tune', 6);\n"
            "INSERT INTO Tune (TuneID, TuneTitle, Composer, FileName, Comments, GenreID, StyleID) VALUES "
            "(1, 'Autumn Rain', 'L. Marsh', '/home/ann/midi/jazz/autumn_rain.mid', 'Piano trio', 1, 1);\n"
            "INSERT INTO Tune (TuneID, TuneTitle, Composer, FileName, Comments, GenreID, StyleID) VALUES "
            "(2, 'The Silver Spear', 'Traditional', '/home/ann/midi/folk/silver_spear.mid', 'Fiddle lead', 2, 2);\n"
            "INSERT INTO Tune (TuneID, TuneTitle, Composer, FileName, Comments, GenreID, StyleID) VALUES "
            "(3, 'Minuet in G', 'C. Petzold', '/home/ann/midi/classical/minuet_g.mid', 'Harpsichord', 3, 4);\n"
            "INSERT INTO Tune (TuneID, TuneTitle, Composer, FileName, Comments, GenreID, StyleID) VALUES "
            "(4, 'Blue Harbour', 'R. Okafor', '/home/ann/midi/jazz/blue_harbour.mid', 'Ballad tempo', 1, 1);\n"
            "INSERT INTO Tune (TuneID, TuneTitle, Composer, FileName, Comments, GenreID, StyleID) VALUES "
            "(5, 'Tennessee Waltz', 'Traditional', '/home/ann/midi/folk/tennessee.mid', '3/4, two voices', 2, 3);\n"
            "INSERT INTO Tune (TuneID, TuneTitle, Composer, FileName, Comments, GenreID, StyleID) VALUES "
            "(6, 'Kesh Jig', 'Traditional', '/home/ann/midi/folk/kesh.mid', NULL, 2, 2)");

    bool bOk = true;
    CMIDIApp app;
    if (!app.InitInstance({}))
        return 1;
    // The offscreen screen is small; on a desktop the default frame is larger
    // than the form, and the fill shrinks it to fit. Do the same here.
    app.GetMainWnd()->resize(1400, 900);
    app.OnFileNew();
    app.GetView()->GetListCtrl()->topLevelItem(1)->setSelected(true);
    bOk &= Save(*app.GetMainWnd(), folder, "main-window.png");

    CAboutDlg about(app.GetMainWnd());
    bOk &= Save(about, folder, "about.png");
    about.hide();

    CAdd::s_modal = [&](CAdd& dlg) {
        bOk &= Save(dlg, folder, "add-edit.png");
        dlg.done(IDCANCEL);
        return IDCANCEL;
    };
    CAdd add;
    add.RunModal(app.GetView()->GetListCtrl(), false);
    CAdd::s_modal = nullptr;
    return bOk ? 0 : 1;
}
