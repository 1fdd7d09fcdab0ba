// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SearchUiTestSupport.h"

#include <dirent.h>

#include <QTest>

#include <fstream>
#include <memory>

namespace searchui_test {

// Builds folders and files on disk, presents chosen folders as the tree control's volumes, and
// finds and clicks the resulting items. A path returned by Dir is what VolumeScope takes and also
// the first name FindItem needs, because root items are matched by their text. The volume source
// is static, shared by all CDirTreeCtrl objects, so a scope has to exist before a tree reads its
// volumes.
std::string TempTree::Path(const std::string& rel) const
{
    // Joining an empty rel would add a trailing "/", so the root is returned by itself.
    return rel.empty() ? m_dir.path().string() : (m_dir.path() / rel).string();
}

std::string TempTree::Dir(const std::string& rel) const
{
    std::filesystem::create_directories(m_dir.path() / rel);
    return Path(rel);
}

std::string TempTree::File(const std::string& rel) const
{
    const std::filesystem::path path = m_dir.path() / rel;
    std::filesystem::create_directories(path.parent_path());
    // Writes one zero byte; the temporary stream closes at the end of the statement, so the file
    // is complete on return.
    std::ofstream(path.string()).put('\0');
    return path.string();
}

std::vector<std::string> ListingOrder(const std::string& folder)
{
    std::vector<std::string> names;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    // A folder that cannot be opened gives the same empty list as an empty one.
    if (!dir)
        return names;
    while (const dirent* e = readdir(dir.get())) {
        const std::string name = e->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    return names;
}

VolumeScope::VolumeScope(std::vector<std::string> paths)
{
    // Captures paths by value, since the source is called after the constructor has returned.
    CDirTreeCtrl::SetVolumeSource([paths] {
        std::vector<CVolume> volumes;
        for (const std::string& path : paths)
            volumes.push_back({path, "/dev/test", "ext4", VolumeKind::HardDisk});
        return volumes;
    });
}

VolumeScope::~VolumeScope()
{
    // Installs an empty source, not the previous one, so scopes must not be nested.
    CDirTreeCtrl::SetVolumeSource({});
}

// Searches only items already in the tree and expands nothing. An empty names list or a missing
// level gives null.
QTreeWidgetItem* FindItem(QTreeWidget& tree, const std::vector<std::string>& names)
{
    QTreeWidgetItem* pFound = nullptr;
    for (std::size_t level = 0; level < names.size(); ++level) {
        const QString name = QString::fromLocal8Bit(names[level]);
        const int count = level == 0 ? tree.topLevelItemCount() : pFound->childCount();
        QTreeWidgetItem* pNext = nullptr;
        for (int i = 0; i < count && !pNext; ++i) {
            QTreeWidgetItem* pItem = level == 0 ? tree.topLevelItem(i) : pFound->child(i);
            if (pItem->text(0) == name)
                pNext = pItem;
        }
        if (!pNext)
            return nullptr;
        pFound = pNext;
    }
    return pFound;
}

std::vector<std::string> ChildTexts(const QTreeWidgetItem* pItem)
{
    std::vector<std::string> texts;
    for (int i = 0; i < pItem->childCount(); ++i)
        texts.push_back(pItem->child(i)->text(0).toStdString());
    return texts;
}

void ClickCheckBox(CDirTreeCtrl& tree, QTreeWidgetItem* pItem)
{
    // The rectangle is in viewport coordinates, so the item has to be scrolled into view before it
    // is measured and clicked.
    tree.scrollToItem(pItem);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.CheckBoxRect(pItem).center());
}

void ClickLabel(CDirTreeCtrl& tree, QTreeWidgetItem* pItem)
{
    tree.scrollToItem(pItem);
    const QRect row = tree.visualItemRect(pItem);
    // Two pixels in from the row's right edge, away from the check box.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, QPoint(row.right() - 2, row.center().y()));
}

} // namespace searchui_test
