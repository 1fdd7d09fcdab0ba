// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "MIDIApp.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

#include <algorithm>

#include "AboutDlg.h"
#include "AppCommand.h"
#include "CatalogueSetup.h"
#include "ViewSupport.h"
#include "DBException.h"
#include "Database.h"
#include "MIDIDoc.h"
#include "MIDIView.h"
#include "MainFrm.h"

namespace {
CMIDIApp* s_pApp = nullptr;
// The key of Options > Use Search Cache in the settings.
const char* const kUseSearchCacheKey = "Settings/UseSearchCache";
} // namespace

CMIDIApp::FileDialogHook CMIDIApp::s_fileDialog;

CMIDIApp* AfxGetApp()
{
    return s_pApp;
}

CMIDIApp::CMIDIApp()
{
    s_pApp = this;
}

CMIDIApp::~CMIDIApp()
{
    // The framework's exit: the settings are written back.
    SaveStdProfileSettings();
    m_pMainWnd.reset();
    if (s_pApp == this)
        s_pApp = nullptr;
}

CMIDIView* CMIDIApp::GetView() const
{
    return m_pMainWnd ? m_pMainWnd->GetActiveView() : nullptr;
}

bool CMIDIApp::InitInstance(const QStringList& arguments)
{
    LoadStdProfileSettings(kMaxRecentFiles);
    m_bUseSearchCache = QSettings(kRegistryKey, kAppName).value(kUseSearchCacheKey, true).toBool();

    // A catalogue that cannot be made or reached is said once, here; the
    // first fill of the list then stays quiet about it.
    const bool bCatalogueReady = PrepareCatalogue();
    CQuietCatalogueReports quiet(!bCatalogueReady);

    m_pDocument = std::make_unique<CMIDIDoc>();
    m_pMainWnd = std::make_unique<CMainFrame>(*this);

    // The size and place of the last run; else the frame's default size,
    // which the view's first initial update shrinks to fit the catalogue form.
    const QScreen* pScreen = QGuiApplication::primaryScreen();
    if (!m_pMainWnd->RestoreWindowSettings() && pScreen) {
        const QRect rcAvail = pScreen->availableGeometry();
        m_pMainWnd->resize(rcAvail.width() * 3 / 4, rcAvail.height() * 3 / 4);
    }

    // Standard command-line processing: no argument gives the empty document,
    // a file argument is opened as the document.
    QString strFileArg;
    for (const QString& strArg : arguments) {
        if (!strArg.startsWith('-')) {
            strFileArg = strArg;
            break;
        }
    }
    bool bOk = true;
    if (!strFileArg.isEmpty()) {
        const std::string strPath = strFileArg.toLocal8Bit().toStdString();
        bOk = m_pDocument->OnOpenDocument(strPath);
        if (bOk) {
            m_pDocument->SetPathName(strPath);
            AddToRecentFileList(strPath);
        }
    } else {
        bOk = m_pDocument->OnNewDocument();
    }
    if (!bOk) {
        m_pMainWnd.reset();
        return false;
    }
    AfxRunCommand([&] { GetView()->OnInitialUpdate(); });
    m_pMainWnd->show();
    return true;
}

bool CMIDIApp::PrepareCatalogue()
{
    try {
        EnsureCatalogue(kDefaultDataSource);
        CDatabase db;
        db.OpenEx(std::string("ODBC;DSN=") + kDefaultDataSource);
        return true;
    } catch (const CCatalogueSetupError& e) {
        AfxMessageBox(e.what(), MB_OK | MB_ICONSTOP);
    } catch (const CDBException& e) {
        AfxMessageBox(QCoreApplication::translate("CMIDIApp", "The catalogue (data source %1) cannot be opened: %2\n"
                                                              "Check the data source in your odbc.ini.")
                          .arg(QString::fromLatin1(kDefaultDataSource), QString::fromLocal8Bit(e.m_strError))
                          .toStdString(),
                      MB_OK | MB_ICONSTOP);
    }
    return false;
}

void CMIDIApp::OnAppAbout()
{
    CAboutDlg aboutDlg;
    aboutDlg.exec();
}

void CMIDIApp::OnFileNew()
{
    if (!m_pDocument->OnNewDocument())
        return;
    m_pDocument->SetPathName({});
    AfxRunCommand([&] { GetView()->OnInitialUpdate(); });
}

void CMIDIApp::OnFileOpen()
{
    const std::string strPath = RunFileDialog(FileDialogKind::open);
    if (strPath.empty())
        return;
    OpenDocumentFile(strPath);
}

bool CMIDIApp::OpenDocumentFile(const std::string& strPathName)
{
    // A failed open leaves the document and the view as they were.
    if (!m_pDocument->OnOpenDocument(strPathName))
        return false;
    m_pDocument->SetPathName(strPathName);
    AddToRecentFileList(strPathName);
    AfxRunCommand([&] { GetView()->OnInitialUpdate(); });
    return true;
}

void CMIDIApp::OnFileSave()
{
    // Always asks for the name, even after Open: the document holds nothing,
    // and saving it over the file it was opened from would empty that file.
    const std::string strPath = RunFileDialog(FileDialogKind::save);
    if (strPath.empty())
        return;
    if (m_pDocument->OnSaveDocument(strPath)) {
        m_pDocument->SetPathName(strPath);
        AddToRecentFileList(strPath);
    }
}

std::string CMIDIApp::RunFileDialog(FileDialogKind kind)
{
    QWidget* pParent = m_pMainWnd.get();
    if (s_fileDialog)
        return s_fileDialog(pParent, kind);
    QString strChosen;
    const QString strFilter = tr("All Files (*)");
    if (kind == FileDialogKind::open) {
        strChosen = QFileDialog::getOpenFileName(pParent, tr("Open"), QString(), strFilter);
    } else {
        strChosen = QFileDialog::getSaveFileName(pParent, tr("Save As"), "MIDI", strFilter);
    }
    return strChosen.toLocal8Bit().toStdString();
}

void CMIDIApp::AddToRecentFileList(const std::string& strPathName)
{
    m_RecentFiles.erase(std::remove(m_RecentFiles.begin(), m_RecentFiles.end(), strPathName), m_RecentFiles.end());
    m_RecentFiles.insert(m_RecentFiles.begin(), strPathName);
    if (static_cast<int>(m_RecentFiles.size()) > m_nMaxMRU)
        m_RecentFiles.resize(m_nMaxMRU);
    SaveStdProfileSettings();
}

void CMIDIApp::SetSearchCacheUsed(bool bUse)
{
    m_bUseSearchCache = bUse;
    QSettings(kRegistryKey, kAppName).setValue(kUseSearchCacheKey, bUse);
}

void CMIDIApp::LoadStdProfileSettings(int nMaxMRU)
{
    m_nMaxMRU = nMaxMRU;
    m_RecentFiles.clear();
    QSettings settings(kRegistryKey, kAppName);
    settings.beginGroup("Recent File List");
    for (int i = 1; i <= m_nMaxMRU; ++i) {
        const QString strFile = settings.value(QString("File%1").arg(i)).toString();
        if (!strFile.isEmpty())
            m_RecentFiles.push_back(strFile.toLocal8Bit().toStdString());
    }
}

void CMIDIApp::SaveStdProfileSettings() const
{
    QSettings settings(kRegistryKey, kAppName);
    settings.beginGroup("Recent File List");
    settings.remove("");
    for (std::size_t i = 0; i < m_RecentFiles.size(); ++i)
        settings.setValue(QString("File%1").arg(i + 1), QString::fromLocal8Bit(m_RecentFiles[i]));
}
