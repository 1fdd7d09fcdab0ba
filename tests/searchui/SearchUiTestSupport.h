// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers for the search window tests: a folder tree built in a temporary
// folder, a volume list pointing at it, and a recorder that answers message
// boxes.

#include "BoxRecorder.h"
#include "DirTreeCtrl.h"
#include "MessageBox.h"
#include "MidiWriter.h"

#include <QTreeWidgetItem>

#include <filesystem>
#include <string>
#include <vector>

namespace searchui_test {

// A temporary folder removed with everything in it at the end.
class TempTree {
public:
    TempTree() = default;
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    // The full path of rel ("" for the root), without a trailing "/".
    std::string Path(const std::string& rel = {}) const;
    // Makes the folder rel with its parents; returns its path.
    std::string Dir(const std::string& rel) const;
    // Makes an empty file rel (and its folder); returns its path.
    std::string File(const std::string& rel) const;

private:
    miditest::TempDir m_dir;
};

// The names in one folder in the file system's listing order, "." and ".."
// left out.
std::vector<std::string> ListingOrder(const std::string& folder);

// The shared recorder of message boxes: answers from the queue answers, or the
// first button when it is empty. Installed for its lifetime.
using miditest::BoxRecorder;

// Makes the tree show the given folders as its volumes (hard disks) for its
// lifetime.
class VolumeScope {
public:
    explicit VolumeScope(std::vector<std::string> paths);
    ~VolumeScope();
};

// The item reached from the root items by names, e.g. {"/tmp/x/vol", "Music"}.
QTreeWidgetItem* FindItem(QTreeWidget& tree, const std::vector<std::string>& names);

// Texts of an item's children in tree order.
std::vector<std::string> ChildTexts(const QTreeWidgetItem* pItem);

// Clicks an item's check box or its label through the tree's mouse handling.
void ClickCheckBox(CDirTreeCtrl& tree, QTreeWidgetItem* pItem);
void ClickLabel(CDirTreeCtrl& tree, QTreeWidgetItem* pItem);

} // namespace searchui_test
