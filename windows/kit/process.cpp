// SPDX-FileCopyrightText: 2026 the greet developers
// SPDX-License-Identifier: MIT
#include "process.hpp"

#include <tlhelp32.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace kit {

namespace {

    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    // With FILE_SHARE_DELETE, end_now can remove a file that is still open.
    constexpr DWORD all_sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    // Held while a start is half done: a child made but not yet in its job would
    // outlive this program's end, and this program's standard handles are
    // another's.
    std::mutex starting;
    // What end_now must end and remove: the jobs alive, the files of %TEMP%.
    std::mutex registry;
    std::vector<Job*> jobs;
    std::vector<std::wstring> files;
    // The console and the mode that set_console_mode found there.
    HANDLE changed_console = nullptr;
    DWORD original_mode = 0;

    // Reads until a read fails or gives no bytes, so an error midway yields the text so far rather
    // than an exception.
    std::string drain(const Handle& file)
    {
        std::string text;
        char buffer[4096];
        DWORD n = 0;
        while (ReadFile(file.get(), buffer, sizeof buffer, &n, nullptr) != 0 && n > 0)
            text.append(buffer, n);
        return text;
    }

} // namespace

// Leaves null behind, so a second call, or the destructor after a move, closes nothing twice.
void Handle::reset()
{
    if (valid())
        CloseHandle(h_);
    h_ = nullptr;
}

// Converts each char by itself without decoding, so the text has to be ASCII: a two-byte UTF-8
// character would become two wide ones.
std::wstring widen(const std::string& text) { return {text.begin(), text.end()}; }

std::string narrow(const std::wstring& text)
{
    // With length -1 the count includes the ending null: "ab" gives 3, and dropping the last byte
    // below leaves 2.
    std::string bytes(
        static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr)),
        '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, bytes.data(), static_cast<int>(bytes.size()), nullptr,
                        nullptr);
    bytes.pop_back();
    return bytes;
}

std::wstring from_utf8(const std::string& text)
{
    std::wstring wide(static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, text.data(),
                                                              static_cast<int>(text.size()), nullptr, 0)),
                      L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                        static_cast<int>(wide.size()));
    return wide;
}

