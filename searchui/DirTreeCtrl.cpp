// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "DirTreeCtrl.h"

#include "MessageBox.h"
#include "MidiFileWalk.h"
#include "SearchFlags.h"
#include "StatusControl.h"
#include "resource.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyledItemDelegate>

#include <utility>

// A tree of volumes and folders with check boxes gathers the ticked folders and walks them for
// files. Subfolders are read one level at a time, when an item becomes current, so the tree holds
// just what was opened. A tick means the whole subtree; bold on an unticked item means that
// something below it is ticked, and ToggleCheck keeps both consistent up and down the tree.
// SearchCheckedFolders turns the ticks into a linked list without nested folders, asks for
// confirmation and then walks the list. The folder count and the progress tracker are globals
// shared by all trees, and the icons must be loaded before the first item is inserted.
unsigned g_nFolderCount = 0;
CProgressTracker g_progress;

namespace {

constexpr const char* kNothingSelected = QT_TRANSLATE_NOOP("CDirTreeCtrl", "Nothing is selected");
constexpr const char* kWholeVolumeWarning = QT_TRANSLATE_NOOP(
    "CDirTreeCtrl", "Searching the entire drive could take a long time.\n"
    "The Status Bar Cancel Button will be inactive until search is completed.\n"
    "Recommended: Break up the search by selecting groups of directories.\n"
    "Do you wish to continue this operation?");

// A function-local static, created on first use and shared by all trees. While it holds no
// function, InsertDrives takes the volumes from ListVolumes.
CDirTreeCtrl::VolumeSource& VolumeSourceSlot()
{
    static CDirTreeCtrl::VolumeSource source;
    return source;
}

// The item delegate, with the style option of an item made reachable so that
// the tree can find the check box area of an item.
class CheckBoxDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void InitOption(QStyleOptionViewItem* pOption, const QModelIndex& index) const
    {
        initStyleOption(pOption, index);
    }
};

enum class SubFolder { None, Folder, Link };

