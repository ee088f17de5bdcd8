// SPDX-FileCopyrightText: 2026 the greet developers
// SPDX-License-Identifier: MIT
// greet-tests.exe: starts greet.exe the way Windows programs do, with
// CreateProcessW and the standard handles in STARTUPINFOW, or through cmd.exe
// as a user types it, and checks what comes back: exit code 0, nothing on the
// error handle, an end within the bound, and the exact bytes wherever they
// land. It tests the greet.exe beside it (or in the folder of its own zip
// beside this one's), or the one its argument names. Every greet.exe it
// starts is ended when the case ends. The Win32 toolkit is process.cpp's.
#include "process.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace kit;

namespace {

// The greet.exe under test, as main finds it.
std::wstring greet;
const std::string line = "Hello\r\n";
// Set once a greet.exe has outlived the bound: the cases after it are not
// run, as each would wait as long again.
bool hung = false;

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

std::string hex(DWORD code)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", code);
    return text;
}

std::wstring in_quotes(const std::wstring& path) { return L"\"" + path + L"\""; }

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
    // Through cmd.exe /c: the command, with {greet}, {file} and {err} (where
    // greet.exe's error output goes, apart from cmd.exe's) filled in.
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
    {.name = "cmd_redirect_to_file",
     .out = Out::ThroughCmdToFile,
     .cmd = L"\"{greet}\" > \"{file}\" 2>> \"{err}\""},
    {.name = "cmd_append_twice",
     .out = Out::ThroughCmdToFile,
     .runs = 2,
     .cmd = L"\"{greet}\" >> \"{file}\" 2>> \"{err}\"",
     .lines = 2},
    {.name = "cmd_redirect_to_nul", .cmd = L"\"{greet}\" > NUL 2>> \"{err}\"", .lines = 0},
    {.name = "cmd_pipe_to_more", .cmd = L"\"{greet}\" 2>> \"{err}\" | more"},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::wstring replace(std::wstring text, const std::wstring& what, const std::wstring& with)
{
    for (size_t at = text.find(what); at != std::wstring::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

// How one run of case C starts, with OUT and ERR as its output.
Launch launch(const Case& c, const std::wstring& file, const std::wstring& err_file, HANDLE out, HANDLE err)
{
    Launch l{.application = greet,
             .command = in_quotes(greet),
             .creation = c.creation,
             .empty_environment = c.empty_environment,
             .in = c.out == Out::InvalidHandles ? INVALID_HANDLE_VALUE : nullptr,
             .out = out,
             .err = err};
    if (!c.args.empty())
        l.command += L" " + c.args;
    if (c.args_near_limit)
        l.command += L" " + std::wstring(32767 - 1 - (l.command.size() + 1), L'a');
    if (c.cmd != nullptr) {
        l.application = cmd_exe();
        l.command = L"cmd.exe /d /c \"" +
            replace(replace(replace(c.cmd, L"{greet}", greet), L"{file}", file), L"{err}", err_file) + L"\"";
    }
    if (c.out == Out::Console)
        l.screen = out;
    return l;
}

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
        // An exception's code has its two highest bits set (0xC0000005).
        if ((code & 0xC0000000) == 0xC0000000)
            ADD_FAILURE() << of(count, ends.started) << " crashed with the exception " << hex(code)
                          << ", expected exit 0";
        else if (code != 0)
            ADD_FAILURE() << of(count, ends.started) << " exited with " << code
                          << (code > 0xffff ? " (" + hex(code) + ")" : "") << ", expected 0";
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
        DWORD code = 0;
        if (wait_for(child.process, spent < bound_ms ? bound_ms - spent : 0, code)) {
            ++ends.codes[code];
        } else {
            ++ends.still_running;
            hung = true;
        }
    }
}

// Where a case's greet.exe write, made for the case: the file of its
// name in %TEMP%, and the console screen buffer of the console cases. The
// file that the kit opens itself is made at once; cmd.exe's it makes.
struct Place {
    explicit Place(const Case& c)
        : file(c.name, c.out == Out::ReadOnlyFile || c.out == Out::AppendFile)
        , err_file(std::string(c.name) + "-err")
    {
        if (c.out == Out::Console)
            screen = new_screen();
    }
    const TempFile file, err_file;
    Handle screen;
};

