// SPDX-FileCopyrightText: 2026 the greet developers
// SPDX-License-Identifier: MIT
// The cost of one whole run of greet, against what bounds it from below: the
// smallest process this machine can start, the least a program that prints
// the line can do, and an empty main linked as greet is; and greet linked to
// the shared C library against an empty main linked the same way. For each:
// wall time per run (start, drain the output pipe, reap), instructions
// executed (callgrind), peak resident memory and file size.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Variant {
    const char* name;
    const char* path;
};

// From the build.
const std::vector<Variant> candidates = {
    {"exit_only", EXIT_ONLY_PROGRAM},
    {"write_only", WRITE_ONLY_PROGRAM},
    {"empty_main", EMPTY_MAIN_PROGRAM},
    {"greet", GREET_PROGRAM},
    {"empty_main_dynamic", EMPTY_MAIN_DYNAMIC_PROGRAM},
    {"greet_dynamic", GREET_DYNAMIC_PROGRAM},
};
// The floors are built only where they can be (x86-64).
const std::vector<Variant> variants = [] {
    std::vector<Variant> built;
    for (const Variant& v : candidates)
        if (*v.path != '\0')
            built.push_back(v);
    return built;
}();

struct Child {
    pid_t pid;
    int output; // read end of the pipe that the child's stdout or stderr is on
};

// Every run gets this environment, fixed and small: the C library's start-up
// reads each variable, so an inherited one would change what is measured.
std::vector<std::string> run_environment = {"PATH=/usr/bin:/bin", "LC_ALL=C"};

// run_environment as execve takes it.
std::vector<char*> run_envp()
{
    std::vector<char*> env;
    env.reserve(run_environment.size() + 1);
    for (std::string& var : run_environment)
        env.push_back(var.data());
    env.push_back(nullptr);
    return env;
}

// Starts argv with `stream` on a pipe and the other standard output on
// /dev/null, with posix_spawn (a clone that shares the parent's memory until
// exec, as vfork does): what that costs is the exit_only row.
Child start(const std::vector<const char*>& argv, int stream)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error(std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], stream);
    posix_spawn_file_actions_addopen(&actions, stream == STDOUT_FILENO ? STDERR_FILENO : STDOUT_FILENO,
                                     "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const char* a : argv)
        args.push_back(const_cast<char*>(a));
    args.push_back(nullptr);
    pid_t pid = -1;
    std::vector<char*> env = run_envp();
    const int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (error != 0)
        throw std::runtime_error(std::string(argv[0]) + ": " + std::strerror(error));
    return {pid, fds[0]};
}

std::string drain(int fd)
{
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    return text;
}

// One whole run: start, read stdout to its end, reap.
void whole_run(benchmark::State& state, const char* path)
{
    for (auto _ : state) {
        const Child child = start({path}, STDOUT_FILENO);
        drain(child.output);
        int status = 0;
        waitpid(child.pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("did not exit with status 0");
            break;
        }
    }
}

// Instructions executed in one run, as callgrind counts them: the same count
// every time, whatever else the machine is doing.
long long instructions(const char* path)
{
    const Child child =
        start({VALGRIND_PROGRAM, "--tool=callgrind", "--callgrind-out-file=/dev/null", path}, STDERR_FILENO);
    const std::string log = drain(child.output);
    waitpid(child.pid, nullptr, 0);
    const auto at = log.find("Collected : ");
    if (at == std::string::npos)
        throw std::runtime_error("no count from callgrind for " + std::string(path) + ":\n" + log);
    return std::stoll(log.substr(at + 12));
}