// What a directory entry is to the tree: a folder of its own (not "." or
// ".."), a symbolic link to a folder (shown and loaded like one), or neither.
// A dangling link is neither.
SubFolder SubFolderKind(DIR* pDir, const dirent* pEntry)
{
    const std::string_view name = pEntry->d_name;
    if (name == "." || name == "..")
        return SubFolder::None;
    unsigned char type = pEntry->d_type;
    struct stat st {};
    // Some file systems leave the type unknown, so it is looked up here without following a link.
    // Anything that is neither a folder nor a link is filed as a regular file, which is enough to
    // end up as None below.
    if (type == DT_UNKNOWN) {
        if (fstatat(dirfd(pDir), pEntry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return SubFolder::None;
        type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
    }
    if (type == DT_DIR)
        return SubFolder::Folder;
    // Flags of 0 make fstatat follow the link, so st describes its target; for a dangling link the
    // call fails and the entry is left out.
    if (type == DT_LNK && fstatat(dirfd(pDir), pEntry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode))
        return SubFolder::Link;
    return SubFolder::None;
}

struct DirCloser {
    void operator()(DIR* pDir) const { closedir(pDir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// Folder paths end in exactly one added slash: "/music" becomes "/music/", while "/" stays as it
// is. GetItemPath and the prefix test in IsCoveredFolder depend on it.
void EnsureTrailingSlash(std::string& strPath)
{
    if (strPath.empty() || strPath.back() != '/')
        strPath += '/';
}

} // namespace

CDirTreeCtrl::CDirTreeCtrl(QWidget* pParent) : QTreeWidget(pParent)
{
    g_nFolderCount = 0;
    setObjectName(QStringLiteral("IDC_DIR_TREE"));
    setProperty("controlId", IDC_DIR_TREE);
    setColumnCount(1);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformRowHeights(true);
    setIconSize(QSize(16, 16));
    // Long folder names scroll sideways instead of being cut short.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // CheckBoxRect casts the item delegate back to this class without a check, so another delegate
    // set on the tree would have to derive from it.
    setItemDelegate(new CheckBoxDelegate(this)); // owned by the tree
}

CDirTreeCtrl::~CDirTreeCtrl()
{
    ClearFolderList();
}

void CDirTreeCtrl::SetVolumeSource(VolumeSource source)
{
    VolumeSourceSlot() = std::move(source);
}

// Must run before InsertDrives, since InsertItem copies its icons out of m_imageList and items
// already inserted do not pick up later changes.
void CDirTreeCtrl::InitImageLists()
{
    QStyle* pStyle = style();
    m_imageList[IMAGE_FOLDER] = pStyle->standardIcon(QStyle::SP_DirClosedIcon, nullptr, this);
    m_imageList[IMAGE_FOLDER_OPEN] = pStyle->standardIcon(QStyle::SP_DirOpenIcon, nullptr, this);
    m_imageList[IMAGE_OPTICAL] = pStyle->standardIcon(QStyle::SP_DriveCDIcon, nullptr, this);
    m_imageList[IMAGE_REMOVABLE] =
        QIcon::fromTheme(QStringLiteral("drive-removable-media"), pStyle->standardIcon(QStyle::SP_DriveFDIcon, nullptr, this));
    m_imageList[IMAGE_FLOPPY] = pStyle->standardIcon(QStyle::SP_DriveFDIcon, nullptr, this);
    m_imageList[IMAGE_HARD_DISK] = pStyle->standardIcon(QStyle::SP_DriveHDIcon, nullptr, this);
    m_imageList[IMAGE_FOLDER_LINK] = pStyle->standardIcon(QStyle::SP_DirLinkIcon, nullptr, this);
    m_imageList[IMAGE_FOLDER_LINK_OPEN] = pStyle->standardIcon(QStyle::SP_DirLinkOpenIcon, nullptr, this);
}

QTreeWidgetItem* CDirTreeCtrl::InsertItem(const QString& text, int nImage, QTreeWidgetItem* pParent, bool bChildren)
{
    auto* pItem = pParent ? new QTreeWidgetItem(pParent) : new QTreeWidgetItem(this); // owned by the tree
    pItem->setText(0, text);
    pItem->setData(0, ImageRole, nImage);
    if (nImage == IMAGE_FOLDER || nImage == IMAGE_FOLDER_LINK) {
        // A folder shows the open folder while it is selected.
        const QIcon& closed = m_imageList[nImage];
        // Relies on the image constants: the open variant of a folder or a folder link has to be
        // the one right after its closed variant.
        const QIcon& open = m_imageList[nImage + 1];
        QIcon icon;
        for (const QSize& size : closed.availableSizes())
            icon.addPixmap(closed.pixmap(size), QIcon::Normal);
        for (const QSize& size : open.availableSizes())
            icon.addPixmap(open.pixmap(size), QIcon::Selected);
        // An icon that reports no sizes adds no pixmaps; if neither did, the closed icon is used
        // for both states.
        if (icon.isNull())
            icon = closed;
        pItem->setIcon(0, icon);
    } else {
        pItem->setIcon(0, m_imageList[nImage]);
    }
    // Setting a state, even Unchecked, is what makes Qt draw a check box for the item.
    pItem->setCheckState(0, Qt::Unchecked);
    // A folder whose children are not loaded yet still needs an expander, so the caller says
    // whether there are any. With false the expander appears once children are really inserted.
    pItem->setChildIndicatorPolicy(bChildren ? QTreeWidgetItem::ShowIndicator
                                             : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    return pItem;
}

void CDirTreeCtrl::InsertDrives()
{
    const VolumeSource& source = VolumeSourceSlot();
    const std::vector<CVolume> volumes = source ? source() : ListVolumes();
    for (const CVolume& volume : volumes) {
        int nImage = IMAGE_HARD_DISK;
        switch (volume.nKind) {
        case VolumeKind::Optical: nImage = IMAGE_OPTICAL; break;
        case VolumeKind::Removable: nImage = IMAGE_REMOVABLE; break;
        case VolumeKind::Network:
        case VolumeKind::HardDisk: nImage = IMAGE_HARD_DISK; break;
        }
        // No expander is asked for, because the first level is loaded on the next line and brings
        // it along if there are subfolders.
        QTreeWidgetItem* pItem = InsertItem(QString::fromLocal8Bit(volume.strPath), nImage, nullptr, false);
        InsertSubFolders(GetItemPath(pItem), pItem);
    }
}

// Loads one level below pParent and looks just one level further, for the expanders. A link back
// to a parent folder therefore does not lead to endless loading. A folder that cannot be opened
// simply stays without children.
void CDirTreeCtrl::InsertSubFolders(std::string strPath, QTreeWidgetItem* pParent)
{
    EnsureTrailingSlash(strPath);
    DirHandle dir(opendir(strPath.c_str()));
    if (!dir)
        return;
    bool bInserted = false;
    while (const dirent* pEntry = readdir(dir.get())) {
        const SubFolder kind = SubFolderKind(dir.get(), pEntry);
        if (kind == SubFolder::None)
            continue;
        // HasSubFolder opens a directory stream of its own, so pEntry, which belongs to this
        // stream until its next readdir, is still valid afterwards.
        const bool bChildren = HasSubFolder(strPath + pEntry->d_name);
        InsertItem(QString::fromLocal8Bit(pEntry->d_name), kind == SubFolder::Link ? IMAGE_FOLDER_LINK : IMAGE_FOLDER,
                   pParent, bChildren);
        bInserted = true;
    }
    // Children loaded under a ticked item arrive ticked, under an unticked one
    // unticked. Done once after the listing: the result is the same as after
    // every child, without going over all children again for each one.
    if (bInserted)
        SetSubtreeChecked(pParent, IsChecked(pParent));
}

bool CDirTreeCtrl::HasSubFolder(std::string strPath)
{
    EnsureTrailingSlash(strPath);
    DirHandle dir(opendir(strPath.c_str()));
    if (!dir)
        return false;
    while (const dirent* pEntry = readdir(dir.get()))
        if (SubFolderKind(dir.get(), pEntry) != SubFolder::None)
            return true;
    return false;
}

void CDirTreeCtrl::LoadSelectedChildren()
{
    QTreeWidgetItem* pItem = currentItem();
    // Items that have children are taken as loaded and are not read again. One without any is read
    // each time this runs, so subfolders created in the meantime can still appear.
    if (!pItem || pItem->childCount() > 0)
        return;
    InsertSubFolders(GetItemPath(pItem), pItem);
}

// Climbs to the top-level item and joins the names from there down. The items "/", "home" and
// "songs" give "/home/songs/": the slash of the first is not doubled. Names go back through the
// same local 8-bit encoding they were read with. A null item gives an empty path.
std::string CDirTreeCtrl::GetItemPath(const QTreeWidgetItem* pItem)
{
    std::vector<const QTreeWidgetItem*> chain;
    for (const QTreeWidgetItem* p = pItem; p; p = p->parent())
        chain.push_back(p);
    std::string strPath;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        strPath += (*it)->text(0).toLocal8Bit().toStdString();
        EnsureTrailingSlash(strPath);
    }
    return strPath;
}

int CDirTreeCtrl::IsChecked(const QTreeWidgetItem* pItem)
{
    return pItem && pItem->checkState(0) == Qt::Checked ? 1 : 0;
}

bool CDirTreeCtrl::IsBold(const QTreeWidgetItem* pItem)
{
    // Reads the item's own font and not the tree's, so an item without one is not bold even where
    // the tree's font is.
    const QVariant font = pItem->data(0, Qt::FontRole);
    return font.isValid() && font.value<QFont>().bold();
}

namespace {
void SetBold(QTreeWidgetItem* pItem, bool bBold)
{
    if (CDirTreeCtrl::IsBold(pItem) == bBold)
        return;
    if (bBold) {
        QFont font = pItem->treeWidget() ? pItem->treeWidget()->font() : QFont();
        font.setBold(true);
        pItem->setFont(0, font);
    } else {
        // An empty value removes the item's own font, so that it follows the tree's font again.
        pItem->setData(0, Qt::FontRole, QVariant());
    }
}
} // namespace

void CDirTreeCtrl::CheckItem(QTreeWidgetItem* pItem)
{
    pItem->setCheckState(0, Qt::Checked);
    SetBold(pItem, true);
}

void CDirTreeCtrl::UncheckItem(QTreeWidgetItem* pItem)
{
    pItem->setCheckState(0, Qt::Unchecked);
    SetBold(pItem, false);
}

void CDirTreeCtrl::SetSubtreeChecked(QTreeWidgetItem* pItem, bool bChecked)
{
    if (bChecked)
        CheckItem(pItem);
    else
        UncheckItem(pItem);
    for (int i = 0; i < pItem->childCount(); ++i)
        SetSubtreeChecked(pItem->child(i), bChecked);
}

void CDirTreeCtrl::CheckChildren(QTreeWidgetItem* pItem)
{
    for (int i = 0; i < pItem->childCount(); ++i)
        SetSubtreeChecked(pItem->child(i), true);
}

void CDirTreeCtrl::UncheckChildren(QTreeWidgetItem* pItem)
{
    for (int i = 0; i < pItem->childCount(); ++i)
        SetSubtreeChecked(pItem->child(i), false);
}

bool CDirTreeCtrl::AllChildrenChecked(const QTreeWidgetItem* pItem)
{
    for (int i = 0; i < pItem->childCount(); ++i)
        if (!IsChecked(pItem->child(i)))
            return false;
    return true;
}

// Works from the direct parent upwards, since each level is judged by the states just set on the
// level below. Unticking one child therefore unticks every ancestor, and ticking the last unticked
// child ticks the parent too.
void CDirTreeCtrl::UpdateParentChecks(QTreeWidgetItem* pItem)
{
    for (QTreeWidgetItem* p = pItem->parent(); p; p = p->parent()) {
        if (AllChildrenChecked(p))
            CheckItem(p);
        else
            UncheckItem(p);
    }
}

// Looks at direct children alone; deeper ticks count because they have already made the items
// between bold.
bool CDirTreeCtrl::AnyChildBold(const QTreeWidgetItem* pItem)
{
    for (int i = 0; i < pItem->childCount(); ++i)
        if (IsBold(pItem->child(i)))
            return true;
    return false;
}

void CDirTreeCtrl::UpdateParentBold(QTreeWidgetItem* pItem)
{
    for (QTreeWidgetItem* p = pItem->parent(); p; p = p->parent())
        SetBold(p, AnyChildBold(p));
}

// The order matters. The subtree is set first, as the parents are derived from it.
// UpdateParentChecks then removes the bold of each parent it unticks, and UpdateParentBold puts it
// back where needed. With one of two children ticked, the parent ends up unticked but bold.
void CDirTreeCtrl::ToggleCheck(QTreeWidgetItem* pItem)
{
    SetSubtreeChecked(pItem, !IsChecked(pItem));
    UpdateParentChecks(pItem);
    UpdateParentBold(pItem);
}

// Fills the style option as for painting the item and asks the style where the check box goes, so
// the clickable area matches what is drawn. The rectangle is in viewport coordinates, like the
// point of a mouse event.
QRect CDirTreeCtrl::CheckBoxRect(const QTreeWidgetItem* pItem) const
{
    const QModelIndex index = indexFromItem(pItem, 0);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    static_cast<const CheckBoxDelegate*>(itemDelegate())->InitOption(&option, index);
    return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
}

void CDirTreeCtrl::OnLButtonDown(const QPoint& point)
{
    QTreeWidgetItem* pItem = itemAt(point);
    setFocus(Qt::MouseFocusReason);
    // Selecting raises the selection change, which loads the item's
    // subfolders at once if it had none.
    setCurrentItem(pItem);
    if (!pItem)
        return;
    if (!CheckBoxRect(pItem).contains(point)) {
        pItem->setExpanded(!pItem->isExpanded());
        return;
    }
    ToggleCheck(pItem);
}

void CDirTreeCtrl::mousePressEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() != Qt::LeftButton) {
        QTreeWidget::mousePressEvent(pEvent);
        return;
    }
    // Left presses bypass the base class, so its own selecting and expanding do not act on the
    // same click as OnLButtonDown.
    OnLButtonDown(pEvent->position().toPoint());
    pEvent->accept();
}

void CDirTreeCtrl::mouseReleaseEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() != Qt::LeftButton) {
        QTreeWidget::mouseReleaseEvent(pEvent);
        return;
    }
    // Kept from the base class, whose release handling can let the delegate toggle a check box on
    // its own, without updating parents and children.
    pEvent->accept();
}