// What landed where the test reads it, over the runs of a case.
struct Landed {
    std::string piped, errors, cmd_errors;
    std::vector<std::string> messages;
};

// One run of case C: its greet.exe started at once, let go together, and
// waited for; what they left running ended; then their pipes read.
void run(const Case& c, const Place& place, Job& job, Ends& ends, Landed& landed)
{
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
        child_out = open_file(place.file.path, GENERIC_READ, OPEN_EXISTING);
        break;
    case Out::AppendFile:
        child_out = open_file(place.file.path, FILE_APPEND_DATA, OPEN_ALWAYS);
        break;
    case Out::MessagePipe: {
        const std::wstring name = L"\\\\.\\pipe\\greet-" + std::to_wstring(GetCurrentProcessId());
        message_pipe = Handle(CreateNamedPipeW(name.c_str(), PIPE_ACCESS_INBOUND,
                                               PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, 4096,
                                               4096, 0, nullptr));
        if (!message_pipe.valid())
            throw std::runtime_error(failed("could not make a message-mode pipe"));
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
    const HANDLE child_err = has_err ? err.write.get() : child_out.get();

    std::vector<Child> children;
    for (int i = 0; i < c.at_once; ++i) {
        Handle own_out;
        if (c.out == Out::AppendFile && i > 0)
            own_out = open_file(place.file.path, FILE_APPEND_DATA, OPEN_ALWAYS);
        const HANDLE to = c.out == Out::Console ? place.screen.get()
            : own_out.valid()                   ? own_out.get()
                                                : child_out.get();
        children.push_back(start(launch(c, place.file.path, place.err_file.path, to, child_err), &job));
    }
    const DWORD since = GetTickCount();
    for (const Child& child : children)
        ResumeThread(child.thread.get());
    child_out.reset();
    err.write.reset();
    out.write.reset();
    wait(children, since, ends);
    // What greet.exe left running is ended before its pipes are read.
    const auto still = static_cast<DWORD>(ends.still_running);
    ends.left_running += std::max(job.running(), still) - still;
    job.end();
    if (ends.still_running > 0)
        return;

    const auto take = [&](const Handle& pipe) {
        Read read = read_pipe(pipe, since);
        ends.pipe_open = ends.pipe_open || read.open;
        return read;
    };
    if (c.out == Out::MessagePipe)
        landed.messages = take(message_pipe).chunks;
    if (out.read.valid())
        landed.piped += take(out.read).text();
    (c.cmd != nullptr ? landed.cmd_errors : landed.errors) += take(err.read).text();
}

void expect_text(const std::string& seen, const std::string& expected, const char* where)
{
    if (seen != expected)
        ADD_FAILURE() << where << " holds " << escaped(seen) << ", expected " << escaped(expected);
}

// What case C expects where its lines land, against what is there.
void check_landed(const Case& c, const Place& place, const Landed& landed)
{
    std::string expected;
    for (int i = 0; i < c.lines; ++i)
        expected += line;
    switch (c.out) {
    case Out::Console: {
        const Screen seen = read_screen(place.screen);
        const std::vector<std::wstring> rows(static_cast<size_t>(c.lines), L"Hello");
        if (seen.rows != rows || seen.cursor.X != 0) {
            std::string shown;
            for (const std::wstring& row : seen.rows)
                shown += "\n    " + escaped(narrow(row));
            ADD_FAILURE() << "the console shows " << seen.rows.size() << " rows, the cursor at column "
                          << seen.cursor.X << ", expected " << c.lines
                          << " rows of Hello and the cursor at the start of the next:" << shown;
        }
        return;
    }
    case Out::AppendFile:
    case Out::ReadOnlyFile:
    case Out::ThroughCmdToFile: {
        const std::string text = read_file(place.file.path);
        // Windows appends each write to a FILE_APPEND_DATA handle at the end
        // of the file at once. Wine reads the file's size and then writes at
        // that offset (pwrite), so runs that write together overwrite one
        // another's line. The check stays whole; Wine's loss is reported.
        if (c.at_once > 1 && under_wine() && text != expected && text.size() < expected.size() &&
            text == expected.substr(0, text.size()) && !testing::Test::HasFailure()) {
            GTEST_SKIP() << "Wine appends by offset, not atomically as Windows does: "
                         << (expected.size() - text.size()) / line.size() << " of " << c.at_once
                         << " lines overwritten";
        }
        expect_text(text, expected, "the file");
        return;
    }
    case Out::MessagePipe:
        if (landed.messages != std::vector<std::string>{line}) {
            std::string shown;
            for (const std::string& message : landed.messages)
                shown += " " + escaped(message);
            ADD_FAILURE() << "the line came in " << landed.messages.size() << " messages," << shown
                          << ", expected one: " << escaped(line);
        }
        return;
    default:
        expect_text(landed.piped, expected, "the pipe");
    }
}

class Parent : public testing::TestWithParam<Case> {};

TEST_P(Parent, WritesOneLineAndExitsZero)
{
    if (hung)
        GTEST_FAIL() << "not run: a greet.exe of an earlier case did not end";
    const Case& c = GetParam();
    // Made first, so removed last: once the job has ended every run.
    const Place place(c);
    Job job;
    Ends ends;
    Landed landed;
    for (int i = 0; i < c.runs && ends.still_running == 0; ++i)
        run(c, place, job, ends, landed);
    report(ends);
    if (ends.still_running > 0)
        return;
    std::string errors = landed.errors;
    if (c.cmd != nullptr && GetFileAttributesW(place.err_file.path.c_str()) != INVALID_FILE_ATTRIBUTES)
        errors += read_file(place.err_file.path);
    if (!errors.empty())
        ADD_FAILURE() << "greet.exe wrote " << escaped(errors) << " to its error handle, expected nothing";
    if (!landed.cmd_errors.empty())
        ADD_FAILURE() << "cmd.exe wrote " << escaped(landed.cmd_errors)
                      << " to its error handle, running greet.exe";
    check_landed(c, place, landed);
}

INSTANTIATE_TEST_SUITE_P(Start, Parent, testing::ValuesIn(starts),
                         [](const auto& info) { return std::string(info.param.name); });

struct Control {
    const char* name;
    const char* said; // as a message names it
    DWORD event;
    // Sent to greet.exe's process group of its own, not to every process of
    // the console.
    bool own_group;
};

const std::vector<Control> controls = {
    {"ctrl_c", "Ctrl-C", CTRL_C_EVENT, false},
    {"ctrl_break", "Ctrl-Break", CTRL_BREAK_EVENT, true},
};

void PrintTo(const Control& c, std::ostream* os) { *os << c.name; }

// The helper's exit codes beyond 0, when it has judged greet.exe.
constexpr DWORD helper_hung = 3;
const wchar_t* const helper_option = L"--in-a-console-of-its-own";
// Turns off the wait for a key at the end.
const wchar_t* const no_pause = L"--no-pause";

BOOL WINAPI stay(DWORD) { return TRUE; }

// Run as this program with helper_option, alone on a console made for the
// case: starts greet.exe blocked on a full pipe there, and sends CONTROL to
// the console, which holds this helper and greet.exe alone. What greet.exe
// did wrong it writes as lines on its output.
DWORD helper(const Control& control)
{
    // Ctrl-C reaches this helper too, which stays; greet.exe gets a console
    // where Ctrl-C is not ignored, whatever the kit's parent asked.
    SetConsoleCtrlHandler(nullptr, FALSE);
    SetConsoleCtrlHandler(stay, TRUE);
    const auto say = [](const std::string& text) {
        const std::string said = text + "\n";
        DWORD written = 0;
        WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), said.data(), static_cast<DWORD>(said.size()), &written,
                  nullptr);
    };
    const Pipe out = make_pipe();
    fill(out);
    const Child child = start({.application = greet,
                               .command = in_quotes(greet),
                               .creation = control.own_group ? DWORD{CREATE_NEW_PROCESS_GROUP} : 0,
                               .out = out.write.get(),
                               .err = out.write.get()},
                              nullptr);
    ResumeThread(child.thread.get());
    DWORD code = 0;
    if (wait_for(child.process, 2000, code)) {
        say("greet.exe ended without blocking on the full pipe");
        return 0;
    }
    if (GenerateConsoleCtrlEvent(control.event, control.own_group ? GetProcessId(child.process.get()) : 0) ==
        0) {
        say(failed(std::string("could not send ") + control.said + " to greet.exe"));
        return 0;
    }
    if (!wait_for(child.process, bound_ms, code)) {
        say("greet.exe still running " + std::to_string(bound_ms / 1000) + " s after " + control.said +
            ", ended by the test");
        return helper_hung;
    }
    if (code != static_cast<DWORD>(STATUS_CONTROL_C_EXIT))
        say("greet.exe exited with " + std::to_string(code) + " after " + control.said + ", expected " +
            std::to_string(STATUS_CONTROL_C_EXIT) + " (0xC000013A, STATUS_CONTROL_C_EXIT)");
    return 0;
}

