// SPDX-FileCopyrightText: 2026 the greet developers
// SPDX-License-Identifier: MIT
// The harness's own start of a child: whatever the test runner does with
// SIGPIPE, the child starts with SIGPIPE's default action, as a shell starts
// a command, unless the case asks for it to be ignored. reader_already_gone
// tests nothing without it.
#include "child.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <sstream>
#include <string>

namespace {

// Whether a child that spawn starts ignores SIGPIPE, as its /proc status
// shows once it runs another program: exec keeps an ignored signal ignored.
bool child_ignores_sigpipe(bool ignore_sigpipe)
{
    Pipe out = make_pipe();
    const pid_t pid = spawn({.path = "/bin/cat",
                             .argv = {"cat", "/proc/self/status"},
                             .env = inherited_environment(),
                             .out = out.write.get(),
                             .ignore_sigpipe = ignore_sigpipe});
    out.write.reset();
    const Outcome r = finish(pid, std::move(out.read), Fd(), std::chrono::seconds(10));
    std::istringstream status(r.out);
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigIgn:", 0) == 0)
            return ((std::stoull(line.substr(7), nullptr, 16) >> (SIGPIPE - 1)) & 1U) != 0;
    throw std::runtime_error("no SigIgn line in the child's status");
}

TEST(Spawn, SigpipeHasItsDefaultActionUnlessTheCaseIgnoresIt)
{
    // As a test runner or a shell with `trap '' PIPE` leaves this process.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    EXPECT_FALSE(child_ignores_sigpipe(false));
    EXPECT_TRUE(child_ignores_sigpipe(true));
    (void)std::signal(SIGPIPE, previous);
}

} // namespace
