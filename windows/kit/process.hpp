// SPDX-FileCopyrightText: 2026 the greet developers
// SPDX-License-Identifier: MIT
// The test kit's Win32 toolkit: handles, pipes, files of %TEMP%, job
// objects, consoles, and starting and waiting for processes, each wait
// bounded. It knows nothing of greet.exe; the cases are in greet-tests.cpp.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace kit {

// Not a timing requirement: only what tells a hang from an end.
constexpr DWORD bound_ms = 60000;

class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE h) : h_(h) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle(Handle&& other) noexcept : h_(std::exchange(other.h_, nullptr)) {}
    Handle& operator=(Handle&& other) noexcept
    {
        reset();
        h_ = std::exchange(other.h_, nullptr);
        return *this;
    }
    ~Handle() { reset(); }
    [[nodiscard]] HANDLE get() const { return h_; }
    [[nodiscard]] bool valid() const { return h_ != nullptr && h_ != INVALID_HANDLE_VALUE; }
    void reset();

private:
    HANDLE h_ = nullptr;
};

std::wstring widen(const std::string& text);
std::string narrow(const std::wstring& text);
std::wstring from_utf8(const std::string& text);
// Writes LINE, UTF-8 without its line end, and the end in one call: as
// UTF-16 through WriteConsoleW on a console, whose code page may be any,
// as UTF-8 bytes through WriteFile elsewhere. Two programs that share the
// console or the file each keep their lines whole.
void write_line(HANDLE to, const std::string& line);
// "what, error N", for a call that failed with GetLastError's N.
std::string failed(const std::string& what);

struct Pipe {
    Handle read, write; // the write end is inheritable
};
Pipe make_pipe();
// PIPE's write end, filled until a writer would wait.
void fill(const Pipe& pipe);

// What a pipe holds once its every writer has gone, one string for each read
// (for a message-mode pipe, each message); read until the bound, counted
// from SINCE, at most: a writer that outlives it leaves the pipe open.
struct Read {
    std::vector<std::string> chunks;
    bool open = false;
    [[nodiscard]] std::string text() const;
};
Read read_pipe(const Handle& pipe, DWORD since);

// The folder of %TEMP%, with its last backslash.
std::wstring temp_folder();
// The variable that GetTempPathW read the folder from: %TMP% when it is
// set, otherwise %TEMP%, otherwise %USERPROFILE%, as it looks for them.
std::wstring temp_variable();
// A file of this kit in %TEMP%, removed when it goes however the case ends,
// and by end_now when this program is stopped. MADE: made now, empty, and
// held with FILE_FLAG_DELETE_ON_CLOSE, so that it goes with this program
// however that ends, once no child holds it; only for a file that nothing
// opens by its name without FILE_SHARE_DELETE (cmd.exe's redirections do).
class TempFile {
public:
    explicit TempFile(const std::string& name, bool made = false);
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile();
    std::wstring path;

private:
    Handle held_;
};
std::string read_file(const std::wstring& path);
// Opened inheritable; throws when it cannot be.
Handle open_file(const std::wstring& path, DWORD access, DWORD disposition);

// How this program's children can be put in a job of its own. Before
// Windows 8 a process in a job cannot be put in another: a child of a
// program in a job breaks away from it where the job allows that, and is
// otherwise left in it, then ended by its process tree.
enum class Nesting {
    Nests,     // not in a job, or on Windows 8 or later
    Breakaway, // in a job that nests none and lets children break away
    Silent,    // in a job whose children are outside it from their start
    Tree,      // in a job that nests none and keeps its children
};
Nesting nesting();
// Windows 8 or later, as the system itself says (RtlGetVersion).
bool windows_8_or_later();

// The processes a case starts, and what they start, in a job object: whatever
// is still running when the job goes is ended with it, and with this program
// if it is ended first. A crash in it ends the process at once, with no
// dialog to wait for. Where no job of this program's can hold them
// (Nesting::Tree), the processes and what they started are found and ended
// by their process tree.
class Job {
public:
    Job();
    void add(const PROCESS_INFORMATION& process);
    // How many of the job's processes are running, once those about to end
    // have had a moment to.
    [[nodiscard]] DWORD running() const;
    // Ends every process of the job, and waits for them to be gone, so that
    // their files can be removed and their pipes are closed.
    void end() const;
    ~Job();
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

private:
    [[nodiscard]] DWORD active() const;
    Handle job_;
    // Nesting::Tree: the processes started into it.
    std::vector<Handle> roots_;
};

// How a process is started.
struct Launch {
    std::wstring application;
    std::wstring command; // the whole command line, the program's name first
    DWORD creation = 0;   // creation flags beyond CREATE_SUSPENDED
    bool empty_environment = false;
    // On the console: the standard handles are this program's, as a command
    // typed at a prompt gets the prompt's, but output and error on the
    // screen buffer SCREEN. Otherwise those below, the only ones inherited.
    HANDLE screen = nullptr;
    HANDLE in = nullptr, out = nullptr, err = nullptr;
    bool hidden = false; // its console's window, if it makes one
};

struct Child {
    Handle process, thread;
};
// Started suspended until the caller resumes its thread, in JOB if one is
// given (otherwise in the job of this program, if it is in one).
Child start(const Launch& launch, Job* job);
// Ends this program with CODE, saying the line SAID on TO, once
// no start is half done: first what its jobs hold, then its files of %TEMP%,
// and its console's mode as it found it.
void end_now(HANDLE to, const std::string& said, UINT code);
// PROCESS's exit code, once it has ended within MS; false if it has not.
bool wait_for(const Handle& process, DWORD ms, DWORD& code);

// The command interpreter, as Windows names it for programs.
std::wstring cmd_exe();
// Wine's ntdll exports its version; Windows' does not.
bool under_wine();

// Whether this program is attached to a console, as Windows defines one: a
// handle whose console mode can be read. NUL is a character device, but no
// console.
bool attached_to_console();
bool is_console(HANDLE handle);
// A screen buffer of this program's console, blank, for a child to write
// to as to a command prompt's; the one the user sees stays as it is.
Handle new_screen();
// Whether this program's console turns escapes into colours, with virtual
// terminal processing on: an escape it takes moves no cursor.
bool takes_escapes();
// SetConsoleMode, the mode it replaces kept for restore_console_mode.
bool set_console_mode(HANDLE console, DWORD mode);
void restore_console_mode();
// Whether a person can see this program's console and press a key on it:
// a window of its own, shown, on a window station that shows its windows
// (a service's or a task's that runs with no one logged on does not).
bool console_seen();
// The screen buffer's rows above its cursor, and where the cursor stands.
struct Screen {
    std::vector<std::wstring> rows;
    COORD cursor{};
};
Screen read_screen(const Handle& screen);

// This program's file, and the folder that holds it, with its last backslash.
std::wstring own_path();
std::wstring own_folder();
// FOLDER, a path that ends in a backslash, with its last LEVELS folders left
// out, never above its root.
std::wstring up(std::wstring folder, int levels);

} // namespace kit
