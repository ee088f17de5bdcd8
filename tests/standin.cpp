// SPDX-FileCopyrightText: 2026 the greet developers
// SPDX-License-Identifier: MIT
// A wrong greet: each build of this file (MISTAKE names which) makes one
// mistake that the case table must catch; tests/CMakeLists.txt says which
// case catches it and how it reports it.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string_view>

namespace {

bool put(int fd, std::string_view text)
{
    return ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

} // namespace

int main(int argc, char** argv)
{
    constexpr std::string_view mistake = MISTAKE;
    if (mistake != "sigpipe_kept")
        (void)std::signal(SIGPIPE, SIG_IGN);
    if (mistake != "sigxfsz_kept")
        (void)std::signal(SIGXFSZ, SIG_IGN);
    if (mistake == "sigterm_caught")
        (void)std::signal(SIGTERM, [](int) { ::_exit(0); });
    if (mistake == "answers_help" && argc > 1 && argv[1] == std::string_view("--help")) {
        (void)put(STDOUT_FILENO, "usage: greet\n");
        return 0;
    }
    if (mistake == "needs_its_environment" && ::environ[0] == nullptr)
        return 1;
    if (mistake == "more_after_the_line") {
        (void)put(STDOUT_FILENO, "Hello\nmore\n");
    } else if (mistake == "line_without_its_end") {
        (void)put(STDOUT_FILENO, "Hello");
    } else if (mistake == "line_in_two_writes") {
        (void)put(STDOUT_FILENO, "Hel");
        (void)put(STDOUT_FILENO, "lo\n");
    } else if (mistake == "retries_a_full_pipe") {
        while (!put(STDOUT_FILENO, "Hello\n") && errno == EAGAIN)
            ;
    } else {
        const bool written = put(STDOUT_FILENO, "Hello\n");
        if (mistake == "word_on_standard_error")
            (void)put(STDERR_FILENO, "oops\n");
        if (mistake == "status_1_after_a_failed_write" && !written)
            return 1;
    }
    if (mistake == "exit_status_1")
        return 1;
    return 0;
}
