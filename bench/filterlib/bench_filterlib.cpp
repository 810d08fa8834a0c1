// Every registered effect of the library at its start and maximum (an immediate effect with
// its fixed arguments) on a 1920x1080 picture, on one thread; beside it, in the same run, the
// reference operations that EFFECTS.md names as like-for-like, on the same picture, with
// the effect again at the reference's value. A summary at the end sets each figure against
// its goal: the family's time per effect, and within 3x of a single-thread reference
// (against OpenCV, whose paths are vectorised, the ratio is only reported).
//
// Method. The picture is a corpus photo (IMG0003, 1536x1024) stretched to 1920x1080 with
// HALFTONE, written once as a PPM under the build folder's bench/ for the references.
// Pillow and OpenCV run in Debian's python3 and time the operation in memory (no file
// input or output; OpenCV with one thread). ImageMagick times itself (-bench, one thread,
// the memory-mapped cache file in and no output; the same command without the operation
// is taken off). GEGL (GEGL_THREADS=1) runs as a program on cached files, its time for the
// same files with no operation taken off. A missing tool skips its rows.
//
// Beside the OpenCV rows, the same pair on all cores: ours on all the row bands' threads,
// OpenCV on the threads it takes by itself; OpenCV's paths are vectorised and threaded, so
// these are the like-for-like speeds a person sees.
//
// The row bands' threads against one thread: every menu item at its maximum (an immediate
// effect with its fixed arguments) at 640x480, 1920x1080 and 12 MP (4000x3000), timed on one
// thread and on the row bands' threads in turns, 5 ms apart as a slider calls it, with 0, 4
// and 8 busy processes started beside it (12 MP: 0 and 8). Each side's wall time and the
// processor time of the whole process per call (the helpers' after the call included) are
// medians of at least 5 calls, and so is each pair's own ratio, which the goals judge: on the
// threads, at most 1.3x the processor time of one thread at every size, and never more wall
// time than one thread at 640x480 and 1920x1080, at any of those loads; a call that woke no
// helper, within 2 % of one thread's wall and processor time at every size (these rows say
// so, with their ratios). Brightness has a table of its own (the slider), and the
// 12 MP figures with no busy processes are set against the goal of 0.5 s per item and 6 s
// for all of them together. Only these: --benchmark_filter=pair (one size: pair_640x480).
//
// Every summary reads the median of a row's repetitions (--benchmark_repetitions; the one
// thread rows of the first table run 5), never the aggregates; a figure that is missing
// reads "missing". Each row says the threads of both sides.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "filterlib/effect_calls.h"
#include "platform/sys/row_bands.h"
#include "reference/reference_cases.h"
#include "support/corpus_photo.h"
#include "support/effect_runner.h"
#include "processor_time.h"
#include "thread_pairs.h"