class Ending : public testing::TestWithParam<Control> {};

// A console program blocked writing to a pipe that nobody reads is ended by
// a console control event with STATUS_CONTROL_C_EXIT: Ctrl-C, as a user's
// reaches every process of the console, and Ctrl-Break, as a service manager
// sends it to one process group. Each is sent on a console made for the
// case, hidden, where nothing else runs: the kit's own console may be its
// user's, shared with the batch file or the other programs that run there.
TEST_P(Ending, EndsGreetBlockedOnAFullPipe)
{
    if (hung)
        GTEST_FAIL() << "not run: a greet.exe of an earlier case did not end";
    const Control& control = GetParam();
    if (control.event == CTRL_BREAK_EVENT && under_wine())
        GTEST_SKIP()
            << "Wine refuses to send CTRL_BREAK_EVENT (error 6), even to process group 0: Ctrl-Break "
               "is tested on Windows only";
    const std::wstring self = own_path();
    Job job;
    Pipe said = make_pipe();
    Child child;
    try {
        child = start({.application = self,
                       .command = in_quotes(self) + L" " + helper_option + L" " + widen(control.name) + L" " +
                           in_quotes(greet),
                       .creation = CREATE_NEW_CONSOLE,
                       .out = said.write.get(),
                       .err = said.write.get(),
                       .hidden = true},
                      &job);
    } catch (const std::runtime_error& e) {
        GTEST_SKIP() << "no console of the case's own could be made: " << e.what();
    }
    const DWORD since = GetTickCount();
    ResumeThread(child.thread.get());
    said.write.reset();
    DWORD code = 0;
    const bool ended = wait_for(child.process, bound_ms + 5000, code);
    job.end();
    std::string lines = read_pipe(said.read, since).text();
    for (size_t at = lines.find('\n'); at != std::string::npos; lines.erase(0, at + 1), at = lines.find('\n'))
        ADD_FAILURE() << lines.substr(0, at);
    hung = !ended || code == helper_hung;
    if (!ended)
        ADD_FAILURE() << "the case's console still running after " << (bound_ms + 5000) / 1000
                      << " s, ended by the test";
    else if (code != 0 && code != helper_hung)
        ADD_FAILURE() << "the case's console ended with " << hex(code) << " before it had judged greet.exe";
}

