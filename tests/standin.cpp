// SPDX-FileCopyrightText: 2026 the greet developers
// SPDX-License-Identifier: MIT
// A wrong greet: each build of this file (MISTAKE names which) makes one
// mistake that the case table must catch; tests/CMakeLists.txt says which
// case catches it and how it reports it.
#include <unistd.h>

#include <csignal>
#include <string_view>

namespace {

void put(int fd, std::string_view text)
{
    const ssize_t written = ::write(fd, text.data(), text.size());
    (void)written;
}

} // namespace

int main()
{
    constexpr std::string_view mistake = MISTAKE;
    if (mistake != "sigpipe_kept")
        (void)std::signal(SIGPIPE, SIG_IGN);
    (void)std::signal(SIGXFSZ, SIG_IGN);
    if (mistake == "more_after_the_line") {
        put(STDOUT_FILENO, "Hello\nmore\n");
    } else if (mistake == "line_without_its_end") {
        put(STDOUT_FILENO, "Hello");
    } else if (mistake == "line_in_two_writes") {
        put(STDOUT_FILENO, "Hel");
        put(STDOUT_FILENO, "lo\n");
    } else {
        put(STDOUT_FILENO, "Hello\n");
        if (mistake == "word_on_standard_error")
            put(STDERR_FILENO, "oops\n");
    }
    return mistake == "exit_status_1" ? 1 : 0;
}
