// SPDX-FileCopyrightText: 2026 the greet developers
// SPDX-License-Identifier: MIT
#include "child.hpp"

#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>
#include <utility>

// Runs a program as a child process under chosen conditions and collects its output and how it
// ended. Fd owns one descriptor, with -1 as its empty state, so a moved-from or reset Fd closes
// nothing. A caller makes the streams, puts their raw numbers in a Spawn, which does not own them,
// and calls spawn while its own Fds are still open. It then gives the pid and the pipes' read ends
// to finish, which polls until the child is reaped or the bound has passed.
Fd::Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

Fd& Fd::operator=(Fd&& other) noexcept
{
    reset();
    fd_ = std::exchange(other.fd_, -1);
    return *this;
}

Fd::~Fd() { reset(); }

void Fd::reset()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

// Close-on-exec keeps both ends out of the program except where spawn's dup2 puts one on 0-2; a
// stray write end would hold back the reader's end of file.
Pipe make_pipe()
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error(std::strerror(errno));
    return {Fd(fds[0]), Fd(fds[1])};
}

Fd open_or_throw(const std::string& path, int flags)
{
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error(path + ": " + std::strerror(errno));
    return Fd(fd);
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> inherited_environment()
{
    std::vector<std::string> vars;
    for (char** e = environ; *e != nullptr; ++e)
        vars.emplace_back(*e);
    return vars;
}

// The prefix LANG also takes out LANGUAGE.
std::vector<std::string> environment_with_locale(const std::vector<std::string>& locale)
{
    std::vector<std::string> vars;
    for (const std::string& var : inherited_environment())
        if (var.rfind("LANG", 0) != 0 && var.rfind("LC_", 0) != 0)
            vars.push_back(var);
    vars.insert(vars.end(), locale.begin(), locale.end());
    return vars;
}

// The pointers lead into the strings themselves, so the vector must outlive them unchanged.
std::vector<char*> c_strings(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (auto& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

Terminal open_terminal()
{
    Fd master(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (master.get() < 0 || grantpt(master.get()) != 0 || unlockpt(master.get()) != 0)
        throw std::runtime_error("no pseudo-terminal");
    std::string path = ptsname(master.get());
    Fd side = open_or_throw(path, O_RDWR | O_NOCTTY);
    return {std::move(master), std::move(side), path};
}

std::string no_pseudo_terminals()
{
    const Fd master(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    // Saved at once, before a later call can change errno.
    const int error = errno;
    // ENOENT: no /dev/pts/ptmx; ENODEV: /dev/ptmx finds no devpts beside it.
    if (master.get() >= 0 || (error != ENOENT && error != ENODEV))
        return {};
    return std::string("no pseudo-terminal here (posix_openpt: ") + std::strerror(error) +
        "): /dev/pts is no devpts";
}

namespace {

// Takes what is there now: on a non-blocking descriptor an empty pipe ends the loop with EAGAIN,
// and an empty Fd is not read at all.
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

} // namespace

pid_t spawn(const Spawn& s)
{
    // Everything the child needs is made before fork: after it, only
    // async-signal-safe calls.
    std::vector<std::string> argv = s.argv;
    std::vector<std::string> env = s.env;
    const std::vector<char*> a = c_strings(argv);
    const std::vector<char*> e = c_strings(env);

    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    int fds[] = {s.in, s.out, s.err};
    // Lift the streams clear of 0-2 first, so that no dup2 overwrites another.
    for (int& fd : fds)
        if (fd >= 0)
            fd = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    // The copies that dup2 makes lack close-on-exec, so 0-2 survive execve while the lifted ones
    // close.
    for (int i = 0; i < 3; ++i) {
        if (fds[i] < 0)
            ::close(i);
        else
            dup2(fds[i], i);
    }
    // Whatever the test runner does with signals, the program starts as a
    // shell starts a command: nothing blocked, the default actions, and
    // SIGPIPE as the case says.
    sigset_t none;
    // A blocked mask and ignored signals both outlive exec, so each is reset here.
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        (void)signal(sig, SIG_DFL);
    (void)signal(SIGPIPE, s.ignore_sigpipe ? SIG_IGN : SIG_DFL);
    if (!s.doomed_cwd.empty() && (chdir(s.doomed_cwd.c_str()) != 0 || rmdir(s.doomed_cwd.c_str()) != 0))
        _exit(126);
    for (const Spawn::Limit& limit : s.limits) {
        const rlimit value = {limit.value, limit.value};
        if (setrlimit(limit.resource, &value) != 0)
            _exit(126);
    }
    // A byte or the end of the pipe opens the gate; only an interrupted read is repeated.
    if (s.gate >= 0) {
        char byte = 0;
        while (::read(s.gate, &byte, 1) < 0 && errno == EINTR) {}
    }
    execve(s.path.c_str(), a.data(), e.data());
    _exit(127);
}

Outcome finish(pid_t pid, Fd out, Fd err, std::chrono::seconds bound)
{
    Outcome r;
    for (const Fd* fd : {&out, &err})
        if (fd->get() >= 0)
            fcntl(fd->get(), F_SETFL, O_NONBLOCK);
    const auto deadline = std::chrono::steady_clock::now() + bound;
    int status = 0;
    // Reading between polls keeps a child that fills its pipe from blocking until the bound.
    while (waitpid(pid, &status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return r;
        }
        drain(out, r.out);
        drain(err, r.err);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Output written after the last poll is still in the pipes once the child is reaped.
    drain(out, r.out);
    drain(err, r.err);
    r.ended = true;
    if (WIFEXITED(status))
        r.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        r.signal = WTERMSIG(status);
    return r;
}
