// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the desktop program's windows to PNG files for the README:
//   screenshots_app <folder>
// main-window.png (over a small sample catalogue), file-menu.png,
// message-box.png (a narrow box with its title bar), import-summary.png (the
// box that sums up Record > Import Folders), about.png, add-edit.png.

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QItemSelectionModel>
#include <QTreeView>

#include <cstdio>
#include <cstdlib>

#include "AboutDlg.h"
#include "Add.h"
#include "AppTestSupport.h"
#include "FolderImport.h"
#include "MIDIApp.h"
#include "MIDIView.h"
#include "MainFrm.h"
#include "MessageBox.h"
#include "QtMessageBox.h"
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

bool SaveImage(const QImage& image, const QDir& folder, const char* szName)
{
    const QString strPath = folder.filePath(szName);
    if (!image.save(strPath)) {
        std::fprintf(stderr, "screenshots_app: cannot write %s\n", qPrintable(strPath));
        return false;
    }
    std::printf("%s\n", qPrintable(strPath));
    return true;
}

// The offscreen platform draws no window frames: a window's picture with the
// title bar that the style draws for it on top, so that its caption shows as
// a title bar of that width shows it (cut off with "..." when too narrow).
QImage WithTitleBar(QWidget& window)
{
    const QImage content = window.grab().toImage();
    QStyleOptionTitleBar option;
    option.initFrom(&window);
    option.text = window.windowTitle();
    option.titleBarFlags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    option.titleBarState = Qt::WindowActive;
    option.state |= QStyle::State_Active;
    option.subControls = QStyle::SC_All;
    const int nTitle = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, &window);
    option.rect = QRect(0, 0, content.width(), nTitle);
    QImage image(content.width(), content.height() + nTitle, QImage::Format_ARGB32);
    image.fill(window.palette().color(QPalette::Window));
    QPainter painter(&image);
    window.style()->drawComplexControl(QStyle::CC_TitleBar, &option, &painter, &window);
    painter.drawImage(0, nTitle, content);
    return image;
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
    // than the form, and the first fill shrinks it to fit. Do the same here.
    app.GetMainWnd()->resize(1400, 900);
    app.GetView()->FitFrameToForm();
    QTreeView* pList = app.GetView()->GetListCtrl();
    pList->selectionModel()->select(pList->model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    bOk &= Save(*app.GetMainWnd(), folder, "main-window.png");

    // The File menu open over the window: its separator above Exit.
    {
        QMainWindow* pFrame = app.GetMainWnd();
        QAction* pFileItem = pFrame->menuBar()->actions().front();
        QMenu* pFile = pFileItem->menu();
        const QPoint at = pFrame->menuBar()->mapTo(pFrame, pFrame->menuBar()->actionGeometry(pFileItem).bottomLeft());
        pFile->popup(pFrame->mapToGlobal(at));
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        QImage image = pFrame->grab().toImage();
        QPainter painter(&image);
        painter.drawImage(at, pFile->grab().toImage());
        painter.end();
        pFile->hide();
        bOk &= SaveImage(image, folder, "file-menu.png");
    }

    // A narrow message box: its caption whole in its title bar.
    InstallQtMessageBoxHandler();
    // Saves the next message box, with its title bar, as name once it shows.
    auto saveNextBox = [&](const char* szName) {
        QTimer::singleShot(50, [&, szName] {
            if (auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                bOk &= SaveImage(WithTitleBar(*pBox), folder, szName);
                pBox->accept();
            } else {
                bOk = false;
            }
        });
    };
    saveNextBox("message-box.png");
    MessageBox(app.GetMainWnd(), "Invalid Note", "Input Error", MB_OK);

    // The summary of Record > Import Folders.
    saveNextBox("import-summary.png");
    CImportSummary summary;
    summary.nAdded = 1284;
    summary.nAlready = 312;
    summary.nUnreadable = 2;
    summary.unreadable = {"/home/ann/Music/Folk/reel.mid (not a Standard MIDI File)",
                          "/home/ann/Music/old/intro.mid (Access to /home/ann/Music/old/intro.mid was denied.)"};
    MessageBox(app.GetMainWnd(), summary.Text(), "Import Folders", MB_OK | MB_ICONINFORMATION);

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
