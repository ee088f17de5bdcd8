// SPDX-FileCopyrightText: 2026 the greet developers
// SPDX-License-Identifier: MIT
// A wrong greet.exe for the test kit to reject: each build of this file
// (MISTAKE names which) makes one mistake: it hangs after its line, exits 1,
// writes more than the line, writes to its error handle, crashes, or leaves a
// process running that holds its output. And `inherits` is right unless it
// inherits handles beyond its standard ones, which it names on its error
// handle.
#include <windows.h>

#include <cstdio>
#include <string_view>

int main(int argc, char**)
{
    constexpr std::string_view mistake = MISTAKE;
    if (mistake == "leaves_child") {
        // The process left behind: this program again, with an argument.
        if (argc > 1) {
            Sleep(INFINITE);
            return 0;
        }
        wchar_t self[MAX_PATH];
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        wchar_t command[] = L"child child";
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        if (CreateProcessW(self, command, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi) == 0)
            return 2;
    }
    std::printf("Hello\n");
    if (mistake == "hang") {
        std::fflush(stdout);
        Sleep(INFINITE);
    } else if (mistake == "exit_1") {
        return 1;
    } else if (mistake == "more") {
        std::printf("more\n");
    } else if (mistake == "error_output") {
        std::fputs("oops\n", stderr);
    } else if (mistake == "inherits") {
        // An inherited handle keeps its flag; those a process opens itself have it cleared.
        int inherited = 0;
        for (ULONG_PTR value = 4; value < 0x10000; value += 4) {
            const auto handle = reinterpret_cast<HANDLE>(value);
            DWORD flags = 0;
            if (GetHandleInformation(handle, &flags) != 0 && (flags & HANDLE_FLAG_INHERIT) != 0 &&
                handle != GetStdHandle(STD_INPUT_HANDLE) && handle != GetStdHandle(STD_OUTPUT_HANDLE) &&
                handle != GetStdHandle(STD_ERROR_HANDLE))
                ++inherited;
        }
        if (inherited > 0)
            std::fprintf(stderr, "inherited %d handles\n", inherited);
    } else if (mistake == "crash") {
        std::fflush(stdout);
        *static_cast<volatile int*>(nullptr) = 0;
    }
    return 0;
}
