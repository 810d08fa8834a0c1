/*
 * Keeps every sample of every goal row in one map keyed by the row's name: sampled() fills it
 * while the benchmark library runs a row, and the summary functions read it afterwards.
 * registerRow sets manual time and a fixed iteration count, so the library's time is the wall time
 * sampled() measured. The summary must therefore run after the benchmarks; a row that never ran
 * gives -1 and prints "missing".
 */
#include "goal_rows.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <vector>

#include "thread_use.h"

namespace showbench {

namespace {

// A function-local static, built on first use and shared by every row, so registration order does
// not matter.
std::map<std::string, std::vector<Sample>>& samples() {
    static std::map<std::string, std::vector<Sample>> byName;
    return byName;
}

}  // namespace

void sampled(benchmark::State& state, const std::string& name, const std::function<void()>& body) {
    std::vector<Sample>& rows = samples()[name];
    for (auto _ : state) {
        // Made before the clock starts so its processor-time window covers all of body().
        const ThreadUse use;
        const auto start = std::chrono::steady_clock::now();
        body();
        const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        rows.push_back({wall, use.processorSeconds() * 1e3, use.threadsThatRan(), oneMinuteLoad()});
        // The library wants seconds: a 12.5 ms sample becomes 0.0125.
        state.SetIterationTime(wall / 1e3);
    }
}

void registerRow(const std::string& name, int samples, const std::function<void(benchmark::State&)>& body) {
    benchmark::RegisterBenchmark(name.c_str(), [body](benchmark::State& state) { body(state); })
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(samples);
}

double median(const std::string& name, double Sample::*which) {
    const auto it = samples().find(name);
    // -1 is the "did not run" mark that every caller tests with < 0.
    if (it == samples().end() || it->second.empty()) return -1;
    std::vector<double> values;
    for (const Sample& s : it->second) values.push_back(s.*which);
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // Even counts average the two middle values: {1, 2, 5, 9} gives 3.5.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string machineLoad() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    // A missing file or fewer than three fields fails the stream and gives "unknown".
    return in ? one + " " + five + " " + fifteen : "unknown";
}

double oneMinuteLoad() {
    std::ifstream in("/proc/loadavg");
    double one = -1;
    in >> one;
    return one;
}

void printRow(const char* label, const std::string& name) {
    const double wall = median(name, &Sample::wallMs), cpu = median(name, &Sample::cpuMs);
    if (wall < 0) {
        std::printf("  %-44s missing\n", label);
        return;
    }
    const std::vector<Sample>& rows = samples()[name];
    int threads = 0;
    // Threads are the most of any sample, not a median.
    for (const Sample& s : rows) threads = std::max(threads, s.threads);
    std::printf("  %-44s %8.1f ms   processor %8.1f ms (%5.2f of wall)   threads %2d   load %5.1f   %zu samples\n",
                label, wall, cpu, cpu / wall, threads, median(name, &Sample::load), rows.size());
}

void printExcess(const char* label, const std::string& whole, const std::string& part) {
    const double wallWhole = median(whole, &Sample::wallMs), wallPart = median(part, &Sample::wallMs);
    // This subtracts the medians, not the median of differences, so it can come out negative.
    if (wallWhole < 0 || wallPart < 0) std::printf("  %-44s missing\n", label);
    else std::printf("  %-44s %8.1f ms   processor %8.1f ms\n", label, wallWhole - wallPart,
                     median(whole, &Sample::cpuMs) - median(part, &Sample::cpuMs));
}

void printRatio(const char* label, double ours, double reference, const char* goal) {
    // reference <= 0 also keeps the division away from zero.
    if (ours < 0 || reference <= 0) std::printf("  %-44s missing\n", label);
    else std::printf("  %-44s %8.2f   %s\n", label, ours / reference, goal);
}

}  // namespace showbench
