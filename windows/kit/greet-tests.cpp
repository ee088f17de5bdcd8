// SPDX-FileCopyrightText: 2026 the greet developers
// SPDX-License-Identifier: MIT
// greet-tests.exe: starts greet.exe the way Windows programs do, with
// CreateProcessW and the standard handles in STARTUPINFOW, or through cmd.exe
// as a user types it, and checks what comes back: exit code 0, nothing on the
// error handle, an end within the bound, and the exact bytes wherever they
// land. It tests the greet.exe beside it, or the one its argument names.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// The greet.exe under test, as main finds it.
std::wstring greet;
const std::string line = "Hello\r\n";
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
        throw std::runtime_error("CreatePipe failed");
    SetHandleInformation(r, HANDLE_FLAG_INHERIT, 0);
    return {Handle(r), Handle(w)};
}

// Reads what is left in a pipe whose every writer has gone.
std::string drain(const Handle& pipe)
{
    std::string text;
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(pipe.get(), buffer, sizeof buffer, &n, nullptr) != 0 && n > 0)
        text.append(buffer, n);
    return text;
}

std::wstring temp_file(const char* name)
{
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    std::wstring path = std::wstring(dir) + L"greet-" + std::to_wstring(GetCurrentProcessId()) + L"-";
    for (const char* c = name; *c != '\0'; ++c)
        path += static_cast<wchar_t>(*c);
    DeleteFileW(path.c_str());
    return path;
}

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
        throw std::runtime_error("CreateFileW failed");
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

struct Child {
    Handle process, thread;
};

// Starts one run, suspended until the caller resumes its thread.
Child start(const Case& c, const std::wstring& file, HANDLE out, HANDLE err)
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
    // the ones the case gives.
    const bool console = c.out == Out::Console;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    if (!console) {
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = c.out == Out::InvalidHandles ? INVALID_HANDLE_VALUE : nullptr;
        si.hStdOutput = out;
        si.hStdError = err;
    }
    const HANDLE own_out = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE own_err = GetStdHandle(STD_ERROR_HANDLE);
    if (console) {
        SetStdHandle(STD_OUTPUT_HANDLE, out);
        SetStdHandle(STD_ERROR_HANDLE, out);
    }
    wchar_t empty_environment[] = {L'\0', L'\0'};
    PROCESS_INFORMATION pi{};
    const BOOL started =
        CreateProcessW(application.c_str(), command.data(), nullptr, nullptr, console ? FALSE : TRUE,
                       CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT | c.creation,
                       c.empty_environment ? empty_environment : nullptr, nullptr, &si, &pi);
    const DWORD error = GetLastError();
    SetStdHandle(STD_OUTPUT_HANDLE, own_out);
    SetStdHandle(STD_ERROR_HANDLE, own_err);
    if (started == 0)
        throw std::runtime_error("CreateProcessW failed: " + std::to_string(error));
    return {Handle(pi.hProcess), Handle(pi.hThread)};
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

TEST_P(Parent, WritesOneLineAndExitsZero)
{
    const Case& c = GetParam();
    const std::wstring file = temp_file(c.name);
    if (c.out == Out::ReadOnlyFile)
        open_file(file, GENERIC_WRITE, CREATE_NEW);
    Handle screen;
    if (c.out == Out::Console) {
        screen = new_screen();
        ASSERT_NE(screen.get(), INVALID_HANDLE_VALUE) << "no console screen buffer";
    }

    std::string piped;
    std::string errors;
    for (int run = 0; run < c.runs; ++run) {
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
            child_out = open_file(file, GENERIC_READ, OPEN_EXISTING);
            break;
        case Out::AppendFile:
            child_out = open_file(file, FILE_APPEND_DATA, OPEN_ALWAYS);
            break;
        case Out::MessagePipe: {
            const std::wstring name = L"\\\\.\\pipe\\greet-" + std::to_wstring(GetCurrentProcessId());
            message_pipe = Handle(CreateNamedPipeW(name.c_str(), PIPE_ACCESS_INBOUND,
                                                   PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1,
                                                   4096, 4096, 0, nullptr));
            ASSERT_NE(message_pipe.get(), INVALID_HANDLE_VALUE);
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
                own_out = open_file(file, FILE_APPEND_DATA, OPEN_ALWAYS);
            children.push_back(start(c, file,
                                     c.out == Out::Console          ? screen.get()
                                         : own_out.get() != nullptr ? own_out.get()
                                                                    : child_out.get(),
                                     child_err));
        }
        for (const Child& child : children)
            ResumeThread(child.thread.get());
        child_out.reset();
        err.write.reset();
        out.write.reset();
        for (const Child& child : children) {
            ASSERT_EQ(WaitForSingleObject(child.process.get(), bound_ms), WAIT_OBJECT_0)
                << "still running after " << bound_ms / 1000 << " s";
            DWORD code = STILL_ACTIVE;
            GetExitCodeProcess(child.process.get(), &code);
            EXPECT_EQ(code, 0U);
        }

        if (c.out == Out::MessagePipe) {
            std::vector<std::string> messages;
            char buffer[4096];
            DWORD n = 0;
            while (ReadFile(message_pipe.get(), buffer, sizeof buffer, &n, nullptr) != 0)
                messages.emplace_back(buffer, n);
            EXPECT_EQ(messages, std::vector<std::string>{line}) << "the line did not leave in one write";
        }
        if (out.read.get() != nullptr)
            piped += drain(out.read);
        errors += drain(err.read);
    }
    EXPECT_EQ(errors, "");

    std::string expected;
    for (int i = 0; i < c.lines; ++i)
        expected += line;
    if (c.out == Out::Console) {
        const Screen seen = read_screen(screen);
        EXPECT_EQ(seen.rows, std::vector<std::wstring>(static_cast<size_t>(c.lines), L"Hello"));
        EXPECT_EQ(seen.cursor.X, 0);
        EXPECT_EQ(seen.cursor.Y, c.lines);
    } else if (c.out == Out::AppendFile || c.out == Out::ReadOnlyFile || c.out == Out::ThroughCmdToFile) {
        const std::string text = read_file(file);
        // Windows appends each write to a FILE_APPEND_DATA handle at the end
        // of the file at once. Wine reads the file's size and then writes at
        // that offset (pwrite), so runs that write together overwrite one
        // another's line. The check stays whole; Wine's loss is reported.
        if (c.at_once > 1 && under_wine() && text != expected && text.size() < expected.size() &&
            text == expected.substr(0, text.size()) && !HasFailure()) {
            DeleteFileW(file.c_str());
            GTEST_SKIP() << "Wine appends by offset, not atomically as Windows does: "
                         << (expected.size() - text.size()) / line.size() << " of " << c.at_once
                         << " lines overwritten";
        }
        EXPECT_EQ(text, expected);
    } else if (c.out != Out::MessagePipe) {
        EXPECT_EQ(piped, expected);
    }
    DeleteFileW(file.c_str());
}

