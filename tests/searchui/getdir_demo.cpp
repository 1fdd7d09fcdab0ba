// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Opens the Search Directory dialog by hand: tick folders, press Search, watch
// the strip (and cancel it), then the files the caller receives are printed,
// one per line, with the dialog's result and g_bSearchAborted on stderr.
// With folder arguments the tree shows those folders instead of the volumes.
#include "GetDirDlg.h"
#include "MessageBox.h"
#include "QtMessageBox.h"
#include "SearchFlags.h"

#include <QApplication>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    InstallQtMessageBoxHandler();
    std::vector<std::string> folders(argv + 1, argv + argc);
    if (!folders.empty()) {
        CDirTreeCtrl::SetVolumeSource([folders] {
            std::vector<CVolume> volumes;
            for (const std::string& folder : folders)
                volumes.push_back({folder, {}, {}, VolumeKind::HardDisk});
            return volumes;
        });
    }

    std::vector<std::string> files;
    int nResult = 0;
    {
        CGetDirDlg dlg(&files);
        nResult = dlg.DoModal();
        // The caller copies the list before the dialog (and its tree) goes.
        if (nResult == IDCANCEL && g_bSearchAborted == 0)
            files = *dlg.m_pFileList;
    }
    std::fprintf(stderr, "result %s, g_bSearchAborted %d, %zu files\n", nResult == IDOK ? "IDOK" : "IDCANCEL",
                 int(g_bSearchAborted), files.size());
    for (const std::string& file : files)
        std::printf("%s\n", file.c_str());
    return 0;
}
