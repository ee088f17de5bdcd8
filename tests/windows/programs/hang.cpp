// SPDX-FileCopyrightText: 2026 the greet developers
// SPDX-License-Identifier: MIT
// A greet.exe that hangs: it prints the line, then never ends. The test kit
// must end it and what it was started by, in every case.
#include <windows.h>

#include <cstdio>

int main()
{
    std::printf("Hello\n");
    std::fflush(stdout);
    Sleep(INFINITE);
}
