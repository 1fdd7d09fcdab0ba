// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main frame: a window titled "MIDI" (never a document name) whose only
// content is the catalogue view, with the menu and the accelerators.

#include <QMainWindow>

class QAction;
class QLabel;
class CMIDIApp;
class CMIDIView;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(CMIDIApp& app);
    ~CMainFrame() override;

    CMIDIView* GetActiveView() const { return m_pView; }

    // The action of a menu item or accelerator by command number (e.g.
    // ID_RECORD_ADD), or nullptr. Each action's objectName is its id name.
    QAction* FindCommand(int nID) const;

    // The size, place, column widths and sort of the last run from the
    // settings; false when there is no size to restore.
    bool RestoreWindowSettings();
    // Kept in the settings when the window closes.
    void SaveWindowSettings() const;
    // While the catalogue cannot be written (strWhy says why; "" when it
    // can), the title and the status bar say it is read-only.
    void ShowCatalogueReadOnly(const QString& strWhy);

protected:
    void closeEvent(QCloseEvent* pEvent) override;

private:
    void CreateMenu();
    // Options, between Search and Help.
    void CreateOptionsMenu();
    void CreateAccelerators();
    // The filter box over the list, in a tool bar of its own.
    void CreateFilterBar();
    QAction* AddCommand(int nID, const char* szIdName, const QString& strText);

    CMIDIApp& m_App;
    CMIDIView* m_pView; // owned by the window as its central widget
    QLabel* m_pReadOnlyLabel; // in the status bar, shown while the catalogue is read-only
};
