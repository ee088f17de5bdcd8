// SPDX-FileCopyrightText: 2026 the greet developers
// SPDX-License-Identifier: MIT
// A Windows parent of the test kit, as a user's console, a scheduler or
// Explorer starts it. It starts each COMMAND line at once and waits for
// them all, then writes to REPORT what it saw: "status N" for each, in order
// (or that it was still running at the bound, and ended here), and in the
// console modes the rows of the console's screen.
//   console:  on a console of its own (made here), which the commands share,
//             as programs started side by side from one command prompt do;
//   ignoring: the same, with Ctrl-C ignored, which the commands inherit, as
//             cmd's start /b gives it;
//   job, job_breakaway: the same, each command in a job of this program's
//             that lets no process break away from it, or lets one; then
//             how many processes the job held;
//   detached: DETACHED_PROCESS, with NUL as the standard handles;
//   no_window: without a console of its own, CREATE_NO_WINDOW, as .NET's
//             CreateNoWindow starts a program;
//   service:  without a console of its own, with default flags, on a window
//             station that shows no window (as a service's, or a scheduled
//             task's that runs with no one logged on);
//   explorer: each on a new console of its own, as a double click starts
//             a console program; once the file READY is there (the command's
//             report, written as it ends), the command must be waiting for a
//             key, saying so on its console; this program then gives it
//             input that is no key pressed (the mouse, a key let go), after
//             which it must still wait, and then presses one;
//   leaky:    its own standard handles, and every inheritable handle, one
//             more among them;
//   stop:     on a console of its own, which the commands share, with this
//             program's standard handles; once a hang.exe runs below each,
//             this program sends Ctrl-C to the console, as a user presses it,
//             and stays.
// It exits with the last command's status.
// usage: starter.exe MODE REPORT COMMAND...
//        starter.exe explorer REPORT READY COMMAND...
#include <windows.h>

#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
// Set in explorer mode when a command ended on input that was no key pressed.
bool ended_on_other_input = false;

// The rows of the console's screen buffer down to its cursor, blanks dropped.
std::wstring screen()
{
    const HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(out, &info);
    std::wstring rows;
    for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
        std::wstring row(static_cast<size_t>(info.dwSize.X), L' ');
        DWORD read = 0;
        ReadConsoleOutputCharacterW(out, row.data(), static_cast<DWORD>(row.size()), {0, y}, &read);
        row.resize(read);
        row.erase(row.find_last_not_of(L' ') + 1);
        rows += row + L"\n";
    }
    CloseHandle(out);
    return rows;
}

// In explorer mode: once READY is there, attached to the console of PROCESS,
// waits until it asks for a key, and presses one; false if PROCESS ended
// before it asked. Attached earlier, this program would share the console
// that PROCESS must find its own.
bool press_a_key(HANDLE process, DWORD id, const wchar_t* ready)
{
    for (;;) {
        if (WaitForSingleObject(process, 100) == WAIT_OBJECT_0)
            return false;
        if (GetFileAttributesW(ready) == INVALID_FILE_ATTRIBUTES)
            continue;
        FreeConsole();
        if (AttachConsole(id) == 0)
            continue;
        if (screen().find(L"Press a key") == std::wstring::npos)
            continue;
        const HANDLE in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        INPUT_RECORD other[2]{};
        other[0].EventType = MOUSE_EVENT;
        other[0].Event.MouseEvent = {{1, 1}, FROM_LEFT_1ST_BUTTON_PRESSED, 0, 0};
        other[1].EventType = KEY_EVENT;
        other[1].Event.KeyEvent = {FALSE, 1, VK_SPACE, 0, {L' '}, 0};
        INPUT_RECORD key[2]{};
        for (int i = 0; i < 2; ++i) {
            key[i].EventType = KEY_EVENT;
            key[i].Event.KeyEvent = {i == 0, 1, VK_SPACE, 0, {L' '}, 0};
        }
        DWORD written = 0;
        WriteConsoleInputW(in, other, 2, &written);
        // A moment to read them: what a wrong wait needs to end.
        const bool waits = WaitForSingleObject(process, 2000) == WAIT_TIMEOUT;
        WriteConsoleInputW(in, key, 2, &written);
        CloseHandle(in);
        FreeConsole();
        if (!waits)
            ended_on_other_input = true;
        return true;
    }
}

BOOL WINAPI stay(DWORD) { return TRUE; }

// Not a timing requirement: only what tells a hang from an end.
constexpr DWORD bound_ms = 150000;