namespace fxtest {
namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kLargeWidth = 4000, kLargeHeight = 3000;
constexpr int kSmallWidth = 640, kSmallHeight = 480;
constexpr gdi::COLORREF kPicked = 0x00E0E0E0;
constexpr double kLargeGoalMs = 500, kLargeAllGoalMs = 6000;
constexpr double kMostProcessorRatio = 1.3;
// A call that woke no helper ran on the calling thread alone: it may cost no more than a
// plain call on one thread, within this.
constexpr double kCallingThreadRatio = 1.02;

FxPicture photoOf(int width, int height) {
    return corpusPhoto(std::string(QM_CORPORA_DIR) + "/photos/IMG0003.jpg", width, height);
}
// The photo and the blends' second picture at a size, made once.
struct Pictures {
    FxPicture source, second;
    Pictures(int width, int height) : source(photoOf(width, height)), second(makeFixture(Fixture::Rings, width, height)) {}
};
const Pictures& picturesOf(int width, int height) {
    static std::map<std::pair<int, int>, Pictures> made;
    auto it = made.find({width, height});
    if (it == made.end()) it = made.try_emplace({width, height}, width, height).first;
    return it->second;
}
const FxPicture& source() { return picturesOf(kWidth, kHeight).source; }
const FxPicture& second() { return picturesOf(kWidth, kHeight).second; }
// The picture as a file for the reference tools, written once.
std::string fileOf(const FxPicture& picture, const char* name) {
    const std::string path = std::string(QM_BENCH_CACHE_DIR) + "/" + name;
    writePpm(picture, path);
    return path;
}
std::string sourceFile() {
    static const std::string path = fileOf(source(), "filterlib-source.ppm");
    return path;
}
std::string secondFile() {
    static const std::string path = fileOf(second(), "filterlib-second.ppm");
    return path;
}

// The time goal of each effect in milliseconds, by family; a few heavy ones have their own.
double goalMs(int number, int16_t v) {
    static const std::vector<int> point = {1, 2, 5, 6, 7, 8, 9, 10, 11, 13, 15, 16, 23, 35, 37, 48, 53, 55};
    if (std::find(point.begin(), point.end(), number) != point.end()) return 30;
    if (number == 38 || number == 68) return 30;
    if (number == 44 || number == 51 || number == 52 || number == 63 || number == 70) return 1500;
    if (number == 59 && v >= 225) return 1500;  // Oil Paint at radius 5
    return 300;
}

// The effect on `in` (and `over`); threads 0 is all the row bands' threads. The counters:
// "cpu ms", the processor time of all threads per run, and "threads", the most the row bands
// could use.
void runOn(benchmark::State& state, const filterlib::EffectCall& call, int16_t v, const FxPicture& in,
           const FxPicture& over, int threads) {
    sys::setRowBandThreads(threads);
    FxPicture dest(in.width(), in.height());
    {
        const benchsupport::ProcessorTime processor(state, sys::rowBandThreads());
        for (auto _ : state) {
            const Outcome outcome = runEffect(call, v, kPicked, in, dest, &over);
            if (!outcome.called || outcome.fxResult != filterlib::kFxOk) {
                state.SkipWithError("the effect failed");
                break;
            }
            benchmark::ClobberMemory();
        }
    }
    sys::setRowBandThreads(0);
    state.counters["Mpix/s"] = benchmark::Counter(double(in.width()) * in.height() * double(state.iterations()) / 1e6,
                                                  benchmark::Counter::kIsRate);
}

// The 1920x1080 table's runs are on one thread, as the goals and references there are.
void runOurs(benchmark::State& state, const filterlib::EffectCall& call, int16_t v) {
    runOn(state, call, v, source(), second(), 1);
}

void runReference(benchmark::State& state, const ReferenceCase& c, bool allThreads) {
    const std::string missing = toolMissing(c.operation.tool);
    if (!missing.empty()) {
        state.SkipWithError(missing.c_str());
        return;
    }
    for (auto _ : state) {
        const std::optional<double> ms =
            timeReference(c.operation, sourceFile(), c.secondPicture ? secondFile() : "", 7, allThreads);
        if (!ms) {
            state.SkipWithError("the reference operation failed");
            return;
        }
        state.SetIterationTime(*ms / 1000);
    }
}

// One thread against the row bands' threads, under `busy` busy processes: as many calls as
// fit in some half a second, at least 5 on each side. The slider's effect takes some 3
// seconds, at least 51 calls a side, so that a difference of 2 % stands out of the noise.
void runPair(benchmark::State& state, const filterlib::EffectCall& call, int16_t v, const Pictures& pictures,
             int busy) {
    const BusyProcesses load(busy);
    FxPicture dest(pictures.source.width(), pictures.source.height());
    bool failed = false;
    const auto apply = [&] {
        const Outcome outcome = runEffect(call, v, kPicked, pictures.source, dest, &pictures.second);
        failed = failed || !outcome.called || outcome.fxResult != filterlib::kFxOk;
    };
    for (auto _ : state) {
        const PairFigures guess = timePairs(apply, 1, 0);
        const double perPairMs = std::max(0.01, guess.oneMs + guess.allMs + 10);
        const int samples =
            call.number == 1 ? std::clamp(int(3000 / perPairMs), 51, 401) : std::clamp(int(500 / perPairMs), 5, 51);
        const PairFigures f = timePairs(apply, samples);
        if (failed) {
            state.SkipWithError("the effect failed");
            return;
        }
        state.SetIterationTime(f.allMs / 1e3);
        state.counters["1t ms"] = f.oneMs;
        state.counters["1t cpu"] = f.oneCpuMs;
        state.counters["nt ms"] = f.allMs;
        state.counters["nt cpu"] = f.allCpuMs;
        state.counters["threads"] = f.allThreads;
        state.counters["woke"] = f.usedThreads;
        state.counters["samples"] = f.samples;
        state.counters["wall x"] = f.wallRatio;
        state.counters["cpu x"] = f.cpuRatio;
    }
}

// What the summaries need of each row: its samples (each repetition's figure, not the
// aggregates), milliseconds per iteration and the counters, by benchmark name.
class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0) {
                Samples& row = rows_[run.run_name.function_name];
                row.ms.push_back(run.GetAdjustedRealTime() * 1e3 / benchmark::GetTimeUnitMultiplier(run.time_unit));
                for (const auto& [name, counter] : run.counters) row.counters[name].push_back(counter.value);
            }
    }
    // The median of a row's milliseconds per iteration, -1 when it has none.
    double ms(const std::string& name) const {
        const auto row = rows_.find(name);
        return row == rows_.end() ? -1 : median(row->second.ms);
    }
    // The median of a counter of a row, -1 when there is none.
    double counter(const std::string& name, const char* which) const {
        const auto row = rows_.find(name);
        if (row == rows_.end()) return -1;
        const auto it = row->second.counters.find(which);
        return it == row->second.counters.end() ? -1 : median(it->second);
    }