void CDirTreeCtrl::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    // The second press of a double click follows the same rules as the first.
    if (pEvent->button() != Qt::LeftButton) {
        QTreeWidget::mouseDoubleClickEvent(pEvent);
        return;
    }
    CDirTreeCtrl::mousePressEvent(pEvent);
}

void CDirTreeCtrl::keyPressEvent(QKeyEvent* pEvent)
{
    // The space bar ticks the current item by the same rules as a click on
    // its check box, so that parents and children stay consistent.
    if (pEvent->key() == Qt::Key_Space && pEvent->modifiers() == Qt::NoModifier) {
        if (QTreeWidgetItem* pItem = currentItem())
            ToggleCheck(pItem);
        pEvent->accept();
        return;
    }
    QTreeWidget::keyPressEvent(pEvent);
}

void CDirTreeCtrl::SearchCheckedFolders(CDirTreeCtrl* pTree)
{
    // The folder list is read by a running walk; a second search started from
    // inside the walk's progress steps must not free it.
    if (m_bScanning)
        return;
    ClearFolderList();
    // Ticks are read from pTree when one is given, while the folder list, the files found, the
    // message boxes and the status strip belong to this tree.
    m_pSourceTree = pTree ? pTree : this;
    CollectCheckedFolders();
    // A true result means the search is called off; it is flagged as aborted, just like a
    // cancelled walk.
    if (ConfirmSearch()) {
        g_bSearchAborted = 1;
        return;
    }
    ScanFolders();
}