// The program's own peak resident memory in KiB, read from /proc when it is
// about to exit. (The rusage of a reaped child would also count the memory of
// the process it was started from, before exec replaced it.)
long peak_rss(const char* path)
{
    const pid_t pid = fork();
    if (pid == 0) {
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        const int null = ::open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        const std::vector<char*> env = run_envp();
        execle(path, path, nullptr, env.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0); // stopped at exec
    ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACEEXIT);
    ptrace(PTRACE_CONT, pid, nullptr, nullptr);
    waitpid(pid, &status, 0); // stopped at exit, its memory still mapped
    long kib = -1;
    std::ifstream file("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(file, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            kib = std::stol(line.substr(6));
    ptrace(PTRACE_CONT, pid, nullptr, nullptr);
    waitpid(pid, &status, 0);
    return kib;
}

long long file_size(const char* path)
{
    struct stat st {};
    return ::stat(path, &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

// Keeps the wall time per run of every repetition of every copy of each
// variant, for the median over them all; shows the aggregates of each copy.
class Reporter : public benchmark::ConsoleReporter {
public:
    [[nodiscard]] double median_us(const std::string& variant) const
    {
        std::vector<double> times = times_.at(variant);
        std::nth_element(times.begin(), times.begin() + static_cast<long>(times.size() / 2), times.end());
        return times[times.size() / 2];
    }

    void ReportRuns(const std::vector<Run>& reports) override
    {
        std::vector<Run> aggregates;
        for (const Run& run : reports) {
            const std::string& name = run.run_name.function_name;
            if (run.run_type == Run::RT_Iteration)
                times_[name.substr(0, name.find('/'))].push_back(run.GetAdjustedRealTime());
            else
                aggregates.push_back(run);
        }
        ConsoleReporter::ReportRuns(aggregates);
    }

private:
    std::map<std::string, std::vector<double>> times_;
};

// Copies of each variant's file, byte for byte, in a scratch folder: the
// position of a file on disk and in the page cache moves its times by a few
// per cent, and the copies spread that over the variants alike. Each is read
// whole once, so that every file starts in the same page-cache state.
std::vector<std::string> copies_of(const Variant& v, const std::string& folder, int count)
{
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        const std::string path = folder + "/" + v.name + "-" + std::to_string(i);
        std::filesystem::copy_file(v.path, path, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        std::ifstream in(path, std::ios::binary);
        std::string whole((std::istreambuf_iterator<char>(in)), {});
        paths.push_back(path);
    }
    return paths;
}

std::string ratio(double value, double base)
{
    if (base <= 0)
        return "-";
    std::ostringstream text;
    text << std::fixed << std::setprecision(2) << value / base << 'x';
    return text.str();
}

} // namespace

int main(int argc, char** argv)
{
    const std::string folder =
        std::filesystem::temp_directory_path() / ("greet-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::vector<std::vector<std::string>> copies;
    copies.reserve(variants.size());
    for (const Variant& v : variants) {
        copies.push_back(copies_of(v, folder, 3));
        for (size_t i = 0; i < copies.back().size(); ++i)
            benchmark::RegisterBenchmark((std::string(v.name) + "/copy:" + std::to_string(i)).c_str(),
                                         whole_run, copies.back()[i].c_str())
                ->Unit(benchmark::kMicrosecond)
                ->UseRealTime()
                ->MinTime(0.1)
                ->Repetitions(9);
    }

    // The repetitions of all copies of all variants take turns in an order
    // shuffled anew each round, so that a busy moment of the machine, and
    // the place in the round, fall on all of them alike.
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    struct Row {
        double us;
        long long instructions;
        long peak_kib;
        long long bytes;
    };
    std::map<std::string, Row> rows;
    for (const Variant& v : variants)
        rows[v.name] = {reporter.median_us(v.name), instructions(v.path), peak_rss(v.path),
                        file_size(v.path)};
    std::filesystem::remove_all(folder);
    // Each row against greet: how many times the variant greet costs.
    const Row& greet = rows["greet"];
    std::printf("\n%-18s %12s %10s %13s %10s %9s %10s %9s\n", "variant", "wall/run us", "greet/this",
                "instructions", "greet/this", "peak KiB", "greet/this", "bytes");
    for (const Variant& v : variants) {
        const Row& r = rows[v.name];
        std::printf(
            "%-18s %12.1f %10s %13lld %10s %9ld %10s %9lld\n", v.name, r.us, ratio(greet.us, r.us).c_str(),
            r.instructions,
            ratio(static_cast<double>(greet.instructions), static_cast<double>(r.instructions)).c_str(),
            r.peak_kib, ratio(static_cast<double>(greet.peak_kib), static_cast<double>(r.peak_kib)).c_str(),
            r.bytes);
    }
    // What greet adds to the C library's start-up, linked either way.
    std::printf("\n%-18s %12s %13s\n", "over an empty main", "wall/run", "instructions");
    for (const auto& [program, floor] :
         {std::pair{"greet", "empty_main"}, {"greet_dynamic", "empty_main_dynamic"}})
        std::printf("%-18s %12s %13s\n", program, ratio(rows[program].us, rows[floor].us).c_str(),
                    ratio(static_cast<double>(rows[program].instructions),
                          static_cast<double>(rows[floor].instructions))
                        .c_str());
    return 0;
}
