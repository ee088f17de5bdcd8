#include <csignal>
#include <cstdio>

int main()
{
#ifdef SIGPIPE
    // A reader that has gone away costs the line, never the exit status.
    (void)std::signal(SIGPIPE, SIG_IGN);
#endif
    std::printf("Hello\n");
    return 0;
}