private:
    struct Samples {
        std::vector<double> ms;
        std::map<std::string, std::vector<double>> counters;
    };
    std::map<std::string, Samples> rows_;
};

std::string oursName(const filterlib::EffectCall& call, const char* which) {
    return std::string("BM_") + call.function + "_" + std::to_string(call.number) + "_" + which + "_1920x1080";
}
std::string referenceName(const ReferenceCase& c, bool allThreads = false) {
    return std::string("BM_") + toolName(c.operation.tool) + "_" + c.name + "_1920x1080_" +
           (allThreads ? "threads" : "1thread");
}
std::string likeName(const ReferenceCase& c, bool allThreads = false) {
    return std::string("BM_Fx_") + c.name + "_1920x1080" + (allThreads ? "_threads" : "");
}

struct PairSize {
    const char* name;
    int width, height;
    std::vector<int> busy;  // the loads it is timed under
    bool wallGoal;          // its wall time on the threads is held to one thread's
};
const std::vector<PairSize>& pairSizes() {
    static const std::vector<PairSize> sizes = {{"640x480", kSmallWidth, kSmallHeight, {0, 4, 8}, true},
                                                {"1920x1080", kWidth, kHeight, {0, 4, 8}, true},
                                                {"12MP", kLargeWidth, kLargeHeight, {0, 8}, false}};
    return sizes;
}
std::string pairName(const filterlib::EffectCall& call, const PairSize& size, int busy) {
    return std::string("BM_") + call.function + "_" + std::to_string(call.number) + "_pair_" + size.name + "_busy" +
           std::to_string(busy);
}

// A figure in a column of `width`, or "missing".
std::string shown(double figure, int width, int decimals) {
    char text[48];
    if (figure < 0)
        std::snprintf(text, sizeof text, "%*s", width, "missing");
    else
        std::snprintf(text, sizeof text, "%*.*f", width, decimals, figure);
    return text;
}

