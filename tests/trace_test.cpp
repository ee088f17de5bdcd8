// SPDX-FileCopyrightText: 2026 the greet developers
// SPDX-License-Identifier: MIT
// Traces the system calls of one run (strace) and checks that greet does
// nothing beyond printing its line: it opens, creates and removes no file,
// opens no socket, never reads standard input, writes to no descriptor but
// standard output, and hands the line over in a single write.
#include "child.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

struct Build {
    const char* name;
    const char* program;
    // Linked against the shared C library, so the dynamic loader opens it.
    bool dynamic;
};

// From the build.
const std::vector<Build> builds = {
    {"default", GREET_PROGRAM, !GREET_STATIC_PIE},
    {"dynamic", GREET_DYNAMIC_PROGRAM, true},
};

void PrintTo(const Build& b, std::ostream* os) { *os << b.name; }

// The caller's locale: none at all, or one that is installed on every Debian
// system, so that a program that loaded locale data would open its files.
struct Locale {
    const char* name;
    std::vector<std::string> vars;
};

const std::vector<Locale> locales = {
    {"no_locale", {}},
    {"C_UTF_8", {"LANG=C.UTF-8", "LC_ALL=C.UTF-8"}},
};

void PrintTo(const Locale& l, std::ostream* os) { *os << l.name; }

const std::set<std::string> opens = {"open", "openat", "openat2", "creat", "open_by_handle_at"};
const std::set<std::string> file_changes = {
    "unlink", "unlinkat", "rename",  "renameat",  "renameat2", "mkdir",   "mkdirat",  "rmdir",
    "link",   "linkat",   "symlink", "symlinkat", "mknod",     "mknodat", "truncate", "ftruncate"};
const std::set<std::string> network = {"socket",   "socketpair", "connect",  "bind",    "listen",
                                       "accept",   "accept4",    "sendto",   "sendmsg", "sendmmsg",
                                       "recvfrom", "recvmsg",    "recvmmsg", "shutdown"};
const std::set<std::string> reads = {"read", "readv", "pread64", "preadv", "preadv2"};
const std::set<std::string> writes = {"write",    "writev", "pwrite64", "pwritev",  "pwritev2",
                                      "sendfile", "splice", "tee",      "vmsplice", "copy_file_range"};

// The one exception: the dynamic loader reading its cache and the C library.
bool loader_opening_libc(const std::string& call)
{
    static const std::regex libc(
        R"re(^openat\(AT_FDCWD, "(/etc/ld\.so\.cache|/[^"]*/libc\.so\.6)", O_RDONLY\|O_CLOEXEC\))re");
    return std::regex_search(call, libc);
}

class Trace : public testing::TestWithParam<std::tuple<Build, Locale>> {};

TEST_P(Trace, DoesNothingButWriteTheLineOnce)
{
    const auto& [b, locale] = GetParam();
    const std::string log =
        scratch_dir + "greet-trace-" + b.name + "-" + locale.name + "-" + std::to_string(getpid());
    Pipe in = make_pipe();
    Pipe out = make_pipe();
    Pipe err = make_pipe();
    const pid_t pid = spawn({.path = STRACE_PROGRAM,
                             .argv = {STRACE_PROGRAM, "-f", "-qq", "-s", "64", "-o", log, "--", b.program},
                             .env = environment_with_locale(locale.vars),
                             .in = in.read.get(),
                             .out = out.write.get(),
                             .err = err.write.get()});
    out.write.reset();
    err.write.reset();
    const Outcome r = finish(pid, std::move(out.read), std::move(err.read), std::chrono::seconds(30));
    ASSERT_TRUE(r.ended);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Hello\n");
    EXPECT_EQ(r.err, "");

    // A line: optionally the pid, then "name(arguments) = result".
    static const std::regex syscall(R"(^(?:\d+ +)?(\w+)\((\d*)(.*))");
    std::istringstream trace(read_file(log));
    ::unlink(log.c_str());
    std::string line;
    std::string violations;
    std::vector<std::string> line_writes;
    std::smatch m;
    while (std::getline(trace, line)) {
        if (!std::regex_search(line, m, syscall))
            continue;
        const std::string name = m[1];
        const std::string call = m[0].str().substr(m.position(1));
        const bool on_stdin = m[2] == "0";
        const bool on_stdout = m[2] == "1";
        if ((opens.contains(name) && !(b.dynamic && loader_opening_libc(call))) ||
            file_changes.contains(name) || network.contains(name) || (reads.contains(name) && on_stdin) ||
            (writes.contains(name) && !on_stdout))
            violations += line + "\n";
        if (writes.contains(name) && on_stdout)
            line_writes.push_back(line);
    }
    EXPECT_EQ(violations, "");
    ASSERT_EQ(line_writes.size(), 1U) << "the line left in several writes";
    EXPECT_TRUE(std::regex_search(line_writes[0], std::regex(R"(write\(1, "Hello\\n", 6\) += 6$)")))
        << line_writes[0];
}

INSTANTIATE_TEST_SUITE_P(Builds, Trace,
                         testing::Combine(testing::ValuesIn(builds), testing::ValuesIn(locales)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                 std::get<1>(info.param).name;
                         });

} // namespace
