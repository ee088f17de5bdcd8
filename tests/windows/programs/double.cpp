// SPDX-FileCopyrightText: 2026 the greet developers
// SPDX-License-Identifier: MIT
// Wrong greet.exe for the test kit to reject, one for each GREET_DOUBLE_*
// definition: one that hangs after its line, one that exits 1, one that
// writes more than the line, one that writes to its error handle.
#include <windows.h>

#include <cstdio>

int main()
{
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
#endif
    return 0;
}
