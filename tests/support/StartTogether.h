// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs programs as child processes that start their work at one moment: each
// child prints a line on its standard output when it is ready, and waits for
// a line on its standard input; once every child is ready, each gets its line
// at once. Standard error is the caller's.

#include <chrono>
#include <string>
#include <vector>

namespace miditest {

struct ChildResult {
    int nExitCode = -1;   // the exit status, or 128 + the signal that ended it
    std::string strOut;   // what it printed after its ready line
};

struct TogetherResult {
    std::vector<ChildResult> children;
    // From the moment the children were let go until the last one ended.
    std::chrono::duration<double> elapsed{};
};

// Each command is a program's path and its arguments. Throws
// std::runtime_error when a child cannot be started or ends before it is ready.
TogetherResult RunTogether(const std::vector<std::vector<std::string>>& commands);

}  // namespace miditest
