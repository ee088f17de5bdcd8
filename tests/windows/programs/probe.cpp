// SPDX-FileCopyrightText: 2026 the greet developers
// SPDX-License-Identifier: MIT
// A local array, which the stack protector guards, and a copy into it of a
// string of unknown length, which fortify checks.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    char text[64];
    std::strcpy(text, argc > 1 ? argv[1] : "Hello");
    std::printf("%s\n", text);
    return 0;
}
