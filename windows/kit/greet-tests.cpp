// SPDX-FileCopyrightText: 2026 the greet developers
// SPDX-License-Identifier: MIT
// greet-tests.exe: starts greet.exe the way Windows programs do, with
// CreateProcessW and the standard handles in STARTUPINFOW, or through cmd.exe
// as a user types it, and checks what comes back: exit code 0, nothing on the
// error handle, an end within the bound, and the exact bytes wherever they
// land. It tests the greet.exe beside it (or in the folder of its own zip
// beside this one's), or the one its argument names. Every greet.exe it
// starts is ended when the case ends.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// The greet.exe under test, as main finds it.
std::wstring greet;
const std::string line = "Hello\r\n";
// Not a timing requirement: only what tells a hang from an end.
constexpr DWORD bound_ms = 60000;
// Set once a greet.exe has outlived the bound: the cases after it are not
// run, as each would wait as long again.
bool hung = false;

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
    void reset()
    {
        if (h_ != nullptr && h_ != INVALID_HANDLE_VALUE)
            CloseHandle(h_);
        h_ = nullptr;
    }

private:
    HANDLE h_ = nullptr;
};

SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};

struct Pipe {
    Handle read, write; // the write end is inheritable
};

Pipe make_pipe()
{
    HANDLE r = nullptr;
    HANDLE w = nullptr;
    if (CreatePipe(&r, &w, &inheritable, 0) == 0)
        throw std::runtime_error("could not make a pipe, error " + std::to_string(GetLastError()));
    SetHandleInformation(r, HANDLE_FLAG_INHERIT, 0);
    return {Handle(r), Handle(w)};
}

// Reads a file to its end.
std::string drain(const Handle& file)
{
    std::string text;
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(file.get(), buffer, sizeof buffer, &n, nullptr) != 0 && n > 0)
        text.append(buffer, n);
    return text;
}

// What a pipe holds once its every writer has gone, one string for each read
// (for a message-mode pipe, each message); read until the bound, counted
// from SINCE, at most: a writer that outlives it leaves the pipe open.
struct Read {
    std::vector<std::string> chunks;
    bool open = false;
    [[nodiscard]] std::string text() const
    {
        std::string all;
        for (const std::string& chunk : chunks)
            all += chunk;
        return all;
    }
};

Read read_pipe(const Handle& pipe, DWORD since)
{
    Read read;
    for (;;) {
        DWORD available = 0;
        if (PeekNamedPipe(pipe.get(), nullptr, 0, nullptr, &available, nullptr) == 0)
            return read;
        if (available == 0) {
            read.open = GetTickCount() - since >= bound_ms;
            if (read.open)
                return read;
            Sleep(1);
            continue;
        }
        char buffer[4096];
        DWORD n = 0;
        if (ReadFile(pipe.get(), buffer, sizeof buffer, &n, nullptr) == 0 &&
            GetLastError() != ERROR_MORE_DATA)
            return read;
        read.chunks.emplace_back(buffer, n);
    }
}

std::wstring widen(const std::string& text) { return {text.begin(), text.end()}; }

std::string narrow(const std::wstring& text)
{
    std::string bytes(
        static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr)),
        '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, bytes.data(), static_cast<int>(bytes.size()), nullptr,
                        nullptr);
    bytes.pop_back();
    return bytes;
}

// TEXT as a C string literal would write it, for the messages.
std::string escaped(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '"' || c == '\\')
            out += std::string("\\") + c;
        else if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
            out += hex;
        } else
            out += c;
    }
    return out + "\"";
}

