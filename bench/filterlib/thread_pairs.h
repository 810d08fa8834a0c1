#pragma once
// A call timed on one thread against the row bands' threads, side by side in turns, with a
// pause after every call as a slider leaves between its positions; wall time and the
// processor time of the whole process (every thread's, the helpers' after the call
// included), each the median of the samples. Busy processes beside it stand for a machine
// loaded with other work.

#include <functional>
#include <string>
#include <vector>

namespace fxtest {

struct PairFigures {
    double oneMs = -1, oneCpuMs = -1;  // on one thread
    double allMs = -1, allCpuMs = -1;  // on the row bands' threads
    int oneThreads = 1;
    int allThreads = 0;   // the most the row bands may use
    int usedThreads = 0;  // the most that woke for one call: the caller and its helpers
    int samples = 0;      // calls on each side
    // The median of each pair's own ratio, threads over one thread: the two calls of a pair
    // meet the same state of the machine, so this is steadier than a ratio of medians.
    double wallRatio = -1, cpuRatio = -1;
};

// Times call() `samples` times on each side after one call each to warm up; the sides take
// turns, and which goes first changes every time.
PairFigures timePairs(const std::function<void()>& call, int samples, double pauseMs = 5);

double median(std::vector<double> values);

// `count` processes that keep a core busy each until this is gone (or the program ends).
class BusyProcesses {
public:
    explicit BusyProcesses(int count);
    ~BusyProcesses();
    BusyProcesses(const BusyProcesses&) = delete;
    BusyProcesses& operator=(const BusyProcesses&) = delete;

private:
    std::vector<int> ids_;
};

// The first line of /proc/loadavg: the run queue averaged over 1, 5 and 15 minutes.
std::string machineLoad();

}  // namespace fxtest