INSTANTIATE_TEST_SUITE_P(Control, Ending, testing::ValuesIn(controls),
                         [](const auto& info) { return std::string(info.param.name); });

// Where the report goes: this program's standard handles as it was started
// with them, before it may make a console of its own.
HANDLE report_out = nullptr;
HANDLE report_err = nullptr;

void say(const std::string& line) { write_line(report_out, line); }

std::string count(int n, const char* what) { return std::to_string(n) + " " + what + (n == 1 ? "" : "s"); }

// GoogleTest's report as its own printer writes it, but each line whole in
// one write: two kits on one console, or GoogleTest's printf, which the C
// runtime writes to a console a character at a time, would mix their
// letters. Each failure is its message alone: the user has no source file
// to look at.
class Report : public testing::EmptyTestEventListener {
public:
    explicit Report(bool colour) : colour_(colour) {}
    void OnTestIterationStart(const testing::UnitTest& u, int) override
    {
        const std::string filter = GTEST_FLAG_GET(filter);
        if (filter != "*")
            say("Note: Google Test filter = " + filter);
        say(green("[==========]") + "Running " + count(u.test_to_run_count(), "test") + " from " +
            count(u.test_suite_to_run_count(), "test suite") + ".");
    }
    void OnEnvironmentsSetUpStart(const testing::UnitTest&) override
    {
        say(green("[----------]") + "Global test environment set-up.");
    }
    void OnTestSuiteStart(const testing::TestSuite& s) override
    {
        say(green("[----------]") + count(s.test_to_run_count(), "test") + " from " + s.name());
    }
    void OnTestStart(const testing::TestInfo& t) override { say(green("[ RUN      ]") + name(t)); }
    void OnTestPartResult(const testing::TestPartResult& result) override
    {
        // GoogleTest begins the message of a failure with "Failed".
        std::string message = result.message();
        if (message.starts_with("Failed\n"))
            message.erase(0, std::strlen("Failed\n"));
        std::string lead = result.skipped() ? "  skipped: " : "  ";
        for (size_t at = 0; at != std::string::npos; lead.clear()) {
            const size_t end = message.find('\n', at);
            say(lead + message.substr(at, end == std::string::npos ? end : end - at));
            at = end == std::string::npos ? end : end + 1;
        }
    }
    void OnTestEnd(const testing::TestInfo& t) override
    {
        const testing::TestResult& result = *t.result();
        const std::string time = " (" + std::to_string(result.elapsed_time()) + " ms)";
        if (result.Skipped())
            say(green("[  SKIPPED ]") + name(t) + time);
        else if (result.Passed())
            say(green("[       OK ]") + name(t) + time);
        else
            say(red("[  FAILED  ]") + name(t) + param(t) + time);
    }
    void OnTestSuiteEnd(const testing::TestSuite& s) override
    {
        say(green("[----------]") + count(s.test_to_run_count(), "test") + " from " + s.name() + " (" +
            std::to_string(s.elapsed_time()) + " ms total)");
        say("");
    }
    void OnEnvironmentsTearDownStart(const testing::UnitTest&) override
    {
        say(green("[----------]") + "Global test environment tear-down");
    }
    void OnTestIterationEnd(const testing::UnitTest& u, int) override
    {
        say(green("[==========]") + count(u.test_to_run_count(), "test") + " from " +
            count(u.test_suite_to_run_count(), "test suite") + " ran. (" + std::to_string(u.elapsed_time()) +
            " ms total)");
        say(green("[  PASSED  ]") + count(u.successful_test_count(), "test") + ".");
        list(u, green("[  SKIPPED ]"), u.skipped_test_count(), &testing::TestResult::Skipped);
        list(u, red("[  FAILED  ]"), u.failed_test_count(), &testing::TestResult::Failed);
        if (u.failed_test_count() > 0) {
            say("");
            say(" " + std::to_string(u.failed_test_count()) + " FAILED TEST" +
                (u.failed_test_count() == 1 ? "" : "S"));
        }
    }

private:
    static std::string name(const testing::TestInfo& t)
    {
        return std::string(t.test_suite_name()) + "." + t.name();
    }
    static std::string param(const testing::TestInfo& t)
    {
        return t.value_param() == nullptr ? "" : std::string(", where GetParam() = ") + t.value_param();
    }
    [[nodiscard]] std::string coloured(const char* code, const char* tag) const
    {
        return (colour_ ? std::string("\x1b[0;") + code + "m" + tag + "\x1b[m" : std::string(tag)) + " ";
    }
    [[nodiscard]] std::string green(const char* tag) const { return coloured("32", tag); }
    [[nodiscard]] std::string red(const char* tag) const { return coloured("31", tag); }
    // The tests whose result is WHICH, COUNT of them, one line each.
    static void list(const testing::UnitTest& u, const std::string& tag, int count_of,
                     bool (testing::TestResult::*which)() const)
    {
        if (count_of == 0)
            return;
        say(tag + count(count_of, "test") + ", listed below:");
        for (int i = 0; i < u.total_test_suite_count(); ++i)
            for (int j = 0; j < u.GetTestSuite(i)->total_test_count(); ++j) {
                const testing::TestInfo& t = *u.GetTestSuite(i)->GetTestInfo(j);
                if (t.should_run() && (t.result()->*which)())
                    say(tag + name(t) + (tag.find("FAILED") != std::string::npos ? param(t) : ""));
            }
    }
    bool colour_;
};

