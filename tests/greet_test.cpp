// SPDX-FileCopyrightText: 2026 the greet developers
// SPDX-License-Identifier: MIT
// Starts greet as a child process, the way a shell or a calling program would,
// and checks what comes back: the exact bytes on standard output, nothing on
// standard error, and exit status 0 rather than a signal.
#include "child.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// What the test is pointed at, from its command line (see main): the program
// under test; what starts it: Wine for greet.exe, an emulator for another
// architecture, stdbuf for a caller's buffering; and what to expect of it.
struct Target {
    std::string program;
    std::vector<std::string> launcher;
    bool windows = false;   // a Windows program: CR LF line ends
    bool dynamic = false;   // linked against the shared C library
    bool emulated = false;  // the launcher is an emulator such as qemu-user
    bool sanitized = false; // built with a sanitizer's runtime
};
Target target;

// Windows text streams end a line with CR LF.
std::string line() { return target.windows ? "Hello\r\n" : "Hello\n"; }
// Not a timing requirement: only what tells a hang from an end.
std::chrono::seconds bound() { return std::chrono::seconds(target.windows ? 60 : 10); }

enum class Args { Given, None, NearLimit };
enum class Env { Inherit, Empty, OddLocale, LoaderVariables };
enum class In { OpenPipe, Terminal, Closed };
enum class Out {
    Pipe,
    NewFile,
    AppendTwice,
    Closed,
    BrokenPipe,
    DevFull,
    ReadOnly,
    FullNonBlockingPipe,
    NonBlockingPipeWithRoomForPart,
    SocketPeerGone,
    HungUpTerminal,
    FullBlockingPipe,
};

struct Case {
    const char* name;
    std::vector<std::string> args;
    // None: an argument vector without even the program's name. NearLimit:
    // arguments and environment that fill nearly all the system allows.
    Args argv = Args::Given;
    Env env = Env::Inherit;
    // An open pipe that is never written to nor closed: a program that read
    // its input would wait on it until the bound.
    In in = In::OpenPipe;
    Out out = Out::Pipe;
    bool err_closed = false;
    bool ignore_sigpipe = false; // as a parent that ignores SIGPIPE leaves it
    bool cwd_deleted = false;
    std::vector<Spawn::Limit> limits;
    // The least address space a static greet needs is a little over 1 MiB;
    // a dynamic one maps the C library too.
    bool small_address_space = false;
    // A termination signal sent once greet is blocked writing to a full
    // pipe: greet must end by it, as any program does.
    int ended_by = 0;
    // Why the case means nothing to a Windows program, if it does not.
    const char* unix_only = nullptr;
    // Why a launcher, which is the process that the case starts, cannot
    // pass the case through to greet, if it cannot.
    const char* not_through_launcher = nullptr;
    // Why an emulator such as qemu-user, which runs a program of another
    // architecture, cannot; and why a sanitizer's runtime cannot.
    const char* not_emulated = nullptr;
    const char* not_sanitized = nullptr;
    // Why a greet linked against the shared C library, which the dynamic
    // loader starts, cannot.
    const char* not_dynamic = nullptr;
};

constexpr const char* unix_limit = "a Unix resource limit, which Windows does not have";
constexpr const char* unix_terminal = "a Unix terminal, which a Windows program never sees";
constexpr const char* unix_nonblocking = "a non-blocking pipe, which Windows does not have";
constexpr const char* unix_signal = "a Unix signal; the Windows parents end greet.exe in their own way";

