// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainFrm.h"

#include <QAction>
#include <QCloseEvent>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QLineEdit>
#include <QMenuBar>
#include <QSettings>
#include <QToolBar>
#include <QLabel>
#include <QStatusBar>

#include "AppCommand.h"
#include "MIDIApp.h"
#include "MIDIView.h"
#include "NowPlaying.h"
#include "OptionsSoundFont.h"
#include "TuneListModel.h"
#include "resource.h"

// Builds the main window around the catalogue view and turns menu picks and keys into calls on the
// view or the application. The constructor creates the view first, because the menu and the filter
// bar both take it from m_pView. Commands are QActions that carry their numeric identifier as
// data, which is how they are found again later. Column widths, sort column and geometry are read
// from the settings by RestoreWindowSettings and written back when the window closes. The view
// reports a change in write access through ShowCatalogueReadOnly, which needs the label made at
// the end of the constructor.
CMainFrame::CMainFrame(CMIDIApp& app) : m_App(app), m_pView(new CMIDIView(this))
{
    setObjectName("IDR_MAINFRAME");
    // Only the application title: the document's name never shows.
    setWindowTitle("MIDI");
    setWindowIcon(QIcon(":/icons/midi.svg"));
    setCentralWidget(m_pView);
    CreateMenu();
    CreateAccelerators();
    CreateFilterBar();
    // The status bar tells what plays.
    statusBar()->addWidget(CreateNowPlayingLabel(statusBar()), 1);
    // Stays hidden until ShowCatalogueReadOnly is given a reason.
    m_pReadOnlyLabel = new QLabel(tr("Read-only catalogue"), statusBar());
    m_pReadOnlyLabel->setObjectName("IDC_READ_ONLY");
    statusBar()->addPermanentWidget(m_pReadOnlyLabel);
    m_pReadOnlyLabel->hide();
}

// One string drives everything: a non-empty strWhy shows the label with the reason as its tool tip
// and accessible description, and an empty one puts back the plain title and hides the label. The
// view calls this only when its read-only text has changed.
void CMainFrame::ShowCatalogueReadOnly(const QString& strWhy)
{
    setWindowTitle(strWhy.isEmpty() ? QString("MIDI") : tr("MIDI (read-only)"));
    m_pReadOnlyLabel->setToolTip(strWhy);
    m_pReadOnlyLabel->setAccessibleDescription(strWhy);
    m_pReadOnlyLabel->setVisible(!strWhy.isEmpty());
}

void CMainFrame::CreateFilterBar()
{
    QToolBar* pBar = addToolBar(tr("Filter"));
    pBar->setObjectName("IDR_FILTERBAR");
    pBar->setMovable(false);
    pBar->setFloatable(false);
    pBar->toggleViewAction()->setEnabled(false); // no menu hides the only way to narrow the list
    QLineEdit* pFilter = m_pView->GetFilterEdit();
    pFilter->show(); // before it moves: the tool bar hides a widget that was hidden
    // The tool bar becomes the box's parent here, while the view keeps its pointer, its event
    // filter and the textChanged connection, so typing still narrows the list.
    pBar->addWidget(pFilter);
    // Ctrl+F goes to the filter box from anywhere in the window.
    auto* pFind = new QAction(this);
    pFind->setObjectName("ID_EDIT_FIND");
    pFind->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    pFind->setShortcutContext(Qt::WindowShortcut);
    connect(pFind, &QAction::triggered, this, [pFilter] {
        pFilter->setFocus(Qt::ShortcutFocusReason);
        pFilter->selectAll();
    });
    // Having the window as parent is not enough for a shortcut: Qt fires it only once the action
    // is added to a widget.
    addAction(pFind);
}

namespace {
// Changing one of these keys makes settings already saved under it unreadable, and the window
// falls back to its defaults.
const char* const kGeometryKey = "MainWindow/Geometry";
const char* const kColumnWidthsKey = "MainWindow/ColumnWidths";
const char* const kSortColumnKey = "MainWindow/SortColumn";
} // namespace

// Has to run before the view's first fill, which uses the widths, the sort column and the
// frame-size flag set here. The result speaks of the geometry only: widths and sorting may have
// been applied even when it is false.
bool CMainFrame::RestoreWindowSettings()
{
    const QSettings settings(CMIDIApp::kRegistryKey, CMIDIApp::kAppName);
    QList<int> widths;
    for (const QVariant& width : settings.value(kColumnWidthsKey).toList()) {
        // An entry that is no positive number is dropped, which makes the count wrong on purpose:
        // if six columns were saved as 120, 0, 80, 60, 60, 90, five widths remain, and
        // SetColumnWidths, finding 5 instead of 6, gives equal shares.
        if (width.toInt() > 0)
            widths.append(width.toInt());
    }
    m_pView->SetSavedColumnWidths(widths);
    bool bSorted = false;
    // Two checks for two cases: a missing key yields -1 with bSorted true and fails the range
    // check, while text that is no number yields 0 with bSorted false and would otherwise sort by
    // the first column.
    if (const int nSort = settings.value(kSortColumnKey, -1).toInt(&bSorted);
        bSorted && nSort >= 0 && nSort < CTuneListModel::colCount)
        m_pView->GetListModel()->Sort(nSort); // the fill to come is sorted
    // A missing key gives an empty array, which restoreGeometry refuses; the first fill then
    // shrinks the frame to the form.
    if (!restoreGeometry(settings.value(kGeometryKey).toByteArray()))
        return false;
    m_pView->KeepFrameSize();
    return true;
}