// A file of the case in %TEMP%, removed when the case ends however it ends.
class TempFile {
public:
    explicit TempFile(const char* name)
    {
        wchar_t dir[MAX_PATH];
        GetTempPathW(MAX_PATH, dir);
        path = std::wstring(dir) + L"greet-" + std::to_wstring(GetCurrentProcessId()) + L"-" + widen(name);
        DeleteFileW(path.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() { DeleteFileW(path.c_str()); }
    std::wstring path;
};

std::string read_file(const std::wstring& path)
{
    Handle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE)
        return "(no file)";
    return drain(file);
}

Handle open_file(const std::wstring& path, DWORD access, DWORD disposition)
{
    Handle file(CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                            disposition, 0, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE)
        throw std::runtime_error("could not open " + narrow(path) + ", error " +
                                 std::to_string(GetLastError()));
    return file;
}

enum class Out {
    Pipe,             // an anonymous pipe, read after the end
    Console,          // the console of this program, as a command prompt's
    NoHandles,        // STARTF_USESTDHANDLES with NULL for all three
    InvalidHandles,   // INVALID_HANDLE_VALUE for all three
    BrokenPipe,       // a pipe whose read end is closed before the start
    Nul,              // the NUL device
    ReadOnlyFile,     // a file handle opened for reading only
    AppendFile,       // a file opened with FILE_APPEND_DATA, as >> does
    MessagePipe,      // a message-mode named pipe: one message per WriteFile
    ThroughCmdToFile, // the command line is cmd's; greet writes where cmd sends it
};

struct Case {
    const char* name;
    std::wstring args{}; // after greet's own name on the command line
    // Instead: arguments that make the command line nearly the most
    // characters that CreateProcessW takes (32 767 with its terminating zero).
    bool args_near_limit = false;
    Out out = Out::Pipe;
    int runs = 1;       // one after the other
    int at_once = 1;    // started together, released at one moment
    DWORD creation = 0; // creation flags beyond those every case has
    bool empty_environment = false;
    // Through cmd.exe /c: the command, with {greet} and {file} filled in.
    const wchar_t* cmd = nullptr;
    // How many lines land where the test can read them.
    int lines = 1;
};

// What a Windows parent may hand greet.exe.
const std::vector<Case> starts = {
    {.name = "console", .out = Out::Console},
    // As scripts and build tools start programs side by side on one console:
    // each line must arrive whole.
    {.name = "console_20_at_once", .out = Out::Console, .at_once = 20, .lines = 20},
    {.name = "pipe"},
    {.name = "no_standard_handles", .out = Out::NoHandles, .lines = 0},
    {.name = "invalid_standard_handles", .out = Out::InvalidHandles, .lines = 0},
    {.name = "reader_already_gone", .out = Out::BrokenPipe, .lines = 0},
    {.name = "nul_device", .out = Out::Nul, .lines = 0},
    {.name = "file_opened_read_only", .out = Out::ReadOnlyFile, .lines = 0},
    {.name = "appending_twice", .out = Out::AppendFile, .runs = 2, .lines = 2},
    {.name = "appending_100_at_once", .out = Out::AppendFile, .at_once = 100, .lines = 100},
    // Each WriteFile arrives as one message: the line must leave in one.
    {.name = "message_pipe", .out = Out::MessagePipe},
    {.name = "detached_process", .creation = DETACHED_PROCESS},
    {.name = "unbalanced_quotes_and_backslashes", .args = LR"(a\"b "c d\\" \\\"e" f\ g\\ "h)"},
    {.name = "cmd_metacharacters", .args = LR"(^ & | < > %PATH% %% !x! "&|" ^^)"},
    {.name = "command_line_near_limit", .args_near_limit = true},
    {.name = "empty_environment", .empty_environment = true},
    {.name = "cmd_redirect_to_file", .out = Out::ThroughCmdToFile, .cmd = L"\"{greet}\" > \"{file}\""},
    {.name = "cmd_append_twice",
     .out = Out::ThroughCmdToFile,
     .runs = 2,
     .cmd = L"\"{greet}\" >> \"{file}\"",
     .lines = 2},
    {.name = "cmd_redirect_to_nul", .cmd = L"\"{greet}\" > NUL", .lines = 0},
    {.name = "cmd_pipe_to_more", .cmd = L"\"{greet}\" | more"},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::wstring replace(std::wstring text, const std::wstring& what, const std::wstring& with)
{
    for (size_t at = text.find(what); at != std::wstring::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

// The command interpreter, as Windows names it for programs.
std::wstring cmd_exe()
{
    wchar_t path[MAX_PATH];
    const DWORD n = GetEnvironmentVariableW(L"ComSpec", path, MAX_PATH);
    if (n > 0 && n < MAX_PATH)
        return path;
    GetSystemDirectoryW(path, MAX_PATH);
    return std::wstring(path) + L"\\cmd.exe";
}

// The greet.exe of a case, and what they start, in a job object: whatever
// is still running when the case ends is ended with it, and with this
// program if it is ended first. A crash in it ends the process at once, with
// no dialog to wait for.
class Job {
public:
    Job() : job_(CreateJobObjectW(nullptr, nullptr))
    {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags =
            JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
        if (job_.get() == nullptr ||
            SetInformationJobObject(job_.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits) ==
                0)
            throw std::runtime_error("could not make a job object, error " + std::to_string(GetLastError()));
    }
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;
    ~Job() { end(); }
    void add(HANDLE process)
    {
        if (AssignProcessToJobObject(job_.get(), process) == 0)
            throw std::runtime_error("could not put greet.exe in a job object, error " +
                                     std::to_string(GetLastError()));
    }
    // How many processes of the job are running, once those about to end
    // have had a moment to.
    [[nodiscard]] DWORD running() const
    {
        const DWORD since = GetTickCount();
        while (active() > 0 && GetTickCount() - since < 5000)
            Sleep(10);
        return active();
    }
    // Ends every process of the job, and waits for them to be gone, so that
    // their files can be removed and their pipes are closed.
    void end() const
    {
        TerminateJobObject(job_.get(), 1);
        const DWORD since = GetTickCount();
        while (active() > 0 && GetTickCount() - since < bound_ms)
            Sleep(10);
    }

private:
    [[nodiscard]] DWORD active() const
    {
        JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info{};
        QueryInformationJobObject(job_.get(), JobObjectBasicAccountingInformation, &info, sizeof info,
                                  nullptr);
        return info.ActiveProcesses;
    }
    Handle job_;
};

struct Child {
    Handle process, thread;
};

// Starts one run in JOB, suspended until the caller resumes its thread.
Child start(const Case& c, const std::wstring& file, HANDLE out, HANDLE err, Job& job)
{
    std::wstring application = greet;
    std::wstring command = L"\"" + greet + L"\"";
    if (!c.args.empty())
        command += L" " + c.args;
    if (c.args_near_limit)
        command += L" " + std::wstring(32767 - 1 - (command.size() + 1), L'a');
    if (c.cmd != nullptr) {
        application = cmd_exe();
        command = L"cmd.exe /d /c \"" + replace(replace(c.cmd, L"{greet}", greet), L"{file}", file) + L"\"";
    }

    // On the console, greet.exe gets its standard handles from this
    // program's, as a command typed at a prompt gets the prompt's; otherwise
    // the ones the case gives, and it inherits those alone.
    const bool console = c.out == Out::Console;
    STARTUPINFOEXW si{};
    si.StartupInfo.cb = sizeof si;
    std::vector<HANDLE> inherited;
    if (!console) {
        si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
        si.StartupInfo.hStdInput = c.out == Out::InvalidHandles ? INVALID_HANDLE_VALUE : nullptr;
        si.StartupInfo.hStdOutput = out;
        si.StartupInfo.hStdError = err;
        for (HANDLE h : {out, err})
            if (h != nullptr && h != INVALID_HANDLE_VALUE && std::ranges::count(inherited, h) == 0)
                inherited.push_back(h);
    }
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<char> attributes(size);
    si.lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
    InitializeProcThreadAttributeList(si.lpAttributeList, 1, 0, &size);
    const std::unique_ptr<_PROC_THREAD_ATTRIBUTE_LIST, decltype(&DeleteProcThreadAttributeList)> list(
        si.lpAttributeList, DeleteProcThreadAttributeList);
    if (!inherited.empty())
        UpdateProcThreadAttribute(si.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited.data(),
                                  inherited.size() * sizeof(HANDLE), nullptr, nullptr);
    const HANDLE own_out = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE own_err = GetStdHandle(STD_ERROR_HANDLE);
    if (console) {
        SetStdHandle(STD_OUTPUT_HANDLE, out);
        SetStdHandle(STD_ERROR_HANDLE, out);
    }
    wchar_t empty_environment[] = {L'\0', L'\0'};
    PROCESS_INFORMATION pi{};
    const BOOL started = CreateProcessW(
        application.c_str(), command.data(), nullptr, nullptr, inherited.empty() ? FALSE : TRUE,
        CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT | c.creation,
        c.empty_environment ? empty_environment : nullptr, nullptr, &si.StartupInfo, &pi);
    const DWORD error = GetLastError();
    SetStdHandle(STD_OUTPUT_HANDLE, own_out);
    SetStdHandle(STD_ERROR_HANDLE, own_err);
    if (started == 0)
        throw std::runtime_error("could not start " + narrow(application) + ", error " +
                                 std::to_string(error));
    Child child{Handle(pi.hProcess), Handle(pi.hThread)};
    job.add(child.process.get());
    return child;
}

// A screen buffer of this program's console, blank, for greet.exe to write
// to as to a command prompt's; the one the user sees stays as it is.
Handle new_screen()
{
    return Handle(CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                            nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr));
}

// The screen buffer's rows above its cursor, and where the cursor stands.
struct Screen {
    std::vector<std::wstring> rows;
    COORD cursor{};
};

Screen read_screen(const Handle& screen)
{
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(screen.get(), &info);
    Screen seen{{}, info.dwCursorPosition};
    for (SHORT y = 0; y < info.dwCursorPosition.Y; ++y) {
        std::wstring row(static_cast<size_t>(info.dwSize.X), L' ');
        DWORD read = 0;
        ReadConsoleOutputCharacterW(screen.get(), row.data(), static_cast<DWORD>(row.size()), {0, y}, &read);
        row.resize(read);
        row.erase(row.find_last_not_of(L' ') + 1);
        seen.rows.push_back(row);
    }
    return seen;
}

// Wine's ntdll exports its version; Windows' does not.
bool under_wine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

class Parent : public testing::TestWithParam<Case> {};

// What the greet.exe of a case did, said once each: how many exited with
// each code, and how many were still running at the bound.
struct Ends {
    int started = 0;
    int still_running = 0;
    std::map<DWORD, int> codes;
    // Processes that greet.exe started and left running when it ended.
    DWORD left_running = 0;
    // A pipe still open at the bound after every process had been ended.
    bool pipe_open = false;
};

// "greet.exe" or "3 of 100 greet.exe", for a message about COUNT of them.
std::string of(int count, int started)
{
    return count == started && started == 1
        ? "greet.exe"
        : std::to_string(count) + " of " + std::to_string(started) + " greet.exe";
}

void report(const Ends& ends)
{
    if (ends.still_running > 0)
        ADD_FAILURE() << of(ends.still_running, ends.started) << " still running after " << bound_ms / 1000
                      << " s, ended by the test";
    for (const auto& [code, count] : ends.codes) {
        if (code == 0)
            continue;
        // An exception's code has its two highest bits set (0xC0000005).
        char hex[16] = "";
        std::snprintf(hex, sizeof hex, "0x%08lX", code);
        if ((code & 0xC0000000) == 0xC0000000)
            ADD_FAILURE() << of(count, ends.started) << " crashed with the exception " << hex
                          << ", expected exit 0";
        else
            ADD_FAILURE() << of(count, ends.started) << " exited with " << code
                          << (code > 0xffff ? " (" + std::string(hex) + ")" : "") << ", expected 0";
    }
    if (ends.left_running > 0)
        ADD_FAILURE() << "greet.exe left " << ends.left_running << " process"
                      << (ends.left_running > 1 ? "es" : "") << " running, ended by the test";
    if (ends.pipe_open)
        ADD_FAILURE() << "greet.exe's output was still open after " << bound_ms / 1000
                      << " s, held by a process outside the test's job";
}

// Waits for each child until the bound, counted from when they were let go.
void wait(const std::vector<Child>& children, DWORD since, Ends& ends)
{
    for (const Child& child : children) {
        ++ends.started;
        const DWORD spent = GetTickCount() - since;
        if (WaitForSingleObject(child.process.get(), spent < bound_ms ? bound_ms - spent : 0) !=
            WAIT_OBJECT_0) {
            ++ends.still_running;
            hung = true;
            continue;
        }
        DWORD code = STILL_ACTIVE;
        GetExitCodeProcess(child.process.get(), &code);
        ++ends.codes[code];
    }
}

void expect_text(const std::string& seen, const std::string& expected, const char* where)
{
    if (seen != expected)
        ADD_FAILURE() << where << " holds " << escaped(seen) << ", expected " << escaped(expected);
}

TEST_P(Parent, WritesOneLineAndExitsZero)
{
    if (hung)
        GTEST_FAIL() << "not run: a greet.exe of an earlier case did not end";
    const Case& c = GetParam();
    // Declared first, so removed last: once the job has ended every run.
    const TempFile file(c.name);
    if (c.out == Out::ReadOnlyFile)
        open_file(file.path, GENERIC_WRITE, CREATE_NEW);
    Handle screen;
    if (c.out == Out::Console) {
        screen = new_screen();
        ASSERT_NE(screen.get(), INVALID_HANDLE_VALUE) << "could not make a console screen buffer";
    }
    Job job;

    std::string piped;
    std::string errors;
    std::vector<std::string> messages;
    Ends ends;
    for (int run = 0; run < c.runs && ends.still_running == 0; ++run) {
        Pipe out = make_pipe();
        Pipe err = make_pipe();
        Handle message_pipe;
        Handle child_out;
        switch (c.out) {
        case Out::Pipe:
        case Out::ThroughCmdToFile:
            child_out = std::move(out.write);
            break;
        case Out::BrokenPipe:
            child_out = std::move(out.write);
            out.read.reset();
            break;
        case Out::Nul:
            child_out = open_file(L"NUL", GENERIC_WRITE, OPEN_EXISTING);
            break;
        case Out::ReadOnlyFile:
            child_out = open_file(file.path, GENERIC_READ, OPEN_EXISTING);
            break;
        case Out::AppendFile:
            child_out = open_file(file.path, FILE_APPEND_DATA, OPEN_ALWAYS);
            break;
        case Out::MessagePipe: {
            const std::wstring name = L"\\\\.\\pipe\\greet-" + std::to_wstring(GetCurrentProcessId());
            message_pipe = Handle(CreateNamedPipeW(name.c_str(), PIPE_ACCESS_INBOUND,
                                                   PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1,
                                                   4096, 4096, 0, nullptr));
            ASSERT_NE(message_pipe.get(), INVALID_HANDLE_VALUE) << "could not make a message-mode pipe";
            child_out = open_file(name, GENERIC_WRITE, OPEN_EXISTING);
            break;
        }
        case Out::InvalidHandles:
            child_out = Handle(INVALID_HANDLE_VALUE);
            break;
        case Out::Console:
        case Out::NoHandles:
            break;
        }
        const bool has_err = c.out != Out::NoHandles && c.out != Out::InvalidHandles;
        HANDLE child_err = has_err ? err.write.get() : child_out.get();

        // All the runs of a round are made first, then let go together.
        std::vector<Child> children;
        children.reserve(static_cast<size_t>(c.at_once));
        for (int i = 0; i < c.at_once; ++i) {
            Handle own_out;
            if (c.out == Out::AppendFile && i > 0)
                own_out = open_file(file.path, FILE_APPEND_DATA, OPEN_ALWAYS);
            children.push_back(start(c, file.path,
                                     c.out == Out::Console          ? screen.get()
                                         : own_out.get() != nullptr ? own_out.get()
                                                                    : child_out.get(),
                                     child_err, job));
        }
        const DWORD since = GetTickCount();
        for (const Child& child : children)
            ResumeThread(child.thread.get());
        child_out.reset();
        err.write.reset();
        out.write.reset();
        wait(children, since, ends);
        // What greet.exe left running is ended before its pipes are read.
        ends.left_running += std::max(job.running(), static_cast<DWORD>(ends.still_running)) -
            static_cast<DWORD>(ends.still_running);
        job.end();
        if (ends.still_running > 0)
            break;

        const auto take = [&](const Handle& pipe) {
            Read read = read_pipe(pipe, since);
            ends.pipe_open = ends.pipe_open || read.open;
            return read;
        };
        if (c.out == Out::MessagePipe)
            messages = take(message_pipe).chunks;
        if (out.read.get() != nullptr)
            piped += take(out.read).text();
        errors += take(err.read).text();
    }
    report(ends);
    if (ends.still_running > 0)
        return;
    if (!errors.empty())
        ADD_FAILURE() << "greet.exe wrote " << escaped(errors) << " to its error handle, expected nothing";

    std::string expected;
    for (int i = 0; i < c.lines; ++i)
        expected += line;
    if (c.out == Out::Console) {
        const Screen seen = read_screen(screen);
        const std::vector<std::wstring> rows(static_cast<size_t>(c.lines), L"Hello");
        if (seen.rows != rows || seen.cursor.X != 0) {
            std::string shown;
            for (const std::wstring& row : seen.rows)
                shown += "\n    " + escaped(narrow(row));
            ADD_FAILURE() << "the console shows " << seen.rows.size() << " rows, the cursor at column "
                          << seen.cursor.X << ", expected " << c.lines
                          << " rows of Hello and the cursor at the start of the next:" << shown;
        }
    } else if (c.out == Out::AppendFile || c.out == Out::ReadOnlyFile || c.out == Out::ThroughCmdToFile) {
        const std::string text = read_file(file.path);
        // Windows appends each write to a FILE_APPEND_DATA handle at the end
        // of the file at once. Wine reads the file's size and then writes at
        // that offset (pwrite), so runs that write together overwrite one
        // another's line. The check stays whole; Wine's loss is reported.
        if (c.at_once > 1 && under_wine() && text != expected && text.size() < expected.size() &&
            text == expected.substr(0, text.size()) && !HasFailure()) {
            GTEST_SKIP() << "Wine appends by offset, not atomically as Windows does: "
                         << (expected.size() - text.size()) / line.size() << " of " << c.at_once
                         << " lines overwritten";
        }
        expect_text(text, expected, "the file");
    } else if (c.out == Out::MessagePipe) {
        if (messages != std::vector<std::string>{line}) {
            std::string shown;
            for (const std::string& message : messages)
                shown += " " + escaped(message);
            ADD_FAILURE() << "the line came in " << messages.size() << " messages," << shown
                          << ", expected one: " << escaped(line);
        }
    } else {
        expect_text(piped, expected, "the pipe");
    }
}

// Set while a case's Ctrl-C is on its way to this program too, which the
// handler then swallows, once; any other Ctrl-C ends this program as usual.
std::atomic<bool> swallow_ctrl_c{false};

BOOL WINAPI swallow_own_ctrl_c(DWORD event)
{
    return event == CTRL_C_EVENT && swallow_ctrl_c.exchange(false) ? TRUE : FALSE;
}

struct Control {
    const char* name;
    const char* said; // as a message names it
    DWORD event;
    // Sent to greet.exe's process group of its own, not to every process of
    // the console.
    bool own_group;
};

void PrintTo(const Control& c, std::ostream* os) { *os << c.name; }

class Ending : public testing::TestWithParam<Control> {};

// A console program blocked writing to a pipe that nobody reads is ended by
// a console control event with STATUS_CONTROL_C_EXIT: Ctrl-C, as a user's
// reaches every process of the console, and Ctrl-Break, as a service manager
// sends it to one process group.
TEST_P(Ending, EndsGreetBlockedOnAFullPipe)
{
    if (hung)
        GTEST_FAIL() << "not run: a greet.exe of an earlier case did not end";
    const Control& control = GetParam();
    Job job;
    Pipe out = make_pipe();
    // Filled without waiting, then waiting again for greet.exe.
    DWORD mode = PIPE_NOWAIT;
    ASSERT_NE(SetNamedPipeHandleState(out.write.get(), &mode, nullptr, nullptr), 0)
        << "could not fill the pipe without waiting";
    const std::string filler(4096, 'x');
    DWORD written = 0;
    while (WriteFile(out.write.get(), filler.data(), static_cast<DWORD>(filler.size()), &written, nullptr) !=
               0 &&
           written > 0) {}
    mode = PIPE_WAIT;
    ASSERT_NE(SetNamedPipeHandleState(out.write.get(), &mode, nullptr, nullptr), 0)
        << "could not make the pipe wait again";

    const Case c{.name = control.name, .creation = control.own_group ? DWORD{CREATE_NEW_PROCESS_GROUP} : 0};
    const Child child = start(c, L"", out.write.get(), out.write.get(), job);
    ResumeThread(child.thread.get());
    out.write.reset();
    if (WaitForSingleObject(child.process.get(), 2000) != WAIT_TIMEOUT)
        GTEST_FAIL() << "greet.exe ended without blocking on the full pipe";
    if (control.own_group && under_wine())
        GTEST_SKIP() << "Wine does not send console control events to another process group";
    swallow_ctrl_c = control.event == CTRL_C_EVENT;
    if (GenerateConsoleCtrlEvent(control.event, control.own_group ? GetProcessId(child.process.get()) : 0) ==
        0)
        GTEST_FAIL() << "could not send " << control.said << " to greet.exe, error " << GetLastError();
    if (WaitForSingleObject(child.process.get(), bound_ms) != WAIT_OBJECT_0) {
        hung = true;
        GTEST_FAIL() << "greet.exe still running " << bound_ms / 1000 << " s after " << control.said
                     << ", ended by the test";
    }
    DWORD code = 0;
    GetExitCodeProcess(child.process.get(), &code);
    if (code != static_cast<DWORD>(STATUS_CONTROL_C_EXIT))
        ADD_FAILURE() << "greet.exe exited with " << code << " after " << control.said << ", expected "
                      << STATUS_CONTROL_C_EXIT << " (0xC000013A, STATUS_CONTROL_C_EXIT)";
    // This program's own Ctrl-C, delivered apart, is swallowed before the next case.
    const DWORD since = GetTickCount();
    while (swallow_ctrl_c && GetTickCount() - since < bound_ms)
        Sleep(1);
    swallow_ctrl_c = false;
}

INSTANTIATE_TEST_SUITE_P(Control, Ending,
                         testing::Values(Control{"ctrl_c", "Ctrl-C", CTRL_C_EVENT, false},
                                         Control{"ctrl_break", "Ctrl-Break", CTRL_BREAK_EVENT, true}),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Start, Parent, testing::ValuesIn(starts),
                         [](const auto& info) { return std::string(info.param.name); });

// GoogleTest's report, with each failure as its message alone: the user has
// no source file to look at.
class Report : public testing::TestEventListener {
public:
    explicit Report(testing::TestEventListener* printer) : printer_(printer) {}
    void OnTestPartResult(const testing::TestPartResult& result) override
    {
        // GoogleTest begins the message of a failure with "Failed".
        std::string message = result.message();
        if (message.starts_with("Failed\n"))
            message.erase(0, std::strlen("Failed\n"));
        std::printf("  %s%s\n", result.skipped() ? "skipped: " : "", message.c_str());
        std::fflush(stdout);
    }
    void OnTestProgramStart(const testing::UnitTest& u) override { printer_->OnTestProgramStart(u); }
    void OnTestIterationStart(const testing::UnitTest& u, int i) override
    {
        printer_->OnTestIterationStart(u, i);
    }
    void OnEnvironmentsSetUpStart(const testing::UnitTest& u) override
    {
        printer_->OnEnvironmentsSetUpStart(u);
    }
    void OnEnvironmentsSetUpEnd(const testing::UnitTest& u) override { printer_->OnEnvironmentsSetUpEnd(u); }
    void OnTestSuiteStart(const testing::TestSuite& s) override { printer_->OnTestSuiteStart(s); }
    void OnTestCaseStart(const testing::TestCase& s) override { printer_->OnTestCaseStart(s); }
    void OnTestStart(const testing::TestInfo& t) override { printer_->OnTestStart(t); }
    void OnTestDisabled(const testing::TestInfo& t) override { printer_->OnTestDisabled(t); }
    void OnTestEnd(const testing::TestInfo& t) override { printer_->OnTestEnd(t); }
    void OnTestSuiteEnd(const testing::TestSuite& s) override { printer_->OnTestSuiteEnd(s); }
    void OnTestCaseEnd(const testing::TestCase& s) override { printer_->OnTestCaseEnd(s); }
    void OnEnvironmentsTearDownStart(const testing::UnitTest& u) override
    {
        printer_->OnEnvironmentsTearDownStart(u);
    }
    void OnEnvironmentsTearDownEnd(const testing::UnitTest& u) override
    {
        printer_->OnEnvironmentsTearDownEnd(u);
    }
    void OnTestIterationEnd(const testing::UnitTest& u, int i) override
    {
        printer_->OnTestIterationEnd(u, i);
    }
    void OnTestProgramEnd(const testing::UnitTest& u) override { printer_->OnTestProgramEnd(u); }

private:
    std::unique_ptr<testing::TestEventListener> printer_;
};

// The folder that holds this program, with its last backslash.
std::wstring own_folder()
{
    std::wstring self(MAX_PATH, L'\0');
    DWORD n = 0;
    while ((n = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()))) == self.size())
        self.resize(self.size() * 2);
    self.resize(n);
    return self.substr(0, self.find_last_of(L'\\') + 1);
}

// FOLDER, a path that ends in a backslash, with its last LEVELS folders left out.
std::wstring up(std::wstring folder, int levels)
{
    for (int i = 0; i < levels; ++i)
        folder.erase(folder.find_last_of(L'\\', folder.size() - 2) + 1);
    return folder;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (argc > 2) {
        std::fputs("usage: greet-tests.exe [GoogleTest's options] [path of greet.exe]\n", stderr);
        return 2;
    }
    // Both zips hold a folder GREET_ZIP. Unpacked into one folder, greet.exe
    // is beside this program; Explorer's "Extract All" unpacks each zip into a
    // folder named after it, side by side: ...\GREET_ZIP-tests\GREET_ZIP\ and
    // ...\GREET_ZIP\GREET_ZIP\greet.exe.
    const std::wstring zip = widen(GREET_ZIP);
    const std::wstring beside = own_folder() + L"greet.exe";
    const std::wstring extracted = up(own_folder(), 2) + zip + L"\\" + zip + L"\\greet.exe";
    if (argc == 2)
        greet = argv[1];
    else
        greet = GetFileAttributesW(beside.c_str()) == INVALID_FILE_ATTRIBUTES &&
                GetFileAttributesW(extracted.c_str()) != INVALID_FILE_ATTRIBUTES
            ? extracted
            : beside;
    if (GetFileAttributesW(greet.c_str()) == INVALID_FILE_ATTRIBUTES) {
        if (argc == 2)
            std::fwprintf(stderr, L"greet-tests.exe: no greet.exe at %ls\n", greet.c_str());
        else
            std::fwprintf(
                stderr,
                L"greet-tests.exe: greet.exe is neither beside it, at %ls, nor at %ls, where Explorer "
                L"extracts %ls.zip beside this kit's zip. Unpack %ls.zip to either place, or name "
                L"greet.exe: greet-tests.exe C:\\path\\to\\greet.exe\n",
                beside.c_str(), extracted.c_str(), zip.c_str(), zip.c_str());
        return 2;
    }
    // The console case needs a console. Started from a command prompt, this
    // program has the prompt's; otherwise it makes one of its own. The
    // console's host inherits every inheritable handle that exists when it is
    // made, and would hold pipes open, so it is made before any of them.
    if (GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) != FILE_TYPE_CHAR) {
        FreeConsole();
        AllocConsole();
    }
    SetConsoleCtrlHandler(swallow_own_ctrl_c, TRUE);
    // A Windows parent holds inheritable handles besides those it gives
    // greet.exe; this one must never reach it.
    const Handle bystander = open_file(L"NUL", GENERIC_READ, OPEN_EXISTING);
    testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
    listeners.Append(new Report(listeners.Release(listeners.default_result_printer())));
    return RUN_ALL_TESTS();
}