// A console program blocked writing to a pipe that nobody reads is ended by
// Ctrl-Break, as a service manager or a user's Ctrl-Break ends it: the
// default handler of every console program exits with
// STATUS_CONTROL_C_EXIT, unless the program installs a handler that swallows
// the event. greet.exe is started in a process group of its own, so that the
// event reaches it alone.
TEST(Ending, CtrlBreakEndsGreetBlockedOnAFullPipe)
{
    Pipe out = make_pipe();
    // Filled without waiting, then waiting again for greet.exe.
    DWORD mode = PIPE_NOWAIT;
    ASSERT_NE(SetNamedPipeHandleState(out.write.get(), &mode, nullptr, nullptr), 0);
    const std::string filler(4096, 'x');
    DWORD written = 0;
    while (WriteFile(out.write.get(), filler.data(), static_cast<DWORD>(filler.size()), &written, nullptr) !=
               0 &&
           written > 0) {}
    mode = PIPE_WAIT;
    ASSERT_NE(SetNamedPipeHandleState(out.write.get(), &mode, nullptr, nullptr), 0);

    const Case c{.name = "ctrl_break", .creation = CREATE_NEW_PROCESS_GROUP};
    const Child child = start(c, L"", out.write.get(), out.write.get());
    ResumeThread(child.thread.get());
    out.write.reset();
    ASSERT_EQ(WaitForSingleObject(child.process.get(), 2000), static_cast<DWORD>(WAIT_TIMEOUT))
        << "greet.exe ended without blocking on the full pipe";
    if (under_wine()) {
        TerminateProcess(child.process.get(), 1);
        GTEST_SKIP() << "Wine does not send console control events to another process group";
    }
    ASSERT_NE(GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, GetProcessId(child.process.get())), 0);
    ASSERT_EQ(WaitForSingleObject(child.process.get(), bound_ms), WAIT_OBJECT_0)
        << "still running " << bound_ms / 1000 << " s after Ctrl-Break";
    DWORD code = 0;
    GetExitCodeProcess(child.process.get(), &code);
    EXPECT_EQ(code, static_cast<DWORD>(STATUS_CONTROL_C_EXIT));
}

INSTANTIATE_TEST_SUITE_P(Start, Parent, testing::ValuesIn(starts),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

int wmain(int argc, wchar_t** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (argc > 2) {
        std::fputs("usage: greet-tests.exe [GoogleTest's options] [path of greet.exe]\n", stderr);
        return 2;
    }
    if (argc == 2) {
        greet = argv[1];
    } else {
        std::wstring self(MAX_PATH, L'\0');
        DWORD n = 0;
        while ((n = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()))) == self.size())
            self.resize(self.size() * 2);
        self.resize(n);
        greet = self.substr(0, self.find_last_of(L'\\') + 1) + L"greet.exe";
    }
    if (GetFileAttributesW(greet.c_str()) == INVALID_FILE_ATTRIBUTES) {
        std::fwprintf(stderr, L"greet-tests.exe: no greet.exe at %ls\n", greet.c_str());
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
    return RUN_ALL_TESTS();
}