// A Ctrl-C or Ctrl-Break of the user's, or a closed console, ends the kit
// and every greet.exe of its job, and never as a success: Wine's default
// handler would end it with 0.
BOOL WINAPI stopped(DWORD event)
{
    const char* said = event == CTRL_C_EVENT ? "Ctrl-C"
        : event == CTRL_BREAK_EVENT          ? "Ctrl-Break"
                                             : "its console's end";
    end_now(report_err, std::string("greet-tests.exe: stopped by ") + said + ", before its cases had all run",
            static_cast<UINT>(STATUS_CONTROL_C_EXIT));
    return TRUE;
}

// The kit on a console that it alone holds, whose window a person sees, as
// a double click in Explorer makes it: the window would close with its
// report. Input that is no key pressed (a key let go, the mouse, the
// window's focus or size) leaves it waiting.
void wait_for_a_key()
{
    say("Press a key to close this window.");
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    INPUT_RECORD input{};
    DWORD read = 0;
    while (ReadConsoleInputW(in, &input, 1, &read) != 0 &&
           (input.EventType != KEY_EVENT || input.Event.KeyEvent.bKeyDown == 0)) {}
}

// One line that names what is broken, and the status of a kit that could not
// run its cases.
int broken(const std::wstring& why)
{
    write_line(report_err, "greet-tests.exe: " + narrow(why));
    return 2;
}