// The pair rows of the items `wanted` passes, their goals judged by the medians of the
// pairs' own ratios ("wall x", "cpu x"; "wall" and "cpu" are the ratios of the medians).
// "threads": one side's, then the most that woke for one call on the other and the most it
// could use. A call that woke no helper is held to one thread's cost within 2 %.
template <class Wanted>
void printPairs(const Collector& collector, const std::vector<const filterlib::EffectCall*>& calls, Wanted wanted) {
    std::printf("%-20s %4s %-10s %4s %9s %8s %9s %8s %7s %6s %6s %7s %7s  %s\n", "effect", "no.", "size", "busy",
                "1t ms", "1t cpu", "nt ms", "nt cpu", "threads", "wall", "cpu", "wall x", "cpu x", "");
    int judged = 0, met = 0;
    for (const PairSize& size : pairSizes())
        for (const int busy : size.busy)
            for (const filterlib::EffectCall* call : calls) {
                if (!wanted(*call)) continue;
                const std::string name = pairName(*call, size, busy);
                auto c = [&](const char* which) { return collector.counter(name, which); };
                const double one = c("1t ms"), oneCpu = c("1t cpu"), all = c("nt ms"), allCpu = c("nt cpu");
                if (one < 0 && all < 0) continue;  // not run (filtered out)
                const double pairWall = c("wall x"), pairCpu = c("cpu x");
                const bool missing = one < 0 || oneCpu <= 0 || all < 0 || allCpu < 0 || pairWall < 0 || pairCpu < 0;
                const double wall = missing ? -1 : all / std::max(one, 1e-6), cpu = missing ? -1 : allCpu / oneCpu;
                const bool alone = c("woke") == 1;
                const bool cpuMet = !missing && pairCpu <= (alone ? kCallingThreadRatio : kMostProcessorRatio);
                const bool wallMet =
                    !missing && (alone ? pairWall <= kCallingThreadRatio : !size.wallGoal || pairWall <= 1);
                ++judged;
                met += cpuMet && wallMet;
                const std::string threads = "1/" + std::to_string(int(c("woke"))) + "/" + std::to_string(int(c("threads")));
                const std::string verdict = missing             ? "missing"
                                            : cpuMet && wallMet ? "met"
                                            : !cpuMet && !wallMet ? "MISSED (cpu, wall)"
                                            : !cpuMet             ? "MISSED (cpu)"
                                                                  : "MISSED (wall)";
                std::printf("%-20s %4d %-10s %4d %s %s %s %s %7s %s %s %s %s  %s%s\n", call->function, call->number,
                            size.name, busy, shown(one, 9, 3).c_str(), shown(oneCpu, 8, 3).c_str(),
                            shown(all, 9, 3).c_str(), shown(allCpu, 8, 3).c_str(), threads.c_str(),
                            shown(wall, 6, 2).c_str(), shown(cpu, 6, 2).c_str(), shown(pairWall, 7, 3).c_str(),
                            shown(pairCpu, 7, 3).c_str(), verdict.c_str(),
                            alone && !missing ? " (no helper woke: held to one thread within 2 %)" : "");
            }
    std::printf("%d of %d rows met\n", met, judged);
}

}  // namespace
}  // namespace fxtest

