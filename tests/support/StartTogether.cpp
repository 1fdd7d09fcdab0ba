// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "StartTogether.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace miditest {

namespace {

struct Child {
    pid_t pid = -1;
    int fdIn = -1;   // the child's standard input, our end
    int fdOut = -1;  // the child's standard output, our end
    std::string strOut;
};

// Reads from fd until a line ends (bLine) or the end of the stream.
bool ReadFrom(int fd, std::string& out, bool bLine)
{
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, bLine ? 1 : sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        out.append(buf, static_cast<size_t>(n));
        if (bLine && buf[0] == '\n')
            return true;
    }
}

Child Start(const std::vector<std::string>& command)
{
    // Close-on-exec: no child holds the pipes of another (dup2 clears the flag
    // on the child's own standard input and output).
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    // The arguments are ready before fork: the child only calls exec.
    std::vector<char*> argv;
    for (const std::string& arg : command)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::close(in[0]);
        ::close(in[1]);
        ::close(out[0]);
        ::close(out[1]);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    return Child{pid, in[1], out[0], {}};
}

int Wait(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

TogetherResult RunTogether(const std::vector<std::vector<std::string>>& commands)
{
    std::vector<Child> children;
    for (const auto& command : commands)
        children.push_back(Start(command));
    bool bAllReady = true;
    for (Child& child : children) {
        std::string line;
        bAllReady = ReadFrom(child.fdOut, line, true) && bAllReady;
    }
    const auto start = std::chrono::steady_clock::now();
    for (Child& child : children) {
        if (bAllReady)
            (void)!::write(child.fdIn, "go\n", 3);
        ::close(child.fdIn);  // a child that waits for its line sees the end instead
    }
    TogetherResult result;
    for (Child& child : children) {
        ReadFrom(child.fdOut, child.strOut, false);
        ::close(child.fdOut);
    }
    for (Child& child : children)
        result.children.push_back(ChildResult{Wait(child.pid), std::move(child.strOut)});
    result.elapsed = std::chrono::steady_clock::now() - start;
    if (!bAllReady)
        throw std::runtime_error("a child process ended before it was ready");
    return result;
}

}  // namespace miditest
