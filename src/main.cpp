// SPDX-FileCopyrightText: 2026 the greet developers
// SPDX-License-Identifier: MIT
#include <csignal>
#include <cstdio>

int main()
{
    // A reader that has gone away, or a limit on the file's size, costs the
    // line, never the exit status.
#ifdef SIGPIPE
    (void)std::signal(SIGPIPE, SIG_IGN);
#endif
#ifdef SIGXFSZ
    (void)std::signal(SIGXFSZ, SIG_IGN);
#endif
    std::printf("Hello\n");
    return 0;
}