void CDirTreeCtrl::CollectCheckedFolders()
{
    for (int i = 0; i < m_pSourceTree->topLevelItemCount(); ++i)
        CollectCheckedItem(m_pSourceTree->topLevelItem(i));
}

// A parent is visited before its children, so a ticked folder is already listed when its ticked
// subfolders are reached and IsCoveredFolder drops them. New nodes go to the head, which leaves
// the list in reverse order of the tree.
void CDirTreeCtrl::CollectCheckedItem(QTreeWidgetItem* pItem)
{
    if (IsChecked(pItem)) {
        std::string strPath = GetItemPath(pItem);
        if (!IsCoveredFolder(strPath)) {
            auto pNode = std::make_unique<FolderNode>();
            pNode->pszPath = std::move(strPath);
            pNode->pNext = std::move(m_pFolderList);
            m_pFolderList = std::move(pNode);
            ++g_nFolderCount;
        }
    }
    for (int i = 0; i < pItem->childCount(); ++i)
        CollectCheckedItem(pItem->child(i));
}

bool CDirTreeCtrl::IsCoveredFolder(const std::string& strPath) const
{
    for (const FolderNode* p = m_pFolderList.get(); p; p = p->pNext.get())
        if (strPath.compare(0, p->pszPath.size(), p->pszPath) == 0)
            return true;
    return false;
}

