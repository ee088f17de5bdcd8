// SPDX-FileCopyrightText: 2026 the greet developers
// SPDX-License-Identifier: MIT
// How greet.exe's line leaves and how Ctrl-C ends it, on Windows alone.
// Wine's msvcrt flushes the streams at PROCESS_DETACH, inside ExitProcess,
// under the loader's lock: blocked there on a full pipe, no thread of a
// console control handler can start (Wine starts one per event), and Ctrl-C
// would not end it. Flushed at exit instead, the line still leaves in one
// write, before ExitProcess. Microsoft's exit() flushes before the process
// ends, so on Windows this early flush is harmless and changes nothing. And
// Ctrl-C or Ctrl-Break ends greet.exe with the code Windows' own handler
// gives, without ExitProcess, where Wine's flush would wait on the stream
// that the ended write holds.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

BOOL WINAPI end_at_once(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(STATUS_CONTROL_C_EXIT));
    return TRUE;
}

void flush() { (void)std::fflush(stdout); }

[[maybe_unused]] const int registered = (SetConsoleCtrlHandler(end_at_once, TRUE), std::atexit(flush));

} // namespace
