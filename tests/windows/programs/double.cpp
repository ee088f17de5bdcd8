// SPDX-FileCopyrightText: 2026 the greet developers
// SPDX-License-Identifier: MIT
// Wrong greet.exe for the test kit to reject, one for each GREET_DOUBLE_*
// definition: one that hangs after its line, one that exits 1, one that
// writes more than the line, one that writes to its error handle, one that
// crashes, and one that leaves a process running that holds its output. And
// one that is right unless it inherits handles beyond its standard ones,
// which it names on its error handle.
#include <windows.h>

#include <cstdio>

int main(int argc, char**)
{
#if defined(GREET_DOUBLE_leaves_child)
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
#else
    (void)argc;
#endif
    std::printf("Hello\n");
#if defined(GREET_DOUBLE_hang)
    std::fflush(stdout);
    Sleep(INFINITE);
#elif defined(GREET_DOUBLE_exit_1)
    return 1;
#elif defined(GREET_DOUBLE_more)
    std::printf("more\n");
#elif defined(GREET_DOUBLE_error_output)
    std::fputs("oops\n", stderr);
#elif defined(GREET_DOUBLE_inherits)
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
#elif defined(GREET_DOUBLE_crash)
    std::fflush(stdout);
    *static_cast<volatile int*>(nullptr) = 0;
#endif
    return 0;
}
