// SPDX-FileCopyrightText: 2026 the greet developers
// SPDX-License-Identifier: MIT
// Many runs of greet at once, all appending to one file: every run must leave
// exactly one whole line, which holds because the line leaves in one write.
#include "child.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(Load, ManyRunsAtOnceAppendWholeLinesToOneFile)
{
    constexpr int rounds = 6;
    constexpr int at_once = 100;
    const std::string file = scratch_dir + "greet-load-" + std::to_string(getpid());
    ::unlink(file.c_str());
    const std::vector<std::string> argv = {GREET_COMMAND};
    const std::vector<std::string> env = inherited_environment();
    Pipe err = make_pipe();

    for (int round = 0; round < rounds; ++round) {
        // Each run waits at a gate until all of its round have been started,
        // then one write lets them all exec greet together.
        Pipe gate = make_pipe();
        std::vector<pid_t> pids;
        for (int i = 0; i < at_once; ++i) {
            Fd out = open_or_throw(file, O_WRONLY | O_CREAT | O_APPEND);
            pids.push_back(spawn({.path = argv[0],
                                  .argv = argv,
                                  .env = env,
                                  .out = out.get(),
                                  .err = err.write.get(),
                                  .gate = gate.read.get()}));
        }
        const std::string open_gate(at_once, '!');
        ASSERT_EQ(::write(gate.write.get(), open_gate.data(), open_gate.size()), at_once);
        // Every run is reaped, ended at the round's bound if it must be,
        // before any is judged: none is left running.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        std::vector<Outcome> outcomes;
        for (const pid_t pid : pids) {
            const auto left =
                std::chrono::ceil<std::chrono::seconds>(deadline - std::chrono::steady_clock::now());
            outcomes.push_back(finish(pid, Fd(), Fd(), std::max(left, std::chrono::seconds(0))));
        }
        for (const Outcome& r : outcomes) {
            ASSERT_TRUE(r.ended) << "a run was still going after 30 s";
            ASSERT_EQ(r.signal, 0) << "a run was killed by " << strsignal(r.signal);
            ASSERT_EQ(r.status, 0);
        }
    }

    err.write.reset();
    char byte = 0;
    EXPECT_EQ(::read(err.read.get(), &byte, 1), 0) << "a run wrote to standard error";
    std::string expected;
    for (int i = 0; i < rounds * at_once; ++i)
        expected += "Hello\n";
    EXPECT_EQ(read_file(file), expected);
    ::unlink(file.c_str());
}

} // namespace
