// SPDX-FileCopyrightText: 2026 the greet developers
// SPDX-License-Identifier: MIT
// The least any program that prints the line can do: one write of its six
// bytes and the exit system call, with no C runtime (x86-64 Linux).
extern "C" [[noreturn]] void _start()
{
    static const char line[] = "Hello\n";
    long result = 0;
    asm volatile("syscall"
                 : "=a"(result)
                 : "a"(1), "D"(1), "S"(line), "d"(sizeof line - 1)
                 : "rcx", "r11", "memory");
    asm volatile("syscall" : : "a"(231), "D"(0)); // exit_group(0)
    __builtin_unreachable();
}
