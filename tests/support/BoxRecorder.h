// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A message-box recorder for tests: installed for its lifetime in place of the
// box handler, it records every box and answers it from a queue. No Qt needed.

#include <deque>
#include <string>
#include <vector>

#include "MessageBox.h"

namespace miditest {

// Records every message box and answers it: with the next queued answer, or
// else with the box's first button (Yes for the Yes/No kinds, else OK).
class BoxRecorder {
public:
    struct Box {
        std::string text;
        std::string caption;
        unsigned style;
        QWidget* parent; // the window the box was shown over (may be gone)
    };
    BoxRecorder();
    ~BoxRecorder();
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    // Queues the answer to the next box that has none yet.
    void Answer(int nAnswer) { answers.push_back(nAnswer); }

    std::vector<Box> boxes;
    std::deque<int> answers;

private:
    MessageBoxHandler m_previous;
};

} // namespace miditest
