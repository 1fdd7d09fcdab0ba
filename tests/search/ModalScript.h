// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Drives modal dialogs in window tests: each step waits until the active modal
// window has the given objectName and then acts on it, from inside that
// window's own event loop. Message boxes are recorded (and answered) through
// the platform handler; a test may act from inside a box, in the middle of a
// run, with onBox.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "MessageBox.h"

namespace searchtest {

class ModalScript {
public:
    struct Box {
        std::string text;
        std::string caption;
        unsigned style;
    };

    ModalScript()
    {
        Poll();
        m_previous = SetMessageBoxHandler([this](QWidget*, const std::string& text, const std::string& caption,
                                                 unsigned style) {
            boxes.push_back({text, caption, style});
            if (onBox)
                onBox(boxes.back());
            return IDOK;
        });
    }
    ~ModalScript() { SetMessageBoxHandler(m_previous); }
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    // Adds a step for the modal window named name.
    ModalScript& Then(const char* name, std::function<void(QWidget*)> act)
    {
        m_steps.push_back({QString::fromLatin1(name), std::move(act)});
        return *this;
    }

    bool Done() const { return m_steps.empty(); }
    // The names of the modal windows acted on, in order.
    std::vector<std::string> visited;
    std::vector<Box> boxes;
    std::function<void(const Box&)> onBox;

private:
    struct Step {
        QString name;
        std::function<void(QWidget*)> act;
    };

    // Polls while the script lives; a modal window that no step expects would
    // wait for a person, so it is recorded as unexpected and closed.
    void Poll()
    {
        QTimer::singleShot(5, &m_context, [this] {
            QWidget* pModal = QApplication::activeModalWidget();
            if (!pModal || !pModal->isVisible()) {
                Poll();
                return;
            }
            if (m_steps.empty() || pModal->objectName() != m_steps.front().name) {
                // The window of the last step may still be at work (a run
                // pumping events); any other one is unexpected at once.
                const bool bBusy = pModal == m_pLast.data();
                if ((m_steps.empty() && !bBusy) || ++m_nIdlePolls > 400) {
                    visited.push_back("unexpected " + pModal->objectName().toStdString());
                    m_nIdlePolls = 0;
                    QMetaObject::invokeMethod(pModal, "reject");
                }
                Poll();
                return;
            }
            m_nIdlePolls = 0;
            Step step = std::move(m_steps.front());
            m_steps.pop_front();
            visited.push_back(step.name.toStdString());
            m_pLast = pModal;
            // The next step is watched from inside whatever this step opens.
            Poll();
            step.act(pModal);
        });
    }

    QObject m_context;
    QPointer<QWidget> m_pLast;
    std::deque<Step> m_steps;
    int m_nIdlePolls = 0;
    MessageBoxHandler m_previous;
};

// The child of a dialog with the given objectName; a test failure when it has none.
template <class T>
T* Child(QWidget* pParent, const char* name)
{
    T* pChild = pParent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(pChild, nullptr) << name;
    return pChild;
}

} // namespace searchtest