void write_line(HANDLE to, const std::string& line)
{
    DWORD written = 0;
    if (is_console(to)) {
        const std::wstring text = from_utf8(line) + L"\r\n";
        WriteConsoleW(to, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    } else {
        const std::string bytes = line + "\r\n";
        WriteFile(to, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    }
}

std::string failed(const std::string& what) { return what + ", error " + std::to_string(GetLastError()); }

Pipe make_pipe()
{
    HANDLE r = nullptr;
    HANDLE w = nullptr;
    if (CreatePipe(&r, &w, &inheritable, 0) == 0)
        throw std::runtime_error(failed("could not make a pipe"));
    // CreatePipe gives both ends the same attributes. A child holding a copy of the read end would
    // keep the pipe from breaking when this program closes its own.
    SetHandleInformation(r, HANDLE_FLAG_INHERIT, 0);
    return {Handle(r), Handle(w)};
}

void fill(const Pipe& pipe)
{
    DWORD mode = PIPE_NOWAIT;
    if (SetNamedPipeHandleState(pipe.write.get(), &mode, nullptr, nullptr) == 0)
        throw std::runtime_error(failed("could not fill a pipe without waiting"));
    const std::string filler(4096, 'x');
    DWORD written = 0;
    // In no-wait mode a write to a full pipe succeeds with zero bytes written, so the count ends
    // the loop, not the result.
    while (WriteFile(pipe.write.get(), filler.data(), static_cast<DWORD>(filler.size()), &written, nullptr) !=
               0 &&
           written > 0) {}
    // The mode belongs to the pipe end, not to this handle value: a child that inherits it would
    // otherwise have its writes return at once instead of blocking.
    mode = PIPE_WAIT;
    if (SetNamedPipeHandleState(pipe.write.get(), &mode, nullptr, nullptr) == 0)
        throw std::runtime_error(failed("could not make a pipe wait again"));
}

std::string Read::text() const
{
    std::string all;
    for (const std::string& chunk : chunks)
        all += chunk;
    return all;
}

// Peeks before each read, because ReadFile on an empty pipe would block for as long as a writer
// lives and the bound could not be kept.
Read read_pipe(const Handle& pipe, DWORD since)
{
    Read read;
    for (;;) {
        DWORD available = 0;
        // The peek fails once the pipe is empty and its last writer is gone; that is the normal
        // end, and open stays false.
        if (PeekNamedPipe(pipe.get(), nullptr, 0, nullptr, &available, nullptr) == 0)
            return read;
        if (available == 0) {
            // The time is checked only while the pipe is empty, so waiting data is still taken
            // after the bound. Unsigned subtraction survives the tick counter's wrap: from
            // 0xFFFFFF00 to 0x100 is 512 ms.
            read.open = GetTickCount() - since >= bound_ms;
            if (read.open)
                return read;
            Sleep(1);
            continue;
        }
        char buffer[4096];
        DWORD n = 0;
        // A message longer than the buffer arrives in pieces, each its own chunk: 5000 bytes give
        // 4096 and then 904.
        if (ReadFile(pipe.get(), buffer, sizeof buffer, &n, nullptr) == 0 &&
            GetLastError() != ERROR_MORE_DATA)
            return read;
        read.chunks.emplace_back(buffer, n);
    }
}

std::wstring temp_folder()
{
    wchar_t dir[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, dir);
    // GetTempPathW returns 0 on failure and the needed size when the buffer is too small; both
    // give an empty string.
    return n > 0 && n <= MAX_PATH ? std::wstring(dir, n) : std::wstring();
}

std::wstring temp_variable()
{
    for (const wchar_t* name : {L"TMP", L"TEMP", L"USERPROFILE"})
        if (GetEnvironmentVariableW(name, nullptr, 0) > 0)
            return L"%" + std::wstring(name) + L"%";
    return L"the Windows folder";
}

TempFile::TempFile(const std::string& name, bool made)
    : path(temp_folder() + L"greet-" + std::to_wstring(GetCurrentProcessId()) + L"-" + widen(name))
{
    DeleteFileW(path.c_str());
    const std::scoped_lock lock(registry);
    files.push_back(path);
    if (made) {
        held_ = Handle(CreateFileW(path.c_str(), GENERIC_WRITE, all_sharing, nullptr, CREATE_NEW,
                                   FILE_FLAG_DELETE_ON_CLOSE, nullptr));
        if (!held_.valid())
            throw std::runtime_error(failed("could not make " + narrow(path)));
    }
}

TempFile::~TempFile()
{
    DeleteFileW(path.c_str());
    const std::scoped_lock lock(registry);
    std::erase(files, path);
}

std::string read_file(const std::wstring& path)
{
    const Handle file(
        CreateFileW(path.c_str(), GENERIC_READ, all_sharing, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file.valid())
        return "(no file)";
    return drain(file);
}

Handle open_file(const std::wstring& path, DWORD access, DWORD disposition)
{
    // Once end_now has begun, no file is made again after it removed it.
    const std::scoped_lock lock(registry);
    Handle file(CreateFileW(path.c_str(), access, all_sharing, &inheritable, disposition, 0, nullptr));
    if (!file.valid())
        throw std::runtime_error(failed("could not open " + narrow(path)));
    return file;
}

bool windows_8_or_later()
{
    using Get = LONG(WINAPI*)(OSVERSIONINFOW*);
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    const auto get = reinterpret_cast<Get>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
    return get == nullptr || get(&version) != 0 || version.dwMajorVersion > 6 ||
        (version.dwMajorVersion == 6 && version.dwMinorVersion >= 2);
}

Nesting nesting()
{
    static const Nesting found = [] {
        BOOL in_job = FALSE;
        if (IsProcessInJob(GetCurrentProcess(), nullptr, &in_job) == 0 || in_job == FALSE ||
            windows_8_or_later())
            return Nesting::Nests;
        // A null handle: the job of this program. Wine's answer has no flag
        // set whatever the job's are; so where neither breakaway is allowed
        // by it, a start of this program, suspended and ended at once, tells
        // whether a child can break away, or is outside the job anyway.
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        QueryInformationJobObject(nullptr, JobObjectExtendedLimitInformation, &limits, sizeof limits,
                                  nullptr);
        const DWORD flags = limits.BasicLimitInformation.LimitFlags;
        if ((flags & JOB_OBJECT_LIMIT_SILENT_BREAKAWAY_OK) != 0)
            return Nesting::Silent;
        if ((flags & JOB_OBJECT_LIMIT_BREAKAWAY_OK) != 0)
            return Nesting::Breakaway;
        const std::wstring self = own_path();
        for (const DWORD breakaway : {DWORD{CREATE_BREAKAWAY_FROM_JOB}, DWORD{0}}) {
            STARTUPINFOW si{};
            si.cb = sizeof si;
            PROCESS_INFORMATION pi{};
            std::wstring command = L"greet-tests.exe";
            if (CreateProcessW(self.c_str(), command.data(), nullptr, nullptr, FALSE,
                               CREATE_SUSPENDED | DETACHED_PROCESS | breakaway, nullptr, nullptr, &si,
                               &pi) == 0)
                continue;
            const Handle process(pi.hProcess);
            const Handle thread(pi.hThread);
            BOOL child_in_job = TRUE;
            IsProcessInJob(process.get(), nullptr, &child_in_job);
            TerminateProcess(process.get(), 1);
            if (child_in_job == FALSE)
                return breakaway == 0 ? Nesting::Silent : Nesting::Breakaway;
        }
        return Nesting::Tree;
    }();
    return found;
}

namespace {

    FILETIME started_at(HANDLE process)
    {
        FILETIME times[4]{};
        GetProcessTimes(process, &times[0], &times[1], &times[2], &times[3]);
        return times[0];
    }

    // The processes of the trees of ROOTS still running, by their ids: each
    // whose parent is in the tree and started before it (an id is used again
    // once its process has gone).
    std::vector<DWORD> tree(const std::vector<Handle>& roots)
    {
        std::vector<std::pair<DWORD, FILETIME>> found;
        for (const Handle& root : roots)
            found.emplace_back(GetProcessId(root.get()), started_at(root.get()));
        std::vector<PROCESSENTRY32W> all;
        const Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
        PROCESSENTRY32W entry{};
        entry.dwSize = sizeof entry;
        for (BOOL more = Process32FirstW(snapshot.get(), &entry); more != 0;
             more = Process32NextW(snapshot.get(), &entry))
            all.push_back(entry);
        for (size_t grown = 1; grown > 0;) {
            grown = 0;
            for (const PROCESSENTRY32W& process : all) {
                const auto parent =
                    std::ranges::find(found, process.th32ParentProcessID, &std::pair<DWORD, FILETIME>::first);
                if (parent == found.end() ||
                    std::ranges::count(found, process.th32ProcessID, &std::pair<DWORD, FILETIME>::first) > 0)
                    continue;
                const Handle child(
                    OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process.th32ProcessID));
                const FILETIME since = started_at(child.get());
                if (child.valid() && CompareFileTime(&parent->second, &since) <= 0) {
                    found.emplace_back(process.th32ProcessID, since);
                    ++grown;
                }
            }
        }
        std::vector<DWORD> running;
        for (const auto& [id, since] : found) {
            const Handle process(OpenProcess(SYNCHRONIZE, FALSE, id));
            if (process.valid() && WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT)
                running.push_back(id);
        }
        return running;
    }

} // namespace

Job::Job() : job_(CreateJobObjectW(nullptr, nullptr))
{
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags =
        JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
    if (job_.get() == nullptr ||
        SetInformationJobObject(job_.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits) == 0)
        throw std::runtime_error(failed("could not make a job object"));
    const std::scoped_lock lock(registry);
    jobs.push_back(this);
}

Job::~Job()
{
    {
        const std::scoped_lock lock(registry);
        std::erase(jobs, this);
    }
    end();
}

void Job::add(const PROCESS_INFORMATION& process)
{
    HANDLE root = nullptr;
    if (nesting() == Nesting::Tree) {
        // Held, so that its id is not another's while the tree is ended.
        DuplicateHandle(GetCurrentProcess(), process.hProcess, GetCurrentProcess(), &root, 0, FALSE,
                        DUPLICATE_SAME_ACCESS);
        roots_.emplace_back(root);
    } else if (AssignProcessToJobObject(job_.get(), process.hProcess) == 0)
        throw std::runtime_error(failed("could not put a process in a job object"));
}

DWORD Job::active() const
{
    if (nesting() == Nesting::Tree)
        return static_cast<DWORD>(tree(roots_).size());
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info{};
    QueryInformationJobObject(job_.get(), JobObjectBasicAccountingInformation, &info, sizeof info, nullptr);
    return info.ActiveProcesses;
}

DWORD Job::running() const
{
    const DWORD since = GetTickCount();
    while (active() > 0 && GetTickCount() - since < 5000)
        Sleep(10);
    return active();
}

void Job::end() const
{
    TerminateJobObject(job_.get(), 1);
    const DWORD since = GetTickCount();
    for (;;) {
        if (nesting() == Nesting::Tree)
            for (const DWORD id : tree(roots_)) {
                const Handle process(OpenProcess(PROCESS_TERMINATE, FALSE, id));
                TerminateProcess(process.get(), 1);
            }
        if (active() == 0 || GetTickCount() - since >= bound_ms)
            return;
        Sleep(10);
    }
}

Child start(const Launch& launch, Job* job)
{
    const std::scoped_lock lock(starting);
    STARTUPINFOEXW si{};
    si.StartupInfo.cb = sizeof si;
    if (launch.hidden) {
        si.StartupInfo.dwFlags = STARTF_USESHOWWINDOW;
        si.StartupInfo.wShowWindow = SW_HIDE;
    }
    // The child inherits only its standard handles, by a handle list, which
    // needs bInheritHandles TRUE. Before Windows 8 a console handle is none
    // of the kernel's: the list cannot hold it, and the console passes on
    // the inheritable ones itself.
    std::vector<HANDLE> inherited;
    const auto inherit = [&](HANDLE h) {
        if (h != nullptr && h != INVALID_HANDLE_VALUE && std::ranges::count(inherited, h) == 0 &&
            (windows_8_or_later() || !is_console(h)))
            inherited.push_back(h);
    };
    if (launch.screen == nullptr) {
        si.StartupInfo.dwFlags |= STARTF_USESTDHANDLES;
        si.StartupInfo.hStdInput = launch.in;
        si.StartupInfo.hStdOutput = launch.out;
        si.StartupInfo.hStdError = launch.err;
        for (HANDLE h : {launch.in, launch.out, launch.err})
            inherit(h);
    } else {
        inherit(launch.screen);
        DWORD flags = 0;
        const HANDLE own_in = GetStdHandle(STD_INPUT_HANDLE);
        if (GetHandleInformation(own_in, &flags) != 0 && (flags & HANDLE_FLAG_INHERIT) != 0)
            inherit(own_in);
    }
    // A list holds one handle at least: NUL's, where the child gets none.
    Handle nul;
    if (inherited.empty()) {
        nul = Handle(CreateFileW(L"NUL", GENERIC_READ, all_sharing, &inheritable, OPEN_EXISTING, 0, nullptr));
        inherited.push_back(nul.get());
    }
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<char> attributes(size);
    si.lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
    InitializeProcThreadAttributeList(si.lpAttributeList, 1, 0, &size);
    const std::unique_ptr<_PROC_THREAD_ATTRIBUTE_LIST, decltype(&DeleteProcThreadAttributeList)> list(
        si.lpAttributeList, DeleteProcThreadAttributeList);
    UpdateProcThreadAttribute(si.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited.data(),
                              inherited.size() * sizeof(HANDLE), nullptr, nullptr);
    const HANDLE own_out = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE own_err = GetStdHandle(STD_ERROR_HANDLE);
    if (launch.screen != nullptr) {
        SetStdHandle(STD_OUTPUT_HANDLE, launch.screen);
        SetStdHandle(STD_ERROR_HANDLE, launch.screen);
    }
    const DWORD breakaway = job != nullptr && nesting() == Nesting::Breakaway ? CREATE_BREAKAWAY_FROM_JOB : 0;
    wchar_t empty_environment[] = {L'\0', L'\0'};
    std::wstring command = launch.command;
    PROCESS_INFORMATION pi{};
    const BOOL started =
        CreateProcessW(launch.application.c_str(), command.data(), nullptr, nullptr, TRUE,
                       CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT |
                           breakaway | launch.creation,
                       launch.empty_environment ? empty_environment : nullptr, nullptr, &si.StartupInfo, &pi);
    const std::string error = failed("could not start " + narrow(launch.application));
    SetStdHandle(STD_OUTPUT_HANDLE, own_out);
    SetStdHandle(STD_ERROR_HANDLE, own_err);
    if (started == 0)
        throw std::runtime_error(error);
    Child child{Handle(pi.hProcess), Handle(pi.hThread)};
    if (job != nullptr)
        job->add(pi);
    return child;
}

void end_now(HANDLE to, const std::string& said, UINT code)
{
    const std::scoped_lock lock(starting, registry);
    for (const Job* job : jobs)
        job->end();
    for (const std::wstring& file : files)
        DeleteFileW(file.c_str());
    restore_console_mode();
    write_line(to, said);
    TerminateProcess(GetCurrentProcess(), code);
}

bool wait_for(const Handle& process, DWORD ms, DWORD& code)
{
    // A failed wait also returns false, and code is then left untouched.
    if (WaitForSingleObject(process.get(), ms) != WAIT_OBJECT_0)
        return false;
    GetExitCodeProcess(process.get(), &code);
    return true;
}

std::wstring cmd_exe()
{
    wchar_t path[MAX_PATH];
    const DWORD n = GetEnvironmentVariableW(L"ComSpec", path, MAX_PATH);
    // The result is the length when the value fits but the needed size when it does not, so
    // anything from MAX_PATH up falls back to the system directory.
    if (n > 0 && n < MAX_PATH)
        return path;
    GetSystemDirectoryW(path, MAX_PATH);
    return std::wstring(path) + L"\\cmd.exe";
}

bool under_wine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

bool is_console(HANDLE handle)
{
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != 0;
}

bool attached_to_console()
{
    // CONOUT$ opens the console itself, even when standard output is redirected.
    const Handle out(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, 0, nullptr));
    return out.valid() && is_console(out.get());
}

Handle new_screen()
{
    return Handle(CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                            &inheritable, CONSOLE_TEXTMODE_BUFFER, nullptr));
}

