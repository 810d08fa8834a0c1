/*
 * Times a call in pairs, once with the row bands limited to one thread and once with setting 0
 * (all their threads), and keeps the medians of each side's wall and processor milliseconds and of
 * each pair's own ratios. During a threads call, helpers that woke are counted from the change in
 * each other thread's context switches in /proc. BusyProcesses forks spinning children that its
 * destructor kills and reaps. timePairs always leaves the row bands at setting 0.
 */
#include "thread_pairs.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "platform/sys/row_bands.h"
#include "processor_time.h"

namespace fxtest {

namespace {

// The context switches so far of each thread but this one, by thread id: a helper whose
// count moved during a call woke for it.
std::map<std::string, long> helperSwitches() {
    std::map<std::string, long> switches;
    const std::string self = std::to_string(gettid());
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        if (task.path().filename() == self) continue;
        std::ifstream status(task.path() / "status");
        long count = 0;
        // Matches both the voluntary and the nonvoluntary lines, so the count is their sum.
        for (std::string line; std::getline(status, line);)
            if (line.find("ctxt_switches:") != std::string::npos) count += std::stol(line.substr(line.find(':') + 1));
        switches[task.path().filename().string()] = count;
    }
    return switches;
}

// A thread that appears only in `after` counts as woken; a thread that has gone away is not
// counted.
int helpersWoken(const std::map<std::string, long>& before, const std::map<std::string, long>& after) {
    int woken = 0;
    for (const auto& [id, count] : after) {
        const auto it = before.find(id);
        woken += it == before.end() || it->second != count;
    }
    return woken;
}

}  // namespace

// An even count averages the middle two, so {1, 2, 3, 4} gives 2.5; -1 on empty is what the
// summaries read as "missing".
double median(std::vector<double> values) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    const size_t half = values.size() / 2;
    return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
}

PairFigures timePairs(const std::function<void()>& call, int samples, double pauseMs) {
    const auto pause = std::chrono::duration<double, std::milli>(pauseMs);
    std::vector<double> wall[2], cpu[2];
    PairFigures figures;
    figures.allThreads = sys::rowBandThreads();
    auto once = [&](int side, bool timed) {
        sys::setRowBandThreads(side == 0 ? 1 : 0);
        const auto switches = side == 1 && timed ? helperSwitches() : std::map<std::string, long>{};
        const double processorBefore = benchsupport::processSeconds();
        const auto before = std::chrono::steady_clock::now();
        call();
        const auto after = std::chrono::steady_clock::now();
        // The pause falls inside the processor span, so helpers' work after the call returns is
        // charged to that call.
        std::this_thread::sleep_for(pause);
        const double processor = benchsupport::processSeconds() - processorBefore;
        if (!timed) return;
        wall[side].push_back(std::chrono::duration<double, std::milli>(after - before).count());
        cpu[side].push_back(processor * 1e3);
        // One counts the calling thread, so 1 means no helper woke.
        if (side == 1) figures.usedThreads = std::max(figures.usedThreads, 1 + helpersWoken(switches, helperSwitches()));
    };
    // One untimed call on each side comes first, so neither side's timings include a first call.
    once(0, false);
    once(1, false);
    std::vector<double> wallRatios, cpuRatios;
    for (int k = 0; k < samples; ++k) {
        // Even k times one thread first and odd k threads first, so neither side always runs
        // first; the pair's ratio then uses each side's last figure.
        once(k % 2, true);
        once(1 - k % 2, true);
        // A pair whose one-thread figure is zero is left out of the ratios.
        if (wall[0].back() > 0) wallRatios.push_back(wall[1].back() / wall[0].back());
        if (cpu[0].back() > 0) cpuRatios.push_back(cpu[1].back() / cpu[0].back());
    }
    figures.wallRatio = median(wallRatios);
    figures.cpuRatio = median(cpuRatios);
    sys::setRowBandThreads(0);
    figures.oneMs = median(wall[0]);
    figures.oneCpuMs = median(cpu[0]);
    figures.allMs = median(wall[1]);
    figures.allCpuMs = median(cpu[1]);
    figures.samples = samples;
    return figures;
}

BusyProcesses::BusyProcesses(int count) {
    const pid_t parent = getpid();
    for (int k = 0; k < count; ++k) {
        const pid_t id = fork();
        if (id == 0) {
            // Only a loop here: the parent's other threads are not in this process.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            // Covers a parent that ended before prctl took effect.
            if (getppid() != parent) _exit(0);
            // The empty asm with a memory clobber keeps the compiler from removing the loop.
            for (;;) __asm__ volatile("" ::: "memory");
        }
        // A failed fork (-1) is not kept, so the destructor never signals it.
        if (id > 0) ids_.push_back(id);
    }
}

BusyProcesses::~BusyProcesses() {
    for (const int id : ids_) kill(id, SIGKILL);
    for (const int id : ids_) waitpid(id, nullptr, 0);
}

std::string machineLoad() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return in ? one + " " + five + " " + fifteen : "unknown";
}

}  // namespace fxtest
