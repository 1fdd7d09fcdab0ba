// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "BoxRecorder.h"

namespace miditest {

// Takes over the message-box handler and puts the previous one back on destruction. Because each
// recorder restores what it found, nested recorders must be destroyed in reverse order of
// creation.
BoxRecorder::BoxRecorder()
{
    m_previous = SetMessageBoxHandler([this](QWidget* pParent, const std::string& text, const std::string& caption,
                                             unsigned style) {
        boxes.push_back({text, caption, style, pParent});
        if (!answers.empty()) {
            // A queued answer is returned as it is, even if the box's style has no such button.
            const int nAnswer = answers.front();
            answers.pop_front();
            return nAnswer;
        }
        return (style & MB_TYPEMASK) == MB_YESNO || (style & MB_TYPEMASK) == MB_YESNOCANCEL ? IDYES : IDOK;
    });
}

BoxRecorder::~BoxRecorder()
{
    SetMessageBoxHandler(m_previous);
}

} // namespace miditest
