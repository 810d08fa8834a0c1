/*
 * Measures one road in a child process. The parent runs its own executable again with the road's
 * arguments, collects the child's standard output through a pipe and parses six figures from it.
 * measureRoad repeats this each iteration and reports medians. In the child, RoadMeter records the
 * baseline when made, and finish prints the differences in the order runRoadProcess reads them.
 * That one line of text is all the two sides share.
 */
#include "road_process.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "processor_time.h"

extern char** environ;

namespace benchsupport {

namespace {

// A number of /proc/self/status: "VmRSS" and "VmHWM" in kB, "Threads".
int64_t statusField(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    // stoll skips the spaces after the key and stops at " kB", so "VmRSS:   1234 kB" gives 1234; a
    // missing key gives -1.
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::stoll(line.substr(key.size()));
    return -1;
}

int64_t pageFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return int64_t(usage.ru_minflt) + int64_t(usage.ru_majflt);
}

// The steady clock cannot jump when the system clock is set.
int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

bool runRoadProcess(const std::vector<std::string>& arguments, RoadFigures& figures) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, standard output becomes the pipe's write end, and the read end, which the
    // child does not use, is closed.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<std::string> args = {self};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // args stays alive until posix_spawn returns, so these pointers into it remain valid for the
    // call.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end before reading; otherwise read would never see end of file,
    // since a writer would still be open.
    close(pipeFds[1]);
    std::string out;
    char buffer[256];
    // Reading to end of file before waitpid keeps a child with more output than the pipe holds
    // from blocking.
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, size_t(n));
    close(pipeFds[0]);
    int status = 0;
    // spawned is tested first, so waitpid never runs with an unset pid; a child killed by a signal
    // or exiting nonzero counts as failed.
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    std::istringstream line(out);
    // Fewer than six parsable fields make the stream fail, and the call returns false.
    return bool(line >> figures.peakKb >> figures.seconds >> figures.shown >> figures.faults >> figures.cpuSeconds >>
                figures.threads);
}

RoadMeter::RoadMeter() {
    std::ofstream("/proc/self/clear_refs") << "5";  // the high-water mark starts again here
    baseKb_ = statusField("VmRSS");
    startFaults_ = pageFaults();
    startCpu_ = processSeconds();
    startNs_ = nowNs();
}

void RoadMeter::finish(bool shown) const {
    const double seconds = double(nowNs() - startNs_) / 1e9;
    const int64_t faults = pageFaults() - startFaults_;
    const double cpu = processSeconds() - startCpu_;
    // The high-water mark was reset in the constructor, so VmHWM 250000 kB against a base of 50000
    // kB reports 200000 kB.
    const int64_t peak = statusField("VmHWM") - baseKb_;
    std::printf("%lld %.6f %d %lld %.6f %lld\n", static_cast<long long>(peak), seconds, shown ? 1 : 0,
                static_cast<long long>(faults), cpu, static_cast<long long>(statusField("Threads")));
    std::fflush(stdout);
    // _Exit runs no destructors or exit handlers, so stdout is flushed above or the line would be
    // lost.
    std::_Exit(0);
}

void measureRoad(benchmark::State& state, const std::vector<std::string>& arguments, double pictureMb) {
    std::vector<std::string> args = {"--road"};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<RoadFigures> runs;
    for (auto _ : state) {
        RoadFigures figures;
        if (!runRoadProcess(args, figures)) {
            state.SkipWithError("the road's process failed");
            return;
        }
        // The iteration's time is the child's own road time, leaving out process start and exit.
        state.SetIterationTime(figures.seconds);
        runs.push_back(figures);
    }
    // The median of one figure over the runs.
    const auto median = [&](auto figure) {
        std::vector<double> values;
        for (const RoadFigures& r : runs) values.push_back(double(figure(r)));
        std::sort(values.begin(), values.end());
        const size_t n = values.size();
        // Sorted values 1, 2, 3, 4 give (2 + 3) / 2 = 2.5, an odd count gives the middle value,
        // and no runs give 0.
        return n == 0 ? 0.0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    };
    // Kilobytes to decimal megabytes: 200000 kB * 1024 / 1e6 = 204.8 MB.
    const double peakMb = median([](const RoadFigures& r) { return r.peakKb; }) * 1024 / 1e6;
    state.counters["peak_MB"] = peakMb;
    state.counters["picture_MB"] = pictureMb;
    // For example, 204.8 MB against a 48 MB picture gives 4.27 copies.
    state.counters["copies"] = peakMb / pictureMb;
    state.counters["shown"] = median([](const RoadFigures& r) { return r.shown; });
    state.counters["faults_k"] = median([](const RoadFigures& r) { return r.faults; }) / 1e3;
    state.counters["cpu_ms"] = median([](const RoadFigures& r) { return r.cpuSeconds; }) * 1e3;
    state.counters["threads"] = median([](const RoadFigures& r) { return r.threads; });
}

// argc > 1 is checked first, so argv[1] is only read when it exists.
bool isRoadProcess(int argc, char** argv) { return argc > 1 && std::string(argv[1]) == "--road"; }

}  // namespace benchsupport
