// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The folder tree of the Search Directory dialog: the machine's volumes and
// their folders with check boxes, loaded as the user reaches them; ticks of
// parents and children kept consistent; and, on Search, the ticked folders
// collected, confirmed with the user and walked for ".mid" files with the
// progress strip in the tree's top-left corner.

#include "ProgressTracker.h"
#include "Volumes.h"

#include <QIcon>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QMouseEvent;
class QKeyEvent;
class CMidiFileWalk;

// One ticked folder of the list collected by a Search. New nodes go at the
// head, so the list runs from the folder collected last to the first one.
struct FolderNode {
    std::string pszPath; // the folder's path, ending in "/"
    std::unique_ptr<FolderNode> pNext;
};

// Number of nodes in the folder list of the tree that collected last.
extern unsigned g_nFolderCount;

// The progress record of the folder walk; its strip stays on the tree after a
// walk until the record is started again.
extern CProgressTracker g_progress;

class CDirTreeCtrl : public QTreeWidget {
    Q_OBJECT
public:
    // Image indexes of the items (the order of the image list).
    // A folder reached through a symbolic link shows the folder with a link
    // emblem.
    enum { IMAGE_FOLDER = 0, IMAGE_FOLDER_OPEN = 1, IMAGE_OPTICAL = 2, IMAGE_REMOVABLE = 3, IMAGE_FLOPPY = 4,
           IMAGE_HARD_DISK = 5, IMAGE_FOLDER_LINK = 6, IMAGE_FOLDER_LINK_OPEN = 7, IMAGE_COUNT = 8 };
    // Item data role holding the item's image index.
    static constexpr int ImageRole = Qt::UserRole + 1;

    using VolumeSource = std::function<std::vector<CVolume>()>;

    explicit CDirTreeCtrl(QWidget* pParent = nullptr);
    ~CDirTreeCtrl() override;

    // Replaces the list of volumes the tree shows (tests point it at folders
    // they build); an empty function restores the machine's volumes.
    static void SetVolumeSource(VolumeSource source);

    // Setting up: the images, then one root item per volume with its first
    // level of folders.
    void InitImageLists();
    void InsertDrives();

    // Loads the subfolders of the selected item if it has no child items yet.
    void LoadSelectedChildren();

    // Clears the folder list, collects the ticked folders of pTree, confirms
    // with the user and walks them; g_bSearchAborted is 1 when the search was
    // abandoned or cancelled. Afterwards m_midiFiles holds the found files.
    // Does nothing while a walk of this tree is running.
    void SearchCheckedFolders(CDirTreeCtrl* pTree);

    // Item operations.
    static std::string GetItemPath(const QTreeWidgetItem* pItem);
    static int IsChecked(const QTreeWidgetItem* pItem);
    static bool IsBold(const QTreeWidgetItem* pItem);
    static void CheckItem(QTreeWidgetItem* pItem);
    static void UncheckItem(QTreeWidgetItem* pItem);
    static void CheckChildren(QTreeWidgetItem* pItem);
    static void UncheckChildren(QTreeWidgetItem* pItem);
    // Ticks or unticks an item with all its loaded descendants.
    static void SetSubtreeChecked(QTreeWidgetItem* pItem, bool bChecked);
    static bool AllChildrenChecked(const QTreeWidgetItem* pItem);
    static void UpdateParentChecks(QTreeWidgetItem* pItem);
    static bool AnyChildBold(const QTreeWidgetItem* pItem);
    static void UpdateParentBold(QTreeWidgetItem* pItem);

    // The click on an item's check box: ticks or unticks it with its loaded
    // descendants, then brings its ancestors' ticks and bold up to date.
    void ToggleCheck(QTreeWidgetItem* pItem);

    // The area of an item's check box, in viewport coordinates.
    QRect CheckBoxRect(const QTreeWidgetItem* pItem) const;

    // The collection, confirmation and walk (called by SearchCheckedFolders).
    void CollectCheckedFolders();
    void CollectCheckedItem(QTreeWidgetItem* pItem);
    bool IsCoveredFolder(const std::string& strPath) const;
    void ClearFolderList();
    bool ConfirmSearch();
    void ScanFolders();
    // Walks one ticked folder as part of the search's walk.
    void ScanFolder(const std::string& strPath, CMidiFileWalk& walk);
    std::string GetFolderAt(unsigned i) const;

    // Subfolder loading.
    void InsertSubFolders(std::string strPath, QTreeWidgetItem* pParent);
    static bool HasSubFolder(std::string strPath);

    bool IsScanning() const { return m_bScanning; }

    QIcon m_imageList[IMAGE_COUNT];
    std::unique_ptr<FolderNode> m_pFolderList;
    CDirTreeCtrl* m_pSourceTree = nullptr;
    std::string m_strCurrentFolder;
    std::vector<std::string> m_midiFiles;
    // The folders the walks could not open or list, each with the errno why.
    std::vector<std::pair<std::string, int>> m_unreadableFolders;

protected:
    // The click rules replace the widget's own handling of the left button.
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;

    void OnLButtonDown(const QPoint& point);

private:
    QTreeWidgetItem* InsertItem(const QString& text, int nImage, QTreeWidgetItem* pParent, bool bChildren);

    bool m_bScanning = false;
};
