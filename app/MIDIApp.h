// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application object: start-up (settings, the recent-file list, the main
// frame with its document and view, the command line), the About command and
// the framework's New, Open and Save commands. Exactly one exists while the
// program runs; AfxGetApp() returns it. Construct it after the QApplication.

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;
class CMainFrame;
class CMIDIDoc;
class CMIDIView;

class CMIDIApp : public QObject {
    Q_OBJECT
public:
    CMIDIApp();
    ~CMIDIApp() override;

    // Loads the settings, creates the document, the main frame and its view and
    // processes the command line (arguments without the program name): a file
    // argument is opened as the document. Returns false when start-up fails
    // (a file argument that cannot be opened, reported in a box); the caller
    // then ends the process. Shows the main window on success.
    bool InitInstance(const QStringList& arguments);
    // Makes the catalogue on first start and checks that it opens; when not,
    // one box says what is wrong and how to put it right. Returns whether it opens.
    static bool PrepareCatalogue();

    // Help > About MIDI...
    void OnAppAbout();
    // Ctrl+N: the document is reset and the view runs its initial update again.
    void OnFileNew();
    // Ctrl+O: asks for a file, opens it as the (empty) document, enters it in
    // the recent-file list and runs the view's initial update again.
    void OnFileOpen();
    // Ctrl+S: asks for a file name and creates the file empty.
    void OnFileSave();

    // Opens a file as the document; false when it cannot be read (reported).
    bool OpenDocumentFile(const std::string& strPathName);

    // The recent-file list, most recent first, at most kMaxRecentFiles entries,
    // kept in the settings under "Recent File List".
    static constexpr int kMaxRecentFiles = 8;
    void AddToRecentFileList(const std::string& strPathName);
    const std::vector<std::string>& GetRecentFileList() const { return m_RecentFiles; }
    void LoadStdProfileSettings(int nMaxMRU);
    void SaveStdProfileSettings() const;

    // Options > Use Search Cache: whether the melody searches read through the
    // per-user cache of file codes. On unless turned off; kept in the settings
    // as "Settings/UseSearchCache".
    bool IsSearchCacheUsed() const { return m_bUseSearchCache; }
    void SetSearchCacheUsed(bool bUse);

    CMainFrame* GetMainWnd() const { return m_pMainWnd.get(); }
    CMIDIDoc* GetDocument() const { return m_pDocument.get(); }
    CMIDIView* GetView() const;

    // The file dialogs of Open and Save. Tests replace it; it returns the chosen
    // path, or an empty string when the user cancelled.
    enum class FileDialogKind { open, save };
    using FileDialogHook = std::function<std::string(QWidget* pParent, FileDialogKind kind)>;
    static FileDialogHook s_fileDialog;

    // Organisation and application names of the settings.
    static constexpr const char* kRegistryKey = "Local AppWizard-Generated Applications";
    static constexpr const char* kAppName = "MIDI";

private:
    std::string RunFileDialog(FileDialogKind kind);

    std::unique_ptr<CMIDIDoc> m_pDocument;
    std::unique_ptr<CMainFrame> m_pMainWnd;
    std::vector<std::string> m_RecentFiles;
    int m_nMaxMRU = kMaxRecentFiles;
    bool m_bUseSearchCache = true;
};

// The one application object, or nullptr when none exists.
CMIDIApp* AfxGetApp();
