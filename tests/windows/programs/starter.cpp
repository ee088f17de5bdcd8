// SPDX-FileCopyrightText: 2026 the greet developers
// SPDX-License-Identifier: MIT
// A Windows parent of the test kit, as a user's console, a scheduler or
// Explorer starts it. It starts each COMMAND line at once and waits for
// them all, then writes to REPORT what it saw: "status N" for each, in order,
// and in the console modes the rows of the console's screen.
//   console:  on a console of its own (made here), which the commands share,
//             as programs started side by side from one command prompt do;
//   detached: DETACHED_PROCESS, with NUL as the standard handles;
//   explorer: each on a new console of its own, as a double click starts
//             a console program; once the file READY is there (the command's
//             report, written as it ends), the command must be waiting for a
//             key, saying so on its console, and this program presses one;
//   leaky:    its own standard handles, and every inheritable handle, one
//             more among them;
//   stop:     on a console of its own, which the commands share, with this
//             program's standard handles; once each has started a process,
//             this program sends Ctrl-C to the console, as a user presses it,
//             and stays.
// It exits with the last command's status.
// usage: starter.exe console|detached|leaky|stop REPORT COMMAND...
//        starter.exe explorer REPORT READY COMMAND...
#include <windows.h>

#include <tlhelp32.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};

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
        INPUT_RECORD key[2]{};
        for (int i = 0; i < 2; ++i) {
            key[i].EventType = KEY_EVENT;
            key[i].Event.KeyEvent = {i == 0, 1, VK_SPACE, 0, {L' '}, 0};
        }
        DWORD written = 0;
        WriteConsoleInputW(in, key, 2, &written);
        CloseHandle(in);
        FreeConsole();
        return true;
    }
}

BOOL WINAPI stay(DWORD) { return TRUE; }

// In stop mode: once PROCESS has a child, or has ended.
void wait_for_a_child(HANDLE process, DWORD id)
{
    while (WaitForSingleObject(process, 100) == WAIT_TIMEOUT) {
        const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        PROCESSENTRY32W entry{};
        entry.dwSize = sizeof entry;
        bool found = false;
        for (BOOL more = Process32FirstW(snapshot, &entry); more != 0 && !found;
             more = Process32NextW(snapshot, &entry))
            found = entry.th32ParentProcessID == id;
        CloseHandle(snapshot);
        if (found)
            return;
    }
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    const int first = mode == L"explorer" ? 4 : 3;
    if (argc <= first) {
        std::fputs("usage: starter.exe console|detached|leaky|stop REPORT COMMAND...\n"
                   "       starter.exe explorer REPORT READY COMMAND...\n",
                   stderr);
        return 2;
    }
    const HANDLE own_out = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE own_err = GetStdHandle(STD_ERROR_HANDLE);
    if (mode == L"console" || mode == L"stop") {
        FreeConsole();
        AllocConsole();
    }
    const HANDLE nul = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   &inheritable, OPEN_EXISTING, 0, nullptr);
    std::vector<PROCESS_INFORMATION> started;
    for (int i = first; i < argc; ++i) {
        STARTUPINFOW si{};
        si.cb = sizeof si;
        DWORD flags = 0;
        if (mode == L"detached") {
            flags = DETACHED_PROCESS;
            si.dwFlags = STARTF_USESTDHANDLES;
            si.hStdInput = si.hStdOutput = si.hStdError = nul;
        } else if (mode == L"explorer") {
            flags = CREATE_NEW_CONSOLE;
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
        if (CreateProcessW(nullptr, argv[i], nullptr, nullptr, mode != L"console", flags, nullptr, nullptr,
                           &si, &pi) == 0) {
            std::fwprintf(stderr, L"starter.exe: could not start %ls, error %lu\n", argv[i], GetLastError());
            return 2;
        }
        started.push_back(pi);
    }
    if (mode == L"stop") {
        for (const PROCESS_INFORMATION& pi : started)
            wait_for_a_child(pi.hProcess, pi.dwProcessId);
        GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    }
    std::wstring report;
    DWORD code = 0;
    for (const PROCESS_INFORMATION& pi : started) {
        if (mode == L"explorer" && !press_a_key(pi.hProcess, pi.dwProcessId, argv[3]))
            report += L"ended without waiting for a key\n";
        WaitForSingleObject(pi.hProcess, INFINITE);
        GetExitCodeProcess(pi.hProcess, &code);
        report += L"status " + std::to_wstring(code) + L"\n";
    }
    if (mode == L"console")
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
