// Starts greet as a child process, the way a shell or a calling program would,
// and checks what comes back: the exact bytes on standard output, nothing on
// standard error, and exit status 0 rather than a signal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace {

// From the build: the program under test, and for greet.exe the script that
// starts it under Wine.
const std::string program = GREET_PROGRAM;
const std::string launcher = GREET_LAUNCHER;
const bool windows = !launcher.empty();
// Windows text streams end a line with CR LF.
const std::string line = windows ? "Hello\r\n" : "Hello\n";
// Not a timing requirement: only what tells a hang from an end.
const auto bound = std::chrono::seconds(windows ? 60 : 10);

enum class Env { Inherit, Empty, OddLocale };
enum class In { OpenPipe, Terminal };
enum class Out {
    Pipe,
    NewFile,
    AppendTwice,
    Closed,
    BrokenPipe,
    DevFull,
    ReadOnly,
    FullNonBlockingPipe,
};

struct Case {
    const char* name;
    std::vector<std::string> args;
    Env env = Env::Inherit;
    // An open pipe that is never written to nor closed: a program that read
    // its input would wait on it until the bound.
    In in = In::OpenPipe;
    Out out = Out::Pipe;
    bool native_only = false;
};

const std::vector<Case> cases = {
    {.name = "no_arguments"},
    {.name = "odd_arguments",
     .args = {"--help", "-h", "--version", "/?", "", " ", "--", "-", "%s%n%x%%", "a\nb",
              "\xc3\xa9t\xc3\xa9 \xe2\x9c\x93", "\xff\xfe\x80"}},
    {.name = "many_arguments", .args = std::vector<std::string>(5000, "arg")},
    {.name = "empty_environment", .env = Env::Empty},
    {.name = "odd_locale", .env = Env::OddLocale},
    {.name = "input_from_terminal", .in = In::Terminal, .native_only = true},
    {.name = "output_to_new_file", .out = Out::NewFile},
    {.name = "two_runs_appending_to_one_file", .out = Out::AppendTwice},
    {.name = "output_closed", .out = Out::Closed},
    {.name = "reader_already_gone", .out = Out::BrokenPipe},
    {.name = "device_full", .out = Out::DevFull},
    {.name = "output_opened_read_only", .out = Out::ReadOnly},
    // Under Wine such a write waits forever, where Linux reports EAGAIN.
    {.name = "output_full_non_blocking_pipe", .out = Out::FullNonBlockingPipe, .native_only = true},
};

// Names the case in test names and failure messages.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept
    {
        reset();
        fd_ = std::exchange(other.fd_, -1);
        return *this;
    }
    ~Fd() { reset(); }
    int get() const { return fd_; }
    void reset()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

struct Pipe {
    Fd read, write;
};

Pipe make_pipe()
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error(std::strerror(errno));
    return {Fd(fds[0]), Fd(fds[1])};
}

Fd open_or_throw(const std::string& path, int flags)
{
    int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error(path + ": " + std::strerror(errno));
    return Fd(fd);
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> environment(Env env)
{
    std::vector<std::string> vars;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string var = *e;
        const bool locale = var.rfind("LANG", 0) == 0 || var.rfind("LC_", 0) == 0;
        // Wine's own setting, not the program's environment.
        const bool wine = windows && var.rfind("WINEPREFIX=", 0) == 0;
        if (env == Env::Inherit || wine || (env == Env::OddLocale && !locale))
            vars.push_back(var);
    }
    if (env == Env::OddLocale)
        vars.insert(vars.end(), {"LANG=tr_TR.UTF-8", "LC_ALL=ja_JP.SJIS", "LC_CTYPE=xx_XX.bogus",
                                 "LANGUAGE=ar:he", "LC_MESSAGES=C"});
    return vars;
}

struct Outcome {
    bool ended = false; // false: still running at the bound, then killed
    int status = -1;    // the exit status, if it exited
    int signal = 0;     // the signal that ended it, if one did
    std::string out;    // what reached a standard output pipe
    std::string err;
};

