#pragma once
// The rows that decide a goal: each sample's wall time, processor time and the threads that
// ran, kept by the row's name, and the summary printed from their medians (never from the
// benchmark library's aggregates) with the machine's load.

#include <functional>
#include <string>

#include <benchmark/benchmark.h>

namespace showbench {

struct Sample {
    double wallMs, cpuMs;
    int threads;  // the process's threads that ran during the sample
    double load;  // the machine's one-minute load average as the sample ended
};

// Runs body once per iteration as one sample of the row `name`; the iteration's time is the
// sample's wall time (for rows with UseManualTime).
void sampled(benchmark::State& state, const std::string& name, const std::function<void()>& body);

// Registers the benchmark `name` of `samples` iterations, its time the samples' wall
// time (body calls sampled()), in milliseconds.
void registerRow(const std::string& name, int samples, const std::function<void(benchmark::State&)>& body);

// The median of a row's wall or processor times; -1 when the row did not run.
double median(const std::string& name, double Sample::*which);

// "1.08 0.95 0.80": the load averages as /proc/loadavg gives them.
std::string machineLoad();
// The one-minute load average.
double oneMinuteLoad();

// One summary line: the row's median wall and processor time, the most threads it ran on,
// the median load while it ran and its sample count, or "missing".
void printRow(const char* label, const std::string& name);
// What a row spends beyond another that does part of its work: the difference of their
// median wall and processor times.
void printExcess(const char* label, const std::string& whole, const std::string& part);
// ours / reference with the goal beside it, or "missing" when a side did not run.
void printRatio(const char* label, double ours, double reference, const char* goal);

}  // namespace showbench