void CMainFrame::SaveWindowSettings() const
{
    QSettings settings(CMIDIApp::kRegistryKey, CMIDIApp::kAppName);
    settings.setValue(kGeometryKey, saveGeometry());
    QVariantList widths;
    for (const int nWidth : m_pView->GetColumnWidths())
        widths.append(nWidth);
    // Without columns there are no widths to save, and the ones stored earlier are kept.
    if (!widths.isEmpty())
        settings.setValue(kColumnWidthsKey, widths);
    settings.setValue(kSortColumnKey, m_pView->GetListModel()->SortColumn());
}

CMainFrame::~CMainFrame() = default;

// The action belongs to the frame, so FindCommand can reach it, but it appears nowhere until the
// caller adds it to a menu or to the window.
QAction* CMainFrame::AddCommand(int nID, const char* szIdName, const QString& strText)
{
    auto* pAction = new QAction(strText, this);
    pAction->setObjectName(szIdName);
    pAction->setData(nID);
    return pAction;
}

// Returns the first match, or null. Actions without data, such as the one for Ctrl+F, read as 0,
// so 0 cannot serve as a command identifier.
QAction* CMainFrame::FindCommand(int nID) const
{
    for (QAction* pAction : findChildren<QAction*>()) {
        if (pAction->data().toInt() == nID)
            return pAction;
    }
    return nullptr;
}

void CMainFrame::CreateMenu()
{
    CMIDIView* pView = m_pView;
    // Connects a view command; errors it does not catch end it with a box.
    auto viewCommand = [this, pView](int nID, const char* szIdName, const QString& strText, void (CMIDIView::*pfn)()) {
        QAction* pAction = AddCommand(nID, szIdName, strText);
        // pView and pfn are captured by value because the connection outlives this call.
        connect(pAction, &QAction::triggered, this, [pView, pfn] { AfxRunCommand([&] { (pView->*pfn)(); }); });
        return pAction;
    };

    QMenu* pFile = menuBar()->addMenu(tr("&File"));
    // QMenu by default hides a separator that leads a menu, as the one below does.
    pFile->setSeparatorsCollapsible(false);
    // The style draws a separator that leads a menu over the menu's frame,
    // where it cannot be seen: give it room and a line of its own.
    pFile->setStyleSheet("QMenu::separator { height: 1px; margin: 5px 4px; background: palette(mid); }");
    pFile->addSeparator();
    QAction* pExit = AddCommand(ID_APP_EXIT, "ID_APP_EXIT", tr("E&xit"));
    // Exit takes the same way as the window's close button, so closeEvent saves the settings.
    connect(pExit, &QAction::triggered, this, &QWidget::close);
    pFile->addAction(pExit);

    QMenu* pViewMenu = menuBar()->addMenu(tr("&View"));
    pViewMenu->addAction(viewCommand(ID_VIEW_RESIZECOLUMNS, "ID_VIEW_RESIZECOLUMNS", tr("&Resize Columns"),
                                     &CMIDIView::OnViewResizeColumns));

    QMenu* pRecord = menuBar()->addMenu(tr("&Record"));
    pRecord->addAction(viewCommand(ID_RECORD_ADD, "ID_RECORD_ADD", tr("&Add"), &CMIDIView::OnRecordAdd));
    pRecord->addAction(viewCommand(ID_RECORD_EDIT, "ID_RECORD_EDIT", tr("&Edit"), &CMIDIView::OnRecordEdit));
    pRecord->addAction(viewCommand(ID_RECORD_DELETE, "ID_RECORD_DELETE", tr("&Delete"), &CMIDIView::OnRecordDelete));
    pRecord->addAction(viewCommand(ID_RECORD_IMPORTFOLDERS, "ID_RECORD_IMPORTFOLDERS", tr("&Import Folders..."),
                                   &CMIDIView::OnRecordImportFolders));
    QAction* pPlay = viewCommand(ID_RECORD_PLAY, "ID_RECORD_PLAY", tr("&Play"), &CMIDIView::OnRecordPlay);
    pPlay->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    pRecord->addAction(pPlay);
    QAction* pStop = viewCommand(ID_RECORD_STOP, "ID_RECORD_STOP", tr("&Stop"), &CMIDIView::OnRecordStop);
    pStop->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Period));
    EnableWhilePlaying(pStop);
    pRecord->addAction(pStop);

    QMenu* pSearch = menuBar()->addMenu(tr("&Search"));
    pSearch->addAction(viewCommand(ID_SEARCH_MELODYDATABASE, "ID_SEARCH_MELODYDATABASE", tr("&MelodyDatabase"),
                                   &CMIDIView::OnSearchMelodyDatabase));
    pSearch->addAction(viewCommand(ID_SEARCH_MELODYDIRECTORY, "ID_SEARCH_MELODYDIRECTORY", tr("Melody&Directory"),
                                   &CMIDIView::OnSearchMelodyDirectory));

    // Menus stand in the order they are added: this call puts Options between Search and Help.
    CreateOptionsMenu();

    QMenu* pHelp = menuBar()->addMenu(tr("&Help"));
    QAction* pAbout = AddCommand(ID_APP_ABOUT, "ID_APP_ABOUT", tr("&About MIDI..."));
    connect(pAbout, &QAction::triggered, this, [this] { m_App.OnAppAbout(); });
    pHelp->addAction(pAbout);
}