void CDirTreeCtrl::ClearFolderList()
{
    // Node by node, so that a long list does not unwind recursively.
    while (m_pFolderList)
        m_pFolderList = std::move(m_pFolderList->pNext);
    g_nFolderCount = 0;
}

// Returns true when the search must not go ahead: nothing is ticked, or the user declines the
// warning for a volume ticked as a whole. The question comes once for each such volume, and one No
// is enough.
bool CDirTreeCtrl::ConfirmSearch()
{
    if (g_nFolderCount == 0) {
        MessageBox(this, tr(kNothingSelected).toStdString(), kAppTitle, MB_OK | MB_ICONEXCLAMATION);
        return true;
    }
    std::vector<std::string> volumePaths;
    for (int i = 0; i < m_pSourceTree->topLevelItemCount(); ++i)
        volumePaths.push_back(GetItemPath(m_pSourceTree->topLevelItem(i)));
    for (const FolderNode* p = m_pFolderList.get(); p; p = p->pNext.get()) {
        bool bWholeVolume = false;
        for (const std::string& strVolume : volumePaths)
            bWholeVolume = bWholeVolume || p->pszPath == strVolume;
        if (bWholeVolume && MessageBox(this, tr(kWholeVolumeWarning).toStdString(), kAppTitle, MB_YESNO | MB_ICONEXCLAMATION) == IDNO)
            return true;
    }
    return false;
}