bool takes_escapes()
{
    // The probe writes to a buffer of its own, so nothing shows on the user's screen; a console
    // that does not take the escape prints it and moves the cursor off column 0.
    const Handle screen = new_screen();
    DWORD mode = 0;
    GetConsoleMode(screen.get(), &mode);
    SetConsoleMode(screen.get(), mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    DWORD written = 0;
    WriteConsoleA(screen.get(), "\x1b[0m", 4, &written, nullptr);
    return read_screen(screen).cursor.X == 0;
}

bool set_console_mode(HANDLE console, DWORD mode)
{
    DWORD was = 0;
    if (GetConsoleMode(console, &was) == 0 || SetConsoleMode(console, mode) == 0)
        return false;
    if (changed_console == nullptr) {
        changed_console = console;
        original_mode = was;
    }
    return true;
}

void restore_console_mode()
{
    if (changed_console != nullptr)
        SetConsoleMode(changed_console, original_mode);
}

bool console_seen()
{
    const HWND window = GetConsoleWindow();
    USEROBJECTFLAGS station{};
    return window != nullptr && IsWindowVisible(window) != 0 &&
        GetUserObjectInformationW(GetProcessWindowStation(), UOI_FLAGS, &station, sizeof station, nullptr) !=
        0 &&
        (station.dwFlags & WSF_VISIBLE) != 0;
}

Screen read_screen(const Handle& screen)
{
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(screen.get(), &info);
    Screen seen{{}, info.dwCursorPosition};
    // The cursor's own row is left out: with the cursor on row 2, rows 0 and 1 are read, so an
    // unfinished last line is not seen.
    for (SHORT y = 0; y < info.dwCursorPosition.Y; ++y) {
        std::wstring row(static_cast<size_t>(info.dwSize.X), L' ');
        DWORD read = 0;
        ReadConsoleOutputCharacterW(screen.get(), row.data(), static_cast<DWORD>(row.size()), {0, y}, &read);
        row.resize(read);
        // In a blank row nothing is found, and npos + 1 wraps to 0, which leaves an empty string.
        row.erase(row.find_last_not_of(L' ') + 1);
        seen.rows.push_back(row);
    }
    return seen;
}

std::wstring own_path()
{
    std::wstring self(MAX_PATH, L'\0');
    DWORD n = 0;
    // A result equal to the buffer size means the path was cut short, so the buffer doubles, 260
    // to 520 and on, until it fits.
    while ((n = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()))) == self.size())
        self.resize(self.size() * 2);
    self.resize(n);
    return self;
}

std::wstring own_folder()
{
    const std::wstring self = own_path();
    return self.substr(0, self.find_last_of(L'\\') + 1);
}

std::wstring up(std::wstring folder, int levels)
{
    for (int i = 0; i < levels; ++i) {
        // Starting at size - 2 skips the ending backslash: "C:\a\b\" finds index 4 and becomes
        // "C:\a\", while "C:\" finds none and stops.
        const size_t parent = folder.find_last_of(L'\\', folder.size() - 2);
        if (parent == std::wstring::npos)
            break;
        folder.erase(parent + 1);
    }
    return folder;
}

} // namespace kit