std::wstring absolute(const std::wstring& path)
{
    std::wstring full(32768, L'\0');
    const DWORD n = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    return n > 0 && n < full.size() ? full.substr(0, n) : path;
}

int run_kit(int argc, wchar_t** argv)
{
    if (argc > 2)
        return broken(std::wstring(L"usage: greet-tests.exe [") + no_pause +
                      L"] [GoogleTest's options] [path of greet.exe]");
    // Both zips hold a folder GREET_ZIP. Unpacked into one folder, greet.exe
    // is beside this program; Explorer's "Extract All" unpacks each zip into a
    // folder named after it, side by side: ...\GREET_ZIP-tests\GREET_ZIP\ and
    // ...\GREET_ZIP\GREET_ZIP\greet.exe.
    const std::wstring zip = widen(GREET_ZIP);
    const std::wstring beside = own_folder() + L"greet.exe";
    const std::wstring extracted = up(own_folder(), 2) + zip + L"\\" + zip + L"\\greet.exe";
    if (argc == 2)
        greet = absolute(argv[1]);
    else
        greet = GetFileAttributesW(beside.c_str()) == INVALID_FILE_ATTRIBUTES &&
                GetFileAttributesW(extracted.c_str()) != INVALID_FILE_ATTRIBUTES
            ? extracted
            : beside;
    if (GetFileAttributesW(greet.c_str()) == INVALID_FILE_ATTRIBUTES)
        return broken(argc == 2 ? L"no greet.exe at " + greet
                                : L"greet.exe is neither beside it, at " + beside + L", nor at " + extracted +
                              L", where Explorer extracts " + zip + L".zip beside this kit's zip. Unpack " +
                              zip + L".zip to either place, or name greet.exe: greet-tests.exe " +
                              L"C:\\path\\to\\greet.exe");
    const std::wstring temp = temp_folder();
    const Handle probe(
        CreateFileW((temp + L"greet-" + std::to_wstring(GetCurrentProcessId()) + L"-probe").c_str(),
                    GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (!probe.valid())
        return broken(temp_variable() + L" (" + (temp.empty() ? L"none" : temp) +
                      L") cannot be written, error " + std::to_wstring(GetLastError()) +
                      L": the cases keep their files there");
    // The console cases need a console. Started from a command prompt or
    // Explorer, this program has one; detached, it makes one of its own,
    // hidden. The console's host inherits every inheritable handle that
    // exists when it is made, and would hold pipes open, so it is made before
    // any of them.
    if (!attached_to_console()) {
        FreeConsole();
        if (AllocConsole() == 0)
            return broken(widen(failed("no console could be made for the cases on a console")));
        ShowWindow(GetConsoleWindow(), SW_HIDE);
        testing::Test::RecordProperty("console", "its own, hidden");
    }
    // The report's colours are escapes, which a console shows as they are
    // unless it processes them (Wine's does not). A user's --gtest_color=yes
    // or no stands.
    DWORD mode = 0;
    const bool escapes = GetConsoleMode(report_out, &mode) != 0 &&
        set_console_mode(report_out, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING) &&
        takes_escapes();
    std::string colour = GTEST_FLAG_GET(color);
    std::ranges::transform(colour, colour.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
    const bool coloured =
        colour == "auto" ? escapes : colour == "yes" || colour == "true" || colour == "t" || colour == "1";
    switch (nesting()) {
    case Nesting::Nests:
        break;
    case Nesting::Breakaway:
        say("greet-tests.exe runs in a job, and before Windows 8 a job holds no other: its cases' processes "
            "break away from it, into jobs of the kit's own");
        break;
    case Nesting::Silent:
        say("greet-tests.exe runs in a job, and before Windows 8 a job holds no other: its cases' processes "
            "are outside it, in jobs of the kit's own");
        break;
    case Nesting::Tree:
        say("greet-tests.exe runs in a job that holds no other and keeps its processes (before Windows 8): "
            "its cases' processes stay in it, and are ended by their process tree");
        break;
    }
    // A Windows parent holds inheritable handles besides those it gives
    // greet.exe; this one must never reach it.
    const Handle bystander = open_file(L"NUL", GENERIC_READ, OPEN_EXISTING);
    testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
    delete listeners.Release(listeners.default_result_printer());
    listeners.Append(new Report(coloured));
    return RUN_ALL_TESTS();
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc == 4 && argv[1] == std::wstring(helper_option)) {
        greet = argv[3];
        const auto control =
            std::ranges::find(controls, narrow(argv[2]), [](const Control& c) { return c.name; });
        return control == controls.end() ? 2 : static_cast<int>(helper(*control));
    }
    // Alone on a console that a person sees, as Explorer starts it: asked
    // before any other program can join it. A scheduler, a service or a
    // program that starts it without a window of its own (CREATE_NO_WINDOW,
    // SW_HIDE) gets a console that no one can see, and no wait.
    DWORD ids[2];
    bool pause =
        is_console(GetStdHandle(STD_INPUT_HANDLE)) && GetConsoleProcessList(ids, 2) == 1 && console_seen();
    wchar_t** const last = std::remove_if(argv + 1, argv + argc,
                                          [](const wchar_t* arg) { return arg == std::wstring(no_pause); });
    pause = pause && last == argv + argc;
    argc = static_cast<int>(last - argv);
    argv[argc] = nullptr;
    report_out = GetStdHandle(STD_OUTPUT_HANDLE);
    report_err = GetStdHandle(STD_ERROR_HANDLE);
    // What GoogleTest writes itself (--gtest_list_tests), a buffer at a time.
    std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
    SetConsoleCtrlHandler(stopped, TRUE);
    testing::InitGoogleTest(&argc, argv);
    const int status = run_kit(argc, argv);
    restore_console_mode();
    if (pause)
        wait_for_a_key();
    return status;
}