void CMainFrame::CreateOptionsMenu()
{
    // Use Search Cache: a setting of the application, saved as it is toggled.
    QMenu* pOptions = menuBar()->addMenu(tr("&Options"));
    QAction* pUseCache = AddCommand(ID_OPTIONS_USECACHE, "ID_OPTIONS_USECACHE", tr("Use Search &Cache"));
    pUseCache->setCheckable(true);
    // Set before toggled is connected, so that showing the stored state does not write it back.
    pUseCache->setChecked(m_App.IsSearchCacheUsed());
    connect(pUseCache, &QAction::toggled, this, [this](bool bChecked) { m_App.SetSearchCacheUsed(bChecked); });
    pOptions->addAction(pUseCache);
    // Choose SoundFont: the SoundFont that tunes are played with.
    QAction* pSoundFont = AddCommand(ID_OPTIONS_SOUNDFONT, "ID_OPTIONS_SOUNDFONT", tr("Choose &SoundFont..."));
    connect(pSoundFont, &QAction::triggered, this, [this] { AfxRunCommand([&] { OnOptionsSoundFont(this); }); });
    pOptions->addAction(pSoundFont);
}

void CMainFrame::CreateAccelerators()
{
    struct Accelerator {
        int nID;
        const char* szIdName;
        // The keys are alternatives for one command: Undo answers to Ctrl+Z and to Alt+Backspace.
        QList<QKeySequence> keys;
    };
    const Accelerator table[] = {
        {ID_FILE_NEW, "ID_FILE_NEW", {QKeySequence(Qt::CTRL | Qt::Key_N)}},
        {ID_FILE_OPEN, "ID_FILE_OPEN", {QKeySequence(Qt::CTRL | Qt::Key_O)}},
        {ID_FILE_SAVE, "ID_FILE_SAVE", {QKeySequence(Qt::CTRL | Qt::Key_S)}},
        {ID_EDIT_UNDO, "ID_EDIT_UNDO", {QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::ALT | Qt::Key_Backspace)}},
        {ID_EDIT_CUT, "ID_EDIT_CUT", {QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)}},
        {ID_EDIT_COPY, "ID_EDIT_COPY", {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)}},
        {ID_EDIT_PASTE, "ID_EDIT_PASTE", {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)}},
        {ID_NEXT_PANE, "ID_NEXT_PANE", {QKeySequence(Qt::Key_F6)}},
        {ID_PREV_PANE, "ID_PREV_PANE", {QKeySequence(Qt::SHIFT | Qt::Key_F6)}},
    };
    for (const Accelerator& accel : table) {
        // No menu item: the action lives on the window only, so its keys work
        // anywhere in it. Commands without a handler take the key and do nothing.
        QAction* pAction = AddCommand(accel.nID, accel.szIdName, QString());
        // A focused QLineEdit claims the standard editing keys before window shortcuts see them,
        // so Ctrl+C still copies in the filter box.
        pAction->setShortcuts(accel.keys);
        pAction->setShortcutContext(Qt::WindowShortcut);
        addAction(pAction);
    }
    // These lookups rely on the loop above having created the three actions; an identifier taken
    // out of the table would give connect a null sender.
    connect(FindCommand(ID_FILE_NEW), &QAction::triggered, this, [this] { m_App.OnFileNew(); });
    connect(FindCommand(ID_FILE_OPEN), &QAction::triggered, this, [this] { m_App.OnFileOpen(); });
    connect(FindCommand(ID_FILE_SAVE), &QAction::triggered, this, [this] { m_App.OnFileSave(); });
}

void CMainFrame::closeEvent(QCloseEvent* pEvent)
{
    // The document is never modified: nothing to ask.
    SaveWindowSettings();
    pEvent->accept();
}