// In stop mode: once a hang.exe (the stand-in that never ends, which the
// commands run) runs below PROCESS, its child or a child's child, so that
// whatever the command's case opens for it is open; or once PROCESS has
// ended.
void wait_for_hang_exe(HANDLE process, DWORD id)
{
    while (WaitForSingleObject(process, 100) == WAIT_TIMEOUT) {
        const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        std::vector<PROCESSENTRY32W> all;
        PROCESSENTRY32W entry{};
        entry.dwSize = sizeof entry;
        for (BOOL more = Process32FirstW(snapshot, &entry); more != 0;
             more = Process32NextW(snapshot, &entry))
            all.push_back(entry);
        CloseHandle(snapshot);
        std::vector<DWORD> below{id};
        for (size_t grown = 1; grown > 0;) {
            grown = 0;
            for (const PROCESSENTRY32W& p : all)
                if (std::find(below.begin(), below.end(), p.th32ParentProcessID) != below.end() &&
                    std::find(below.begin(), below.end(), p.th32ProcessID) == below.end()) {
                    if (_wcsicmp(p.szExeFile, L"hang.exe") == 0)
                        return;
                    below.push_back(p.th32ProcessID);
                    ++grown;
                }
        }
    }
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    const int first = mode == L"explorer" ? 4 : 3;
    if (argc <= first) {
        std::fputs("usage: starter.exe MODE REPORT COMMAND...\n"
                   "       starter.exe explorer REPORT READY COMMAND...\n",
                   stderr);
        return 2;
    }
    const HANDLE own_out = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE own_err = GetStdHandle(STD_ERROR_HANDLE);
    const bool on_console =
        mode == L"console" || mode == L"ignoring" || mode == L"job" || mode == L"job_breakaway";
    if (on_console || mode == L"stop" || mode == L"no_window" || mode == L"service")
        FreeConsole();
    if (on_console || mode == L"stop")
        AllocConsole();
    if (mode == L"ignoring")
        SetConsoleCtrlHandler(nullptr, TRUE);
    HANDLE job = nullptr;
    if (mode == L"job" || mode == L"job_breakaway") {
        job = CreateJobObjectW(nullptr, nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags =
            JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | (mode == L"job" ? 0 : JOB_OBJECT_LIMIT_BREAKAWAY_OK);
        SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    }
    std::wstring desktop = L"greet-station\\greet-desktop";
    if (mode == L"service") {
        // Made without WSF_VISIBLE, as Windows makes a service's.
        const HWINSTA station = CreateWindowStationW(L"greet-station", 0, WINSTA_ALL_ACCESS, nullptr);
        const HWINSTA own = GetProcessWindowStation();
        SetProcessWindowStation(station);
        CreateDesktopW(L"greet-desktop", nullptr, nullptr, 0, GENERIC_ALL, nullptr);
        SetProcessWindowStation(own);
    }
    const HANDLE nul = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   &inheritable, OPEN_EXISTING, 0, nullptr);
    std::vector<PROCESS_INFORMATION> started;
    for (int i = first; i < argc; ++i) {
        STARTUPINFOW si{};
        si.cb = sizeof si;
        DWORD flags = job != nullptr ? CREATE_SUSPENDED : 0;
        if (mode == L"detached") {
            flags = DETACHED_PROCESS;
            si.dwFlags = STARTF_USESTDHANDLES;
            si.hStdInput = si.hStdOutput = si.hStdError = nul;
        } else if (mode == L"explorer") {
            flags = CREATE_NEW_CONSOLE;
        } else if (mode == L"no_window") {
            flags = CREATE_NO_WINDOW;
        } else if (mode == L"service") {
            si.lpDesktop = desktop.data();
        } else if (mode == L"stop") {
            SetConsoleCtrlHandler(stay, TRUE);
            for (HANDLE h : {own_out, own_err})
                SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
            si.dwFlags = STARTF_USESTDHANDLES;
            si.hStdInput = nul;
            si.hStdOutput = own_out;
            si.hStdError = own_err;
        }
        PROCESS_INFORMATION pi{};
        if (CreateProcessW(nullptr, argv[i], nullptr, nullptr, !on_console, flags, nullptr, nullptr, &si,
                           &pi) == 0) {
            std::fwprintf(stderr, L"starter.exe: could not start %ls, error %lu\n", argv[i], GetLastError());
            return 2;
        }
        if (job != nullptr) {
            AssignProcessToJobObject(job, pi.hProcess);
            ResumeThread(pi.hThread);
        }
        started.push_back(pi);
    }
    if (mode == L"stop") {
        for (const PROCESS_INFORMATION& pi : started)
            wait_for_hang_exe(pi.hProcess, pi.dwProcessId);
        GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    }
    std::wstring report;
    DWORD code = 0;
    for (const PROCESS_INFORMATION& pi : started) {
        if (mode == L"explorer" && !press_a_key(pi.hProcess, pi.dwProcessId, argv[3]))
            report += L"ended without waiting for a key\n";
        if (ended_on_other_input)
            report += L"ended on input that was no key pressed\n";
        if (WaitForSingleObject(pi.hProcess, bound_ms) != WAIT_OBJECT_0) {
            report += L"still running after " + std::to_wstring(bound_ms / 1000) + L" s, ended\n";
            TerminateProcess(pi.hProcess, 1);
            WaitForSingleObject(pi.hProcess, bound_ms);
        }
        GetExitCodeProcess(pi.hProcess, &code);
        report += L"status " + std::to_wstring(code) + L"\n";
    }
    if (job != nullptr) {
        JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info{};
        QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &info, sizeof info, nullptr);
        report += L"the job held " + std::to_wstring(info.TotalProcesses) + L" processes\n";
    }
    if (on_console)
        report += L"screen:\n" + screen();
    std::string bytes(static_cast<size_t>(report.size() * 4), '\0');
    bytes.resize(static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, report.data(),
                                                         static_cast<int>(report.size()), bytes.data(),
                                                         static_cast<int>(bytes.size()), nullptr, nullptr)));
    FILE* file = _wfopen(argv[2], L"wb");
    if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
        return 2;
    std::fclose(file);
    return static_cast<int>(code);
}
