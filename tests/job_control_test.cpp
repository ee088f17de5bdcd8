// SPDX-FileCopyrightText: 2026 the greet developers
// SPDX-License-Identifier: MIT
// Job control stays as the terminal's user set it: a background job that
// writes to a terminal set to stop such writes (stty tostop) is stopped by
// SIGTTOU, as any program is, and greet must not ignore that signal.
#include "child.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

namespace {

TEST(JobControl, BackgroundWriteToTostopTerminalIsStopped)
{
    if (const std::string why = no_pseudo_terminals(); !why.empty())
        GTEST_SKIP() << why;
    const Terminal pty = open_terminal();
    const std::string& terminal = pty.path;
    std::vector<std::string> args = {GREET_COMMAND};
    std::vector<std::string> env = inherited_environment();
    const std::vector<char*> argv = c_strings(args);
    const std::vector<char*> envp = c_strings(env);

    // A session leader on the terminal, as a shell is, starts greet in a
    // process group of its own: a background job. Its exit status says how
    // greet fared: 0 when it was stopped by SIGTTOU.
    const pid_t leader = fork();
    if (leader == 0) {
        setsid();
        const int tty = ::open(terminal.c_str(), O_RDWR);
        termios mode{};
        if (tty < 0 || ioctl(tty, TIOCSCTTY, 0) != 0 || tcgetattr(tty, &mode) != 0)
            _exit(2);
        mode.c_lflag |= TOSTOP;
        tcsetattr(tty, TCSANOW, &mode);
        const pid_t job = fork();
        if (job == 0) {
            setpgid(0, 0);
            (void)signal(SIGTTOU, SIG_DFL);
            dup2(tty, STDOUT_FILENO);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        setpgid(job, job);
        int status = 0;
        waitpid(job, &status, WUNTRACED);
        const bool stopped = WIFSTOPPED(status) && WSTOPSIG(status) == SIGTTOU;
        kill(job, SIGKILL);
        waitpid(job, nullptr, 0);
        _exit(stopped ? 0 : 1);
    }
    const Outcome r = finish(leader, Fd(), Fd(), std::chrono::seconds(10));
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.status, 0) << "greet was not stopped by SIGTTOU";
}

} // namespace
