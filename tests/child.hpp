// SPDX-FileCopyrightText: 2026 the greet developers
// SPDX-License-Identifier: MIT
// Starting a program as a child process with chosen standard streams, and
// collecting what it leaves behind.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& other) noexcept;
    Fd& operator=(Fd&& other) noexcept;
    ~Fd();
    [[nodiscard]] int get() const { return fd_; }
    void reset();

private:
    int fd_ = -1;
};

struct Pipe {
    Fd read, write;
};

// Where a test keeps its scratch files: inside the build folder.
inline const std::string scratch_dir = GREET_SCRATCH_DIR "/";

Pipe make_pipe();
Fd open_or_throw(const std::string& path, int flags);
std::string read_file(const std::string& path);
// This process's own environment, as a child would inherit it.
std::vector<std::string> inherited_environment();
// The same without the variables that choose a locale (LANG, LANGUAGE, LC_*),
// and with those given.
std::vector<std::string> environment_with_locale(const std::vector<std::string>& locale);
// Pointers to the strings, ended by a null pointer, as execve takes them.
std::vector<char*> c_strings(std::vector<std::string>& strings);

// A pseudo-terminal: the side is what a program on the terminal holds.
struct Terminal {
    Fd master, side;
    std::string path; // of the side
};
Terminal open_terminal();
// Why no pseudo-terminal can be had here (no devpts at /dev/pts, as in a
// chroot made without it), or empty where one can.
std::string no_pseudo_terminals();

struct Spawn {
    std::string path;
    std::vector<std::string> argv; // may be empty: not even a program name
    std::vector<std::string> env;
    // -1: closed in the child
    int in = -1;
    int out = -1;
    int err = -1;
    bool ignore_sigpipe = false; // otherwise SIGPIPE has its default action
    std::string doomed_cwd;      // if set, the child enters it and removes it
    int gate = -1;               // if set, the child reads a byte from it before exec
    struct Limit {
        int resource; // RLIMIT_...
        rlim_t value;
    };
    std::vector<Limit> limits; // set in the child before exec
};

pid_t spawn(const Spawn& s);

struct Outcome {
    bool ended = false; // false: still running at the bound, then killed
    int status = -1;    // the exit status, if it exited
    int signal = 0;     // the signal that ended it, if one did
    std::string out;    // what reached the standard output pipe, if any
    std::string err;
};

// Waits for the child, reading its pipes, until it has been reaped or the
// bound has passed. A process it left behind may hold the pipes open, so
// their end is not waited for.
Outcome finish(pid_t pid, Fd out, Fd err, std::chrono::seconds bound);
