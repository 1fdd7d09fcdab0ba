#include "MainFrm.h"

#include <QAction>
#include <QCloseEvent>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QLabel>
#include <QStatusBar>

#include "AppCommand.h"
#include "MIDIApp.h"
#include "MIDIView.h"
#include "NowPlaying.h"
#include "OptionsSoundFont.h"
#include "resource.h"

CMainFrame::CMainFrame(CMIDIApp& app) : m_App(app), m_pView(new CMIDIView(this))
{
    setObjectName("IDR_MAINFRAME");
    // Only the application title: the document's name never shows.
    setWindowTitle("MIDI");
    setWindowIcon(QIcon(":/icons/midi.svg"));
    setCentralWidget(m_pView);
    CreateMenu();
    CreateAccelerators();
    // The status bar tells what plays.
    statusBar()->addWidget(CreateNowPlayingLabel(statusBar()), 1);
}

CMainFrame::~CMainFrame() = default;

QAction* CMainFrame::AddCommand(int nID, const char* szIdName, const QString& strText)
{
    auto* pAction = new QAction(strText, this);
    pAction->setObjectName(szIdName);
    pAction->setData(nID);
    return pAction;
}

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
    auto viewCommand = [this, pView](int nID, const char* szIdName, const char* szText, void (CMIDIView::*pfn)()) {
        QAction* pAction = AddCommand(nID, szIdName, szText);
        connect(pAction, &QAction::triggered, this, [pView, pfn] { AfxRunCommand([&] { (pView->*pfn)(); }); });
        return pAction;
    };

    QMenu* pFile = menuBar()->addMenu("&File");
    pFile->setSeparatorsCollapsible(false);
    // The style draws a separator that leads a menu over the menu's frame,
    // where it cannot be seen: give it room and a line of its own.
    pFile->setStyleSheet("QMenu::separator { height: 1px; margin: 5px 4px; background: palette(mid); }");
    pFile->addSeparator();
    QAction* pExit = AddCommand(ID_APP_EXIT, "ID_APP_EXIT", "E&xit");
    connect(pExit, &QAction::triggered, this, &QWidget::close);
    pFile->addAction(pExit);

    QMenu* pViewMenu = menuBar()->addMenu("&View");
    pViewMenu->addAction(viewCommand(ID_VIEW_RESIZECOLUMNS, "ID_VIEW_RESIZECOLUMNS", "&Resize Columns",
                                     &CMIDIView::OnViewResizeColumns));

    QMenu* pRecord = menuBar()->addMenu("&Record");
    pRecord->addAction(viewCommand(ID_RECORD_ADD, "ID_RECORD_ADD", "&Add", &CMIDIView::OnRecordAdd));
    pRecord->addAction(viewCommand(ID_RECORD_EDIT, "ID_RECORD_EDIT", "&Edit", &CMIDIView::OnRecordEdit));
    pRecord->addAction(viewCommand(ID_RECORD_DELETE, "ID_RECORD_DELETE", "&Delete", &CMIDIView::OnRecordDelete));
    pRecord->addAction(viewCommand(ID_RECORD_IMPORTFOLDERS, "ID_RECORD_IMPORTFOLDERS", "&Import Folders...",
                                   &CMIDIView::OnRecordImportFolders));
    QAction* pPlay = viewCommand(ID_RECORD_PLAY, "ID_RECORD_PLAY", "&Play", &CMIDIView::OnRecordPlay);
    pPlay->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    pRecord->addAction(pPlay);
    QAction* pStop = viewCommand(ID_RECORD_STOP, "ID_RECORD_STOP", "&Stop", &CMIDIView::OnRecordStop);
    pStop->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Period));
    EnableWhilePlaying(pStop);
    pRecord->addAction(pStop);

    QMenu* pSearch = menuBar()->addMenu("&Search");
    pSearch->addAction(viewCommand(ID_SEARCH_MELODYDATABASE, "ID_SEARCH_MELODYDATABASE", "&MelodyDatabase",
                                   &CMIDIView::OnSearchMelodyDatabase));
    pSearch->addAction(viewCommand(ID_SEARCH_MELODYDIRECTORY, "ID_SEARCH_MELODYDIRECTORY", "Melody&Directory",
                                   &CMIDIView::OnSearchMelodyDirectory));

    CreateOptionsMenu();

    QMenu* pHelp = menuBar()->addMenu("&Help");
    QAction* pAbout = AddCommand(ID_APP_ABOUT, "ID_APP_ABOUT", "&About MIDI...");
    connect(pAbout, &QAction::triggered, this, [this] { m_App.OnAppAbout(); });
    pHelp->addAction(pAbout);
}

void CMainFrame::CreateOptionsMenu()
{
    // Use Search Cache: a setting of the application, saved as it is toggled.
    QMenu* pOptions = menuBar()->addMenu("&Options");
    QAction* pUseCache = AddCommand(ID_OPTIONS_USECACHE, "ID_OPTIONS_USECACHE", "Use Search &Cache");
    pUseCache->setCheckable(true);
    pUseCache->setChecked(m_App.IsSearchCacheUsed());
    connect(pUseCache, &QAction::toggled, this, [this](bool bChecked) { m_App.SetSearchCacheUsed(bChecked); });
    pOptions->addAction(pUseCache);
    // Choose SoundFont: the SoundFont that tunes are played with.
    QAction* pSoundFont = AddCommand(ID_OPTIONS_SOUNDFONT, "ID_OPTIONS_SOUNDFONT", "Choose &SoundFont...");
    connect(pSoundFont, &QAction::triggered, this, [this] { AfxRunCommand([&] { OnOptionsSoundFont(this); }); });
    pOptions->addAction(pSoundFont);
}

void CMainFrame::CreateAccelerators()
{
    struct Accelerator {
        int nID;
        const char* szIdName;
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
        pAction->setShortcuts(accel.keys);
        pAction->setShortcutContext(Qt::WindowShortcut);
        addAction(pAction);
    }
    connect(FindCommand(ID_FILE_NEW), &QAction::triggered, this, [this] { m_App.OnFileNew(); });
    connect(FindCommand(ID_FILE_OPEN), &QAction::triggered, this, [this] { m_App.OnFileOpen(); });
    connect(FindCommand(ID_FILE_SAVE), &QAction::triggered, this, [this] { m_App.OnFileSave(); });
}

void CMainFrame::closeEvent(QCloseEvent* pEvent)
{
    // The document is never modified: nothing to ask.
    pEvent->accept();
}
