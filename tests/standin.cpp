// SPDX-FileCopyrightText: 2026 the greet developers
// SPDX-License-Identifier: MIT
// A wrong greet: each build of this file (MISTAKE names which) makes one
// mistake that the case table must catch; tests/CMakeLists.txt says which
// case catches it and how it reports it.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <locale>
#include <string_view>

namespace {

bool put(int fd, std::string_view text)
{
    return ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

bool output_is_a_pipe()
{
    struct stat st {};
    return ::fstat(STDOUT_FILENO, &st) == 0 && S_ISFIFO(st.st_mode);
}

// What the stand-in sets up before it writes.
void set_up(std::string_view mistake)
{
    if (mistake != "sigpipe_kept" && (mistake != "sigpipe_kept_for_a_socket" || output_is_a_pipe()))
        (void)std::signal(SIGPIPE, SIG_IGN);
    if (mistake != "sigxfsz_kept")
        (void)std::signal(SIGXFSZ, SIG_IGN);
    if (mistake == "sigterm_caught" || mistake == "sigint_caught")
        (void)std::signal(mistake == "sigterm_caught" ? SIGTERM : SIGINT, [](int) { ::_exit(0); });
    if (mistake == "sighup_ignored")
        (void)std::signal(SIGHUP, SIG_IGN);
    if (mistake == "locale_from_the_environment")
        std::locale::global(std::locale(""));
    if (mistake == "working_folder_looked_up")
        (void)std::filesystem::current_path();
}

// Writes the line, or what the mistake makes of it; the exit status.
int write_line(std::string_view mistake)
{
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
    } else if (mistake == "status_1_after_a_short_write") {
        const ssize_t written = ::write(STDOUT_FILENO, "Hello\n", 6);
        if (written >= 0 && written < 6)
            return 1;
    } else {
        const bool written = put(STDOUT_FILENO, "Hello\n");
        if (mistake == "word_on_standard_error")
            (void)put(STDERR_FILENO, "oops\n");
        if (mistake == "status_1_after_a_failed_write" && !written)
            return 1;
    }
    return mistake == "exit_status_1" ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    constexpr std::string_view mistake = MISTAKE;
    set_up(mistake);
    if (mistake == "status_1_without_a_name" && (argc == 0 || *argv[0] == '\0'))
        return 1;
    if (mistake == "answers_help" && argc > 1 && argv[1] == std::string_view("--help")) {
        (void)put(STDOUT_FILENO, "usage: greet\n");
        return 0;
    }
    if (mistake == "needs_its_environment" && ::environ[0] == nullptr)
        return 1;
    return write_line(mistake);
}