int main(int argc, char** argv) {
    using namespace fxtest;
    benchmark::Initialize(&argc, argv);
    struct Row {
        const filterlib::EffectCall* call;
        SliderValues values;
    };
    std::vector<Row> rows;
    std::vector<const filterlib::EffectCall*> calls;
    for (const filterlib::EffectCall& call : filterlib::effectCalls()) {
        if (!findEntryPoint(call.function)) continue;
        const SliderValues values = sliderValues(call, kWidth);
        rows.push_back({&call, values});
        calls.push_back(&call);
        if (call.immediate) {
            benchmark::RegisterBenchmark(oursName(call, "fixed").c_str(), [&call](benchmark::State& s) {
                runOurs(s, call, 0);
            })->Unit(benchmark::kMillisecond)->MinTime(0.1)->Repetitions(5);
            continue;
        }
        for (const auto& [which, v] : {std::pair{"start", values.start}, {"max", values.max}})
            benchmark::RegisterBenchmark(oursName(call, which).c_str(), [&call, v = v](benchmark::State& s) {
                runOurs(s, call, v);
            })->Unit(benchmark::kMillisecond)->MinTime(0.1)->Repetitions(5);
    }
    std::vector<ReferenceCase> references;
    for (const ReferenceCase& c : allReferenceCases()) {
        const filterlib::EffectCall* call = filterlib::effectCall(c.effect);
        if (c.timed && call && findEntryPoint(call->function)) references.push_back(c);
    }
    for (const ReferenceCase& c : references) {
        const filterlib::EffectCall* call = filterlib::effectCall(c.effect);
        benchmark::RegisterBenchmark(likeName(c).c_str(), [call, v = c.v](benchmark::State& s) {
            runOurs(s, *call, v);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(referenceName(c).c_str(), [c](benchmark::State& s) { runReference(s, c, false); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1);
    }
    for (const ReferenceCase& c : references) {
        if (c.operation.tool != Tool::OpenCV) continue;
        const filterlib::EffectCall* call = filterlib::effectCall(c.effect);
        benchmark::RegisterBenchmark(likeName(c, true).c_str(), [call, v = c.v](benchmark::State& s) {
            runOn(s, *call, v, source(), second(), 0);
        })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(referenceName(c, true).c_str(), [c](benchmark::State& s) { runReference(s, c, true); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1);
    }
    // One thread against the threads: each item at its maximum, at every size and load.
    for (const PairSize& size : pairSizes())
        for (const int busy : size.busy)
            for (const filterlib::EffectCall* call : calls) {
                const int16_t v = call->immediate ? 0 : sliderValues(*call, size.width).max;
                benchmark::RegisterBenchmark(pairName(*call, size, busy).c_str(),
                                             [call, v, &size, busy](benchmark::State& s) {
                                                 runPair(s, *call, v, picturesOf(size.width, size.height), busy);
                                             })
                    ->Unit(benchmark::kMillisecond)
                    ->UseManualTime()
                    ->Iterations(1);
            }
    // The pictures and their files are made before any timing starts.
    for (const PairSize& size : pairSizes()) picturesOf(size.width, size.height);
    sourceFile();
    secondFile();
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    const auto figure = [&](const std::string& name) { return collector.ms(name); };

    std::printf("\n1920x1080, one thread (medians of 5 repetitions)\n");
    std::printf("%-22s %4s %9s %9s %7s  %s\n", "effect", "no.", "start ms", "max ms", "goal", "");
    for (const Row& row : rows) {
        const bool immediate = row.call->immediate;
        const double start = figure(oursName(*row.call, immediate ? "fixed" : "start"));
        const double max = immediate ? start : figure(oursName(*row.call, "max"));
        if (start < 0 && max < 0) continue;
        const double goal = std::max(goalMs(row.call->number, row.values.start), goalMs(row.call->number, row.values.max));
        const bool met = start >= 0 && max >= 0 && start <= goalMs(row.call->number, row.values.start) &&
                         max <= goalMs(row.call->number, row.values.max);
        std::printf("%-22s %4d %s %s %7.0f  %s\n", row.call->function, row.call->number, shown(start, 9, 2).c_str(),
                    shown(max, 9, 2).c_str(), goal, start < 0 || max < 0 ? "missing" : met ? "met" : "MISSED");
    }
    std::printf("\n%-26s %-12s %9s %9s %7s %7s  %s\n", "like for like", "reference", "ours ms", "ref ms", "ratio",
                "threads", "");
    for (const ReferenceCase& c : references) {
        const double ours = figure(likeName(c)), theirs = figure(referenceName(c));
        if (ours < 0 && theirs < 0) continue;
        const bool reportOnly = c.operation.tool == Tool::OpenCV;
        const double ratio = ours >= 0 && theirs > 0 ? ours / theirs : -1;
        std::printf("%-26s %-12s %s %s %s %7s  %s\n", c.name.c_str(), toolName(c.operation.tool),
                    shown(ours, 9, 2).c_str(), shown(theirs, 9, 2).c_str(), shown(ratio, 7, 2).c_str(), "1/1",
                    ratio < 0 ? "missing" : reportOnly ? "reported (vectorised)" : ratio <= 3 ? "met" : "MISSED");
    }
    std::printf("\n%-26s %-12s %9s %9s %9s %7s %9s  (ours on up to %d threads, OpenCV on as many as it takes)\n",
                "all cores", "reference", "ours ms", "ours cpu", "ref ms", "ratio", "threads", sys::rowBandThreads());
    for (const ReferenceCase& c : references) {
        if (c.operation.tool != Tool::OpenCV) continue;
        const double ours = figure(likeName(c, true)), theirs = figure(referenceName(c, true));
        if (ours < 0 && theirs < 0) continue;
        const double ratio = ours >= 0 && theirs > 0 ? ours / theirs : -1;
        const std::string threads = std::to_string(sys::rowBandThreads()) + "/all";
        std::printf("%-26s %-12s %s %s %s %s %9s  %s\n", c.name.c_str(), toolName(c.operation.tool),
                    shown(ours, 9, 2).c_str(), shown(collector.counter(likeName(c, true), "cpu ms"), 9, 2).c_str(),
                    shown(theirs, 9, 2).c_str(), shown(ratio, 7, 2).c_str(), threads.c_str(),
                    ratio < 0 ? "missing" : ours <= theirs ? "ahead" : "behind");
    }

    std::printf("\nOne thread against the row bands' threads (1t, nt), calls 5 ms apart, medians; load %s.\n"
                "busy: busy processes started beside it; cpu: processor time of the process per call;\n"
                "threads: one side's / the most that woke for a call / the most it could use.\n"
                "wall x, cpu x: the medians of each pair's own ratio, threads over one thread.\n"
                "Goals: cpu x at most %.1f; wall x at most 1 at 640x480 and 1920x1080; a call that\n"
                "woke no helper, wall x and cpu x at most %.2f at every size.\n",
                machineLoad().c_str(), kMostProcessorRatio, kCallingThreadRatio);
    std::printf("\nThe slider: Brightness\n");
    printPairs(collector, calls, [](const filterlib::EffectCall& call) { return call.number == 1; });
    std::printf("\nEvery item at its maximum\n");
    printPairs(collector, calls, [](const filterlib::EffectCall&) { return true; });
    std::printf("process threads: %d\n", benchsupport::processThreads());

    std::printf("\n12 MP (%dx%d), each item at its maximum, no busy processes; load %s\n", kLargeWidth, kLargeHeight,
                machineLoad().c_str());
    std::printf("%-22s %4s %11s %8s %11s %8s %7s %8s %7s  %s\n", "effect", "no.", "1 thread ms", "cpu ms", "threads ms",
                "cpu ms", "threads", "speed-up", "goal", "");
    double allOne = 0, allThreads = 0;
    int timed = 0, met = 0;
    for (const filterlib::EffectCall* call : calls) {
        const std::string name = pairName(*call, pairSizes()[2], 0);
        const double one = collector.counter(name, "1t ms"), threads = collector.counter(name, "nt ms");
        if (threads < 0) continue;
        ++timed;
        allThreads += threads;
        allOne += std::max(one, 0.0);
        met += threads <= kLargeGoalMs;
        const std::string used = "1/" + std::to_string(int(collector.counter(name, "threads")));
        std::printf("%-22s %4d %s %s %11.1f %s %7s %s %7.0f  %s\n", call->function, call->number,
                    shown(one, 11, 1).c_str(), shown(collector.counter(name, "1t cpu"), 8, 1).c_str(), threads,
                    shown(collector.counter(name, "nt cpu"), 8, 1).c_str(), used.c_str(),
                    shown(one > 0 ? one / threads : -1, 8, 2).c_str(), kLargeGoalMs,
                    threads <= kLargeGoalMs ? "met" : "MISSED");
    }
    if (timed > 0)
        std::printf("%-22s %4d %11.1f %8s %11.1f %8s %7s %8.2f %7.0f  %s (%d of %d items within %.0f ms)\n",
                    "all items", timed, allOne, "", allThreads, "", "", allThreads > 0 ? allOne / allThreads : -1,
                    kLargeAllGoalMs, allThreads <= kLargeAllGoalMs ? "met" : "MISSED", met, timed, kLargeGoalMs);
    benchmark::Shutdown();
    return 0;
}