std::vector<char*> c_strings(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (auto& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Starts the program with the given streams; -1 leaves that stream closed.
pid_t spawn(std::vector<std::string> args, std::vector<std::string> env, int in, int out, int err)
{
    std::vector<std::string> argv;
    if (windows)
        argv.push_back(launcher);
    argv.push_back(program);
    argv.insert(argv.end(), args.begin(), args.end());
    auto a = c_strings(argv);
    auto e = c_strings(env);

    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    int fds[] = {in, out, err};
    // Lift the streams clear of 0-2 first, so that no dup2 overwrites another.
    for (int& fd : fds)
        if (fd >= 0)
            fd = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    for (int i = 0; i < 3; ++i) {
        if (fds[i] < 0)
            ::close(i);
        else
            dup2(fds[i], i);
    }
    // Whatever the test runner does with SIGPIPE, the program starts with the default.
    signal(SIGPIPE, SIG_DFL);
    execve(a[0], a.data(), e.data());
    _exit(127);
}

void drain(Fd& fd, std::string& into)
{
    char buffer[4096];
    while (fd.get() >= 0) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n > 0)
            into.append(buffer, static_cast<size_t>(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
}

// Reads the child's output until it has been reaped. A process the child left
// behind (a wineserver, say) may hold the pipes open, so their end is not waited for.
Outcome finish(pid_t pid, Fd out, Fd err)
{
    Outcome r;
    for (Fd* fd : {&out, &err})
        if (fd->get() >= 0)
            fcntl(fd->get(), F_SETFL, O_NONBLOCK);
    const auto deadline = std::chrono::steady_clock::now() + bound;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return r;
        }
        drain(out, r.out);
        drain(err, r.err);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    drain(out, r.out);
    drain(err, r.err);
    r.ended = true;
    if (WIFEXITED(status))
        r.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        r.signal = WTERMSIG(status);
    return r;
}

Outcome start(const Case& c, const std::string& file)
{
    Pipe in = make_pipe();
    Fd terminal, terminal_master;
    if (c.in == In::Terminal) {
        terminal_master = Fd(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
        if (terminal_master.get() < 0 || grantpt(terminal_master.get()) != 0 ||
            unlockpt(terminal_master.get()) != 0)
            throw std::runtime_error("no pseudo-terminal");
        terminal = open_or_throw(ptsname(terminal_master.get()), O_RDWR | O_NOCTTY);
    }

    Pipe out = make_pipe();
    Fd child_out, full_reader;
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
    case Out::FullNonBlockingPipe: {
        fcntl(out.write.get(), F_SETFL, O_NONBLOCK);
        const std::string filler(4096, 'x');
        while (::write(out.write.get(), filler.data(), filler.size()) > 0) {
        }
        child_out = std::move(out.write);
        full_reader = std::move(out.read); // open, and never read
        break;
    }
    }

    Pipe err = make_pipe();
    const pid_t pid = spawn(c.args, environment(c.env),
                            c.in == In::Terminal ? terminal.get() : in.read.get(),
                            child_out.get(), err.write.get());
    child_out.reset();
    err.write.reset();
    out.write.reset();
    return finish(pid, std::move(out.read), std::move(err.read));
}

class Greet : public testing::TestWithParam<Case> {};

TEST_P(Greet, WritesOneLineAndExitsZero)
{
    const Case& c = GetParam();
    const std::string file = testing::TempDir() + "greet-" + c.name + "-" + std::to_string(getpid());
    ::unlink(file.c_str());

    const int runs = c.out == Out::AppendTwice ? 2 : 1;
    std::string piped;
    for (int i = 0; i < runs; ++i) {
        const Outcome r = start(c, file);
        ASSERT_TRUE(r.ended) << "still running after " << bound.count() << " s";
        EXPECT_EQ(r.signal, 0) << "killed by " << strsignal(r.signal);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        piped += r.out;
    }

    std::string expected;
    if (c.out == Out::Pipe || c.out == Out::NewFile)
        expected = line;
    else if (c.out == Out::AppendTwice)
        expected = line + line;
    const bool to_file = c.out == Out::NewFile || c.out == Out::AppendTwice || c.out == Out::ReadOnly;
    EXPECT_EQ(to_file ? read_file(file) : piped, expected);
    ::unlink(file.c_str());
}

std::vector<Case> cases_for_this_target()
{
    std::vector<Case> selected;
    for (const Case& c : cases)
        if (!(windows && c.native_only))
            selected.push_back(c);
    return selected;
}

INSTANTIATE_TEST_SUITE_P(Start, Greet, testing::ValuesIn(cases_for_this_target()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
