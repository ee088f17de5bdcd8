// SPDX-FileCopyrightText: 2026 the greet developers
// SPDX-License-Identifier: MIT
// The smallest process this machine can start: no C runtime, only the exit
// system call (x86-64 Linux).
extern "C" [[noreturn]] void _start()
{
    asm volatile("syscall" : : "a"(231), "D"(0)); // exit_group(0)
    __builtin_unreachable();
}