// What a user's shell or script may hand greet.
const std::vector<Case> starts = {
    {.name = "no_arguments"},
    {.name = "odd_arguments",
     .args = {"--help", "-h", "--version", "/?", "", " ", "--", "-", "%s%n%x%%", "a\nb",
              "\xc3\xa9t\xc3\xa9 \xe2\x9c\x93", "\xff\xfe\x80"}},
    {.name = "many_arguments", .args = std::vector<std::string>(5000, "arg")},
    {.name = "empty_environment", .env = Env::Empty},
    {.name = "odd_locale", .env = Env::OddLocale},
    // What the dynamic loader reads: a static greet has none, and is unaffected.
    {.name = "loader_variables",
     .env = Env::LoaderVariables,
     .unix_only = "the variables of the Unix dynamic loader, which would act on Wine itself",
     .not_dynamic = "the loader acts on them before greet starts, as the manual page says"},
    {.name = "input_from_terminal", .in = In::Terminal, .unix_only = unix_terminal},
    {.name = "output_to_new_file", .out = Out::NewFile},
    {.name = "two_runs_appending_to_one_file", .out = Out::AppendTwice},
    {.name = "output_closed", .out = Out::Closed},
    {.name = "reader_already_gone", .out = Out::BrokenPipe},
    {.name = "device_full", .out = Out::DevFull},
    {.name = "output_opened_read_only", .out = Out::ReadOnly},
    // Linux reports EAGAIN. Under Wine the write waits forever, as a write to
    // a full pipe does on Windows.
    {.name = "output_full_non_blocking_pipe", .out = Out::FullNonBlockingPipe, .unix_only = unix_nonblocking},
    // Room for part of the line: a line written in one piece does not fit
    // and is lost whole; written in pieces, its head would go out alone.
    {.name = "output_non_blocking_pipe_with_room_for_part_of_the_line",
     .out = Out::NonBlockingPipeWithRoomForPart,
     .unix_only = unix_nonblocking},
    // As inetd or a service manager's socket hands it over.
    {.name = "socket_peer_gone", .out = Out::SocketPeerGone},
    // The terminal of a session that has ended: writes fail with EIO.
    {.name = "terminal_hung_up", .out = Out::HungUpTerminal, .unix_only = unix_terminal},
    // A batch scheduler's or service manager's limit on the size of files
    // written. The kernel raises SIGXFSZ when a write would pass it.
    {.name = "file_size_limit_zero",
     .out = Out::NewFile,
     .limits = {{RLIMIT_FSIZE, 0}},
     .unix_only = unix_limit},
    {.name = "file_size_limit_below_the_line",
     .out = Out::NewFile,
     .limits = {{RLIMIT_FSIZE, 3}},
     .unix_only = unix_limit},
    {.name = "address_space_limited",
     .small_address_space = true,
     .unix_only = unix_limit,
     .not_emulated = "the emulator reserves far more address space for itself",
     .not_sanitized = "the sanitizer's runtime reserves far more address space for its shadow memory"},
    // Ctrl-C, a service manager's or timeout's stop, and a hang-up: greet
    // ignores the signals of a failed write, never these.
    {.name = "interrupted_while_blocked",
     .out = Out::FullBlockingPipe,
     .ended_by = SIGINT,
     .unix_only = unix_signal},
    {.name = "terminated_while_blocked",
     .out = Out::FullBlockingPipe,
     .ended_by = SIGTERM,
     .unix_only = unix_signal},
    {.name = "hung_up_while_blocked",
     .out = Out::FullBlockingPipe,
     .ended_by = SIGHUP,
     .unix_only = unix_signal},
};

// Starts that only a hostile or broken parent makes.
const std::vector<Case> hostile_starts = {
    {.name = "all_streams_closed", .in = In::Closed, .out = Out::Closed, .err_closed = true},
    {.name = "reader_gone_sigpipe_ignored", .out = Out::BrokenPipe, .ignore_sigpipe = true},
    {.name = "empty_argument_vector",
     .argv = Args::None,
     .not_through_launcher = "the launcher needs its own arguments to find the program"},
    {.name = "arguments_and_environment_near_limit", .argv = Args::NearLimit},
    {.name = "working_folder_deleted", .cwd_deleted = true},
};

// Names the case in test names and failure messages.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::vector<std::string> environment(Env env)
{
    switch (env) {
    case Env::Inherit:
        return inherited_environment();
    case Env::OddLocale:
        return environment_with_locale({"LANG=tr_TR.UTF-8", "LC_ALL=ja_JP.SJIS", "LC_CTYPE=xx_XX.bogus",
                                        "LANGUAGE=ar:he", "LC_MESSAGES=C"});
    case Env::LoaderVariables: {
        std::vector<std::string> vars = inherited_environment();
        vars.insert(vars.end(),
                    {"LD_TRACE_LOADED_OBJECTS=1", "LD_DEBUG=help", "LD_SHOW_AUXV=1",
                     "LD_PRELOAD=/nonexistent/libgreet-preload.so"});
        return vars;
    }
    case Env::Empty:
        break;
    }
    // Wine's own setting, not the program's environment.
    std::vector<std::string> vars;
    for (const std::string& var : inherited_environment())
        if (target.windows && var.rfind("WINEPREFIX=", 0) == 0)
            vars.push_back(var);
    return vars;
}

// Fills arguments and environment with strings of the largest size the kernel
// takes, up to a little under its limit for the two together.
void fill_near_limit(std::vector<std::string>& argv, std::vector<std::string>& env)
{
    auto room = static_cast<size_t>(sysconf(_SC_ARG_MAX));
    for (const auto* list : {&argv, &env})
        for (const std::string& s : *list)
            room -= s.size() + 1 + sizeof(char*);
    room -= size_t{16} * 1024;
    const size_t chunk = size_t{128} * 1024 - 1;
    for (int i = 0; room > chunk + 16; ++i) {
        if (i % 2 == 0)
            argv.emplace_back(chunk, 'a');
        else
            env.push_back("GREET_FILL_" + std::to_string(i) + "=" + std::string(chunk - 20, 'e'));
        room -= chunk + 1 + sizeof(char*);
    }
}

