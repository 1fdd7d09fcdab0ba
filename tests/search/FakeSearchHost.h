// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A search host without widgets for the run tests: option states a test can
// change at any moment, a strip that records its steps and can be cancelled
// after a number of them, a scripted Search Directory dialog, and every message
// box (the host's and the platform's) recorded and answered with OK.

#include <functional>
#include <string>
#include <vector>

#include "MelodySearchHost.h"
#include "MessageBox.h"

namespace searchtest {

struct RecordedBox {
    std::string text;
    std::string caption;
    unsigned style;
};

class FakeStrip : public IStatusStrip {
public:
    void SetProgressPos(int nPos) override
    {
        positions.push_back(nPos);
        if (onStep)
            onStep(static_cast<int>(positions.size()));
        if (nCancelAfter > 0 && static_cast<int>(positions.size()) >= nCancelAfter)
            bCancelled = true;
    }
    bool IsCancelled() const override { return bCancelled; }

    std::vector<int> positions;
    int nCancelAfter = 0; // cancelled once this many bar moves have been made
    bool bCancelled = false;
    std::function<void(int nMoves)> onStep;
};

class FakeSearchHost : public IMelodySearchHost {
public:
    FakeSearchHost()
    {
        m_previous = SetMessageBoxHandler([this](QWidget*, const std::string& text, const std::string& caption,
                                                 unsigned style) {
            boxes.push_back({text, caption, style});
            return IDOK;
        });
    }
    ~FakeSearchHost() override { SetMessageBoxHandler(m_previous); }

    void ShowMessage(const std::string& text, const std::string& caption) override
    {
        boxes.push_back({text, caption, MB_OK});
    }
    void FocusFirstBox() override { ++nFocusFirst; }
    bool IsEveryKeyChecked() override { return bEveryKey; }
    bool IsIgnoreHarmonyChecked() override { return bIgnoreHarmony; }
    CRefPtr<IStatusStrip> CreateStatusStrip() override
    {
        ++nStripsCreated;
        return CRefPtr<IStatusStrip>(pStrip.get());
    }
    int RunSearchDirectoryDialog(std::vector<std::string>* pFileList,
                                 std::vector<std::string>& foundFiles) override
    {
        ++nDirectoryDialogs;
        pDialogList = pFileList;
        return runDirectoryDialog ? runDirectoryDialog(foundFiles) : IDCANCEL;
    }
    int ShowMessageBox(const std::string& text, const std::string& caption, unsigned style) override
    {
        boxes.push_back({text, caption, style});
        return IDOK;
    }

    bool bEveryKey = false;
    bool bIgnoreHarmony = false;
    CRefPtr<FakeStrip> pStrip = new FakeStrip;
    int nStripsCreated = 0;
    int nFocusFirst = 0;
    int nDirectoryDialogs = 0;
    std::vector<std::string>* pDialogList = nullptr;
    // Plays the Search Directory dialog: fills the list it hands over, sets
    // g_bSearchAborted and returns the dialog's result.
    std::function<int(std::vector<std::string>& foundFiles)> runDirectoryDialog;
    std::vector<RecordedBox> boxes;

private:
    MessageBoxHandler m_previous;
};

} // namespace searchtest