void CDirTreeCtrl::ScanFolders()
{
    // Clears m_bScanning on every way out, an exception included; a flag left set would make
    // SearchCheckedFolders return at once from then on.
    struct ScanningFlag {
        bool& b;
        explicit ScanningFlag(bool& flag) : b(flag) { b = true; }
        ~ScanningFlag() { b = false; }
    } scanning(m_bScanning);

    // A copy, because the global count can change while progress steps handle events: constructing
    // another tree sets it to 0.
    const unsigned n = g_nFolderCount;
    CStatusControlPtr pStatusCtrl = new CStatusControl; // owned by the counted references
    pStatusCtrl->Create("STATUS", CStatusControl::WS_CHILD | CStatusControl::WS_VISIBLE, QRect(0, 0, 210, 22), this,
                        0);
    // One step before the walk and one after each folder: three folders make four steps. An
    // aborted run stops short of the end.
    pStatusCtrl->BeginProgress(static_cast<int>(n + 1), g_progress);
    // The flag is cleared before the first step: that step already handles
    // the user's events, and a Cancel of the dialog handled there must stop
    // the walk like one handled in any later step.
    g_bSearchAborted = 0;
    g_progress.Step();
    // One walk over all ticked folders: a folder reached from two ticked
    // folders (through a symbolic link) is walked once.
    CMidiFileWalk walk([this](const std::string& strFile) { m_midiFiles.push_back(strFile); },
                       [] {
                           if (g_progress.IsCancelled()) {
                               g_bSearchAborted = 1;
                               return true;
                           }
                           return false;
                       });
    walk.SetFolderErrorCallback(
        [this](const std::string& strFolder, int nError) { m_unreadableFolders.emplace_back(strFolder, nError); });
    // From the head: the folder collected last is walked first.
    const FolderNode* pNode = m_pFolderList.get();
    for (unsigned i = 1; i <= n && pNode; ++i, pNode = pNode->pNext.get()) {
        ScanFolder(pNode->pszPath, walk);
        if (g_bSearchAborted == 1)
            break;
        g_progress.Step();
    }
    // g_progress keeps its reference: the strip stays on the tree.
}

void CDirTreeCtrl::ScanFolder(const std::string& strPath, CMidiFileWalk& walk)
{
    m_strCurrentFolder = strPath;
    walk.Walk(strPath);
}

// Counts from the head, which is the order ScanFolders walks in: 0 is the folder collected last.
// An index past the end gives an empty string.
std::string CDirTreeCtrl::GetFolderAt(unsigned i) const
{
    const FolderNode* p = m_pFolderList.get();
    for (; p && i > 0; --i)
        p = p->pNext.get();
    return p ? p->pszPath : std::string();
}