// Fills a pipe, made non-blocking, up to ROOM bytes below its capacity, in
// whole pages first, as the kernel keeps them; returns how much it wrote.
size_t fill_non_blocking(int pipe, size_t room)
{
    fcntl(pipe, F_SETFL, O_NONBLOCK);
    const auto capacity = static_cast<size_t>(fcntl(pipe, F_GETPIPE_SZ));
    const std::string page(4096, 'x');
    size_t filled = 0;
    while (filled + room < capacity) {
        const ssize_t n = ::write(pipe, page.data(), std::min(page.size(), capacity - room - filled));
        if (n <= 0)
            break;
        filled += static_cast<size_t>(n);
    }
    return filled;
}

// Whether the process (greet, or qemu running it) waits in a write to a
// pipe, as the kernel names where it sleeps; within the bound.
bool blocked_writing_a_pipe(pid_t pid)
{
    const auto deadline = std::chrono::steady_clock::now() + bound();
    while (std::chrono::steady_clock::now() < deadline) {
        if (read_file("/proc/" + std::to_string(pid) + "/wchan").find("pipe_write") != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

Outcome start(const Case& c, const std::string& file)
{
    Spawn s{.path = target.launcher.empty() ? target.program : target.launcher[0], .env = environment(c.env)};
    if (c.argv != Args::None) {
        s.argv = target.launcher;
        s.argv.push_back(target.program);
        s.argv.insert(s.argv.end(), c.args.begin(), c.args.end());
    }
    if (c.argv == Args::NearLimit)
        fill_near_limit(s.argv, s.env);
    s.ignore_sigpipe = c.ignore_sigpipe;
    s.limits = c.limits;
    if (c.small_address_space)
        s.limits.push_back({RLIMIT_AS, rlim_t{target.dynamic ? 4U : 2U} * 1024 * 1024});
    if (c.cwd_deleted) {
        s.doomed_cwd = file + ".d";
        if (mkdir(s.doomed_cwd.c_str(), 0700) != 0)
            throw std::runtime_error(s.doomed_cwd + ": " + std::strerror(errno));
    }

    Pipe in = make_pipe();
    Terminal terminal;
    if (c.in == In::Terminal)
        terminal = open_terminal();
    s.in = c.in == In::Terminal ? terminal.side.get() : c.in == In::OpenPipe ? in.read.get() : -1;

    Pipe out = make_pipe();
    Fd child_out;
    Fd full_reader;
    size_t filled = 0;
    switch (c.out) {
    case Out::Pipe:
        child_out = std::move(out.write);
        break;
    case Out::NewFile:
        child_out = open_or_throw(file, O_WRONLY | O_CREAT | O_EXCL);
        break;
    case Out::AppendTwice:
        child_out = open_or_throw(file, O_WRONLY | O_CREAT | O_APPEND);
        break;
    case Out::Closed:
        break;
    case Out::BrokenPipe:
        child_out = std::move(out.write);
        out.read.reset();
        break;
    case Out::DevFull:
        child_out = open_or_throw("/dev/full", O_WRONLY);
        break;
    case Out::ReadOnly:
        open_or_throw(file, O_WRONLY | O_CREAT | O_EXCL);
        child_out = open_or_throw(file, O_RDONLY);
        break;
    case Out::FullNonBlockingPipe:
    case Out::NonBlockingPipeWithRoomForPart:
        filled =
            fill_non_blocking(out.write.get(), c.out == Out::FullNonBlockingPipe ? 0 : line().size() - 2);
        child_out = std::move(out.write);
        full_reader = std::move(out.read); // open, and read only once greet has ended
        break;
    case Out::SocketPeerGone: {
        int fds[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
            throw std::runtime_error(std::strerror(errno));
        child_out = Fd(fds[0]);
        ::close(fds[1]);
        break;
    }
    case Out::HungUpTerminal:
        child_out = std::move(open_terminal().side); // its other end closed
        break;
    case Out::FullBlockingPipe:
        fill_non_blocking(out.write.get(), 0);
        fcntl(out.write.get(), F_SETFL, 0);
        child_out = std::move(out.write);
        full_reader = std::move(out.read);
        break;
    }
    s.out = child_out.get();

    Pipe err = make_pipe();
    s.err = c.err_closed ? -1 : err.write.get();
    const pid_t pid = spawn(s);
    if (c.ended_by != 0) {
        // Sent before greet blocks, the signal would prove nothing.
        if (!blocked_writing_a_pipe(pid)) {
            // Not left running: an emulator's child can spin before it
            // starts greet.
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            throw std::runtime_error("greet never blocked writing to the full pipe");
        }
        kill(pid, c.ended_by);
    }
    child_out.reset();
    err.write.reset();
    out.write.reset();
    Outcome r = finish(pid, std::move(out.read), std::move(err.read), bound());
    if (c.out == Out::NonBlockingPipeWithRoomForPart) {
        char buffer[4096];
        for (ssize_t n = 0; (n = ::read(full_reader.get(), buffer, sizeof buffer)) > 0;)
            r.out.append(buffer, static_cast<size_t>(n));
        r.out.erase(0, filled);
    }
    return r;
}

bool ascii(const std::string& text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
}

// Why the terminal that the case needs cannot be had here, or empty.
std::string no_terminal_for(const Case& c)
{
    if (target.windows || (c.in != In::Terminal && c.out != Out::HungUpTerminal))
        return {};
    return no_pseudo_terminals();
}

class Greet : public testing::TestWithParam<Case> {};

TEST_P(Greet, WritesOneLineAndExitsZero)
{
    const Case& c = GetParam();
    if (target.windows && c.unix_only != nullptr)
        GTEST_SKIP() << "not for Windows: " << c.unix_only;
    if (target.emulated && c.not_emulated != nullptr)
        GTEST_SKIP() << "not under an emulator: " << c.not_emulated;
    if (target.sanitized && c.not_sanitized != nullptr)
        GTEST_SKIP() << "not under a sanitizer: " << c.not_sanitized;
    if (target.dynamic && c.not_dynamic != nullptr)
        GTEST_SKIP() << "not for a dynamic greet: " << c.not_dynamic;
    if (!target.windows && !target.launcher.empty() && c.not_through_launcher != nullptr)
        GTEST_SKIP() << "not through " << target.launcher[0] << ": " << c.not_through_launcher;
    if (target.windows && c.env != Env::Inherit && !ascii(target.program))
        GTEST_SKIP() << "Wine decodes the path of greet.exe by the locale that the environment names, "
                        "and cannot decode "
                     << target.program << " by this one";
    if (const std::string why = no_terminal_for(c); !why.empty())
        GTEST_SKIP() << why;
    const std::string file = scratch_dir + "greet-" + c.name + "-" + std::to_string(getpid());
    ::unlink(file.c_str());

    const int runs = c.out == Out::AppendTwice ? 2 : 1;
    std::string piped;
    for (int i = 0; i < runs; ++i) {
        const Outcome r = start(c, file);
        ASSERT_TRUE(r.ended) << "still running after " << bound().count() << " s";
        EXPECT_EQ(r.err, "");
        if (c.ended_by != 0) {
            EXPECT_EQ(r.signal, c.ended_by) << "not ended by " << strsignal(c.ended_by);
            return;
        }
        EXPECT_EQ(r.signal, 0) << "killed by " << strsignal(r.signal);
        EXPECT_EQ(r.status, 0);
        piped += r.out;
    }

    std::string expected;
    if (c.out == Out::Pipe || c.out == Out::NewFile)
        expected = line();
    else if (c.out == Out::AppendTwice)
        expected = line() + line();
    // What fitted under a limit on the file's size.
    for (const Spawn::Limit& limit : c.limits)
        if (limit.resource == RLIMIT_FSIZE)
            expected.resize(std::min<size_t>(expected.size(), limit.value));
    const bool to_file = c.out == Out::NewFile || c.out == Out::AppendTwice || c.out == Out::ReadOnly;
    EXPECT_EQ(to_file ? read_file(file) : piped, expected);
    ::unlink(file.c_str());
}

const auto case_name = [](const auto& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(Start, Greet, testing::ValuesIn(starts), case_name);
INSTANTIATE_TEST_SUITE_P(Hostile, Greet, testing::ValuesIn(hostile_starts), case_name);

// Reads what the test is pointed at from the arguments that GoogleTest
// leaves: --program=PATH, one --launcher=WORD for each word of the command
// that starts it, and --windows, --dynamic, --emulated, --sanitized.
bool point_at(const std::vector<std::string>& args)
{
    for (const std::string& arg : args) {
        const auto value = [&arg](const std::string& option) {
            return arg.rfind(option, 0) == 0 ? arg.substr(option.size()) : std::optional<std::string>{};
        };
        if (auto path = value("--program="))
            target.program = *path;
        else if (auto word = value("--launcher="))
            target.launcher.push_back(*word);
        else if (arg == "--windows")
            target.windows = true;
        else if (arg == "--dynamic")
            target.dynamic = true;
        else if (arg == "--emulated")
            target.emulated = true;
        else if (arg == "--sanitized")
            target.sanitized = true;
        else
            return false;
    }
    return !target.program.empty() || GTEST_FLAG_GET(list_tests);
}

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (!point_at({argv + 1, argv + argc})) {
        std::cerr << "usage: " << argv[0]
                  << " [GoogleTest's options] --program=PATH [--launcher=WORD...] [--windows] [--dynamic]"
                     " [--emulated] [--sanitized]\n";
        return 2;
    }
    return RUN_ALL_TESTS();
}
