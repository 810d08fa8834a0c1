// Twenty lines of 12-point text drawn into a 1920x1080 picture: cImage32::DrawText_stdFont
// beside QPainter::drawText of the same lines, in the same font and size, on a QImage in
// Format_ARGB32_Premultiplied, in the same run. Goal: text drawn for the first time at most
// 1.5x QPainter's time.
//
// Ours: one DrawText_stdFont call with the twenty lines joined by CR LF, Arial (Liberation
// Sans) at 12 points (16 pixels), dark text on a transparent background, onto an opaque
// picture; the call makes its font, measures the lines, draws their coverage into an 8-bit
// image and blends the text colour through it onto the picture. QPainter: a painter a call
// on the picture, the font our text uses (Liberation Sans at 16 pixels, unhinted,
// antialiased), drawText of each line at its baseline.
//
// Rows:
// - FirstDraw_*_NewText: every call draws a text never drawn before (its lines name the
//   call's number), so nothing of ours is kept from an earlier call: not its coverage, not
//   its lines' widths. The font is in use already on both sides, its glyphs in Qt's cache,
//   as in a program that has shown text before. _1thread: ours kept to the calling thread.
// - FirstDraw_*_FreshThread: every call on a thread of its own. Qt keeps font engines, and
//   with them the glyph images, for each thread apart, so each call finds the font to load
//   and every glyph to rasterise, on both sides; fontconfig's font list, read once for the
//   process, stays. That is as fresh as Qt lets a program make its font caches.
// - Cached_*: the same text drawn again. Ours blends the colour through the coverage kept
//   from the call before; QPainter's drawText shapes and draws anew (only its glyph images are kept),
//   QStaticText draws text laid out once, and a text image QPainter drew once is drawn with
//   drawImage: the cached forms Qt offers.
//
// Every row is five samples; the summary after them gives the medians: wall time, processor
// time of the whole process per call (on the benchmark's thread: over the row, helpers
// waiting after a call included; on fresh threads: within the call), and the threads that
// ran. Rows run one after another, so under a changing load the first-draw comparisons are
// also taken in turns (ours and QPainter alternating, 21 rounds, median of the rounds'
// ratios). The process keeps one malloc arena, so that fresh threads do not also meet
// memory handed back to the system when the thread before them ended.
//
// Figures (6 of 8 shared cores, the process held to them, under a load of 1 to 4; ours /
// QPainter, medians of five runs, each row itself a median of five samples; before: the text
// image of premultiplied colour made and rendered with AlphaBlend, after: the colour blended
// through the coverage, same benchmark, runs taken alternately):
//                                   before (rows)   after (rows)   before / after (in turns)
//   new text, font in use           1.95x           1.41x          1.89x / 1.41x
//   new text, ours on one thread    1.92x           1.41x          1.88x / 1.41x
//   fresh thread (font caches new)  1.46x           1.21x          1.42x / 1.17x
//   fresh thread, ours on 1 thread  1.43x           1.17x          1.41x / 1.17x
// In turns about 710 us against 380 us for QPainter before, 530 us against 375 us after, on
// one thread either way (text of a few lines stays on the calling thread); processor time
// as wall time.
// Where ours spends a new text's time (profile, after): Qt's glyph drawing into the lines'
// coverage 49%, as drawText's own drawing costs; measuring, which shapes each line once for
// drawing too, 29%, of which QTextLayout's line pass (character attributes for line breaks)
// takes a fifth that drawText's shaping does not; mixing each line's coverage into the 8-bit
// coverage 7% (a third of it finding the ink in the padded box), blending the colour through
// the coverage 7%, painters and the rest 8%. The two blends run at about memory speed
// (28 us and 10 us for the 544x380 text): skipping blank sixteens or masking the row ends
// measured no faster.
// Cached (same runs): ours 37-44 us (before 82-96 us), 0.12-0.14x drawText, 0.19-0.22x
// QStaticText and 1.4-1.6x a text image that QPainter drew once and draws with drawImage.

#include <benchmark/benchmark.h>

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStaticText>
#include <QString>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "image/StdFont.h"
#include "image/cImage32.h"
#include "platform/sys/row_bands.h"
#include "thread_use.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080, kLines = 20, kX = 100, kY = 100;
constexpr int kSamples = 5;
constexpr uint32_t kTextColor = 0x202020;

// Line i of the text of call `take`; take 0 is the text that every Cached row draws.
std::u16string line(int64_t take, int i) {
    const std::string name = take ? "Line " + std::to_string(i + 1) + " of call " + std::to_string(take)
                                  : "Line " + std::to_string(i + 1);
    const std::string s = name + ": The quick brown fox jumps over the lazy dog, 0123456789";
    return std::u16string(s.begin(), s.end());
}

std::u16string joinedLines(int64_t take) {
    std::u16string text;
    for (int i = 0; i < kLines; ++i) text += (i ? u"\r\n" : u"") + line(take, i);
    return text;
}

// ---- ours ------------------------------------------------------------------------------

struct OwnPicture {
    cImage32 image;
    StdFont font;

    OwnPicture() {
        if (image.InitializeDIB(kWidth, kHeight)) std::memset(image.BitsPointer(), 0xF0, size_t(kWidth) * kHeight * 4);
        image.Alpha(cImage32::AlphaOpaque);
        font.Name = u"Arial";
        font.Size = FontSize::points(12);
    }
    bool draw(int64_t take) { return image.DrawText_stdFont(&font, joinedLines(take), 0, kX, kY, 0, 0, kTextColor); }
};

// ---- QPainter --------------------------------------------------------------------------

// The font that our 12-point Arial becomes, as Qt is asked for it.
QFont referenceFont() {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setStyleStrategy(QFont::PreferAntialias);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setPixelSize(16);
    return font;
}

QImage referencePicture() {
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0xF0, 0xF0, 0xF0));
    return image;
}

QColor textColor() { return QColor(kTextColor >> 16 & 0xFF, kTextColor >> 8 & 0xFF, kTextColor & 0xFF); }

void paintLines(QImage& image, const QFont& font, int64_t take) {
    const QFontMetricsF metrics(font);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(textColor());
    for (int i = 0; i < kLines; ++i)
        painter.drawText(QPointF(kX, kY + i * metrics.height() + metrics.ascent()),
                         QString::fromStdU16String(line(take, i)));
}

// ---- measuring -------------------------------------------------------------------------

// Runs `call` once an iteration on the benchmark's thread; processor time per call and the
// threads that ran go beside the wall time.
template <class Call>
void onThisThread(benchmark::State& state, Call call) {
    const ThreadUse use;
    for (auto _ : state) {
        if (!call()) return state.SkipWithError("not drawn");
        benchmark::ClobberMemory();
    }
    state.counters["cpu_us"] = benchmark::Counter(use.processorSeconds() * 1e6, benchmark::Counter::kAvgIterations);
    state.counters["threads"] = use.threadsThatRan();
}

struct CallCost {
    double wall = 0, processor = 0;  // seconds
    int threads = 0;
    bool drawn = true;
};

// One call on a new thread, timed there; the thread `waiting` for it is not counted.
template <class Call>
CallCost onFreshThread(Call& call, int waiting) {
    CallCost cost;
    std::thread([&] {
        const ThreadUse use;
        const auto start = std::chrono::steady_clock::now();
        cost.drawn = call();
        cost.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cost.processor = use.processorSeconds();
        cost.threads = use.threadsThatRan(waiting);
    }).join();
    return cost;
}

// Runs `call` once an iteration on a new thread of its own.
template <class Call>
void onFreshThreads(benchmark::State& state, Call call) {
    const int waiting = currentThreadId();
    double processor = 0;
    int threads = 0;
    for (auto _ : state) {
        const CallCost cost = onFreshThread(call, waiting);
        if (!cost.drawn) return state.SkipWithError("not drawn");
        state.SetIterationTime(cost.wall);
        processor += cost.processor;
        threads = std::max(threads, cost.threads);
    }
    state.counters["cpu_us"] = benchmark::Counter(processor * 1e6, benchmark::Counter::kAvgIterations);
    state.counters["threads"] = threads;
}

// ---- rows ------------------------------------------------------------------------------

// Numbers calls across all rows, so that no row draws a text another row drew (and kept).
int64_t nextTake() {
    static int64_t take = 0;
    return ++take;
}

// Ours with at most `threads` row-band threads (0: as many as the machine has).
template <bool freshThreads, int threads>
void BM_FirstDraw_Own(benchmark::State& state) {
    sys::setRowBandThreads(threads);
    OwnPicture own;
    const auto call = [&] { return own.draw(nextTake()); };
    if (freshThreads) onFreshThreads(state, call);
    else onThisThread(state, call);
    sys::setRowBandThreads(0);
}

template <bool freshThreads>
void BM_FirstDraw_QPainter(benchmark::State& state) {
    QImage image = referencePicture();
    const QFont font = referenceFont();
    // On a fresh thread the font is made there, as ours is: nothing of it found ready.
    const auto call = [&] { return paintLines(image, freshThreads ? referenceFont() : font, nextTake()), true; };
    if (freshThreads) onFreshThreads(state, call);
    else onThisThread(state, call);
}

void BM_Cached_Own_SameText(benchmark::State& state) {
    OwnPicture own;
    onThisThread(state, [&] { return own.draw(0); });
}

void BM_Cached_QPainter_drawText(benchmark::State& state) {
    QImage image = referencePicture();
    const QFont font = referenceFont();
    onThisThread(state, [&] { return paintLines(image, font, 0), true; });
}

void BM_Cached_QStaticText(benchmark::State& state) {
    QImage image = referencePicture();
    const QFont font = referenceFont();
    const QFontMetricsF metrics(font);
    std::vector<QStaticText> lines;
    for (int i = 0; i < kLines; ++i) {
        lines.emplace_back(QString::fromStdU16String(line(0, i)));
        lines.back().prepare(QTransform(), font);
    }
    onThisThread(state, [&] {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font);
        painter.setPen(textColor());
        for (int i = 0; i < kLines; ++i) painter.drawStaticText(QPointF(kX, kY + i * metrics.height()), lines[size_t(i)]);
        return true;
    });
}

void BM_Cached_QPainter_TextImage(benchmark::State& state) {
    QImage image = referencePicture();
    const QFont font = referenceFont();
    const QFontMetricsF metrics(font);
    double width = 0;
    for (int i = 0; i < kLines; ++i) width = std::max(width, metrics.horizontalAdvance(QString::fromStdU16String(line(0, i))));
    QImage text(int(std::ceil(width)), int(std::ceil(kLines * metrics.height())), QImage::Format_ARGB32_Premultiplied);
    text.fill(Qt::transparent);
    {
        QPainter painter(&text);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font);
        painter.setPen(textColor());
        for (int i = 0; i < kLines; ++i)
            painter.drawText(QPointF(0, i * metrics.height() + metrics.ascent()), QString::fromStdU16String(line(0, i)));
    }
    onThisThread(state, [&] {
        QPainter painter(&image);
        painter.drawImage(QPointF(kX, kY), text);
        return true;
    });
}

// ---- summary ---------------------------------------------------------------------------

struct Figures {
    double wallUs = 0, processorUs = 0, threads = 0;
};

// Keeps the median of every row, to set ours beside the references once all have run.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, as the library's own reporter does by default.
    SummaryReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.aggregate_name != "median" || run.error_occurred) continue;
            const auto counter = [&](const char* name) {
                const auto c = run.counters.find(name);
                return c == run.counters.end() ? -1.0 : double(c->second);
            };
            medians[run.run_name.function_name] = {run.GetAdjustedRealTime(), counter("cpu_us"), counter("threads")};
        }
    }
    std::map<std::string, Figures> medians;  // all rows are in microseconds
};

void printSummary(const std::map<std::string, Figures>& medians) {
    const auto find = [&](const std::string& name) {
        const auto m = medians.find(name);
        return m == medians.end() ? nullptr : &m->second;
    };
    const auto side = [](const Figures* f) {
        char text[96];
        if (!f) return std::string("missing");
        std::snprintf(text, sizeof text, "%8.0f us wall, %8.0f us processor, %2.0f thread%s", f->wallUs, f->processorUs,
                      f->threads, f->threads == 1 ? "" : "s");
        return std::string(text);
    };
    const auto pair = [&](const char* what, const char* ours, const char* reference, const char* goal) {
        const Figures *o = find(ours), *r = find(reference);
        char ratio[32] = "missing";
        if (o && r && r->wallUs > 0) std::snprintf(ratio, sizeof ratio, "%.2fx", o->wallUs / r->wallUs);
        std::printf("%s\n  ours       %s  (%s)\n  reference  %s  (%s)\n  ours / reference: %s%s\n", what,
                    side(o).c_str(), ours, side(r).c_str(), reference, ratio, goal);
    };
    std::printf("\nMedians of %d samples each.\n", kSamples);
    std::printf("Text drawn for the first time, against QPainter::drawText (goal: at most 1.5x):\n");
    pair("- a new text, the font in use", "BM_FirstDraw_Own_NewText", "BM_FirstDraw_QPainter_NewText", " (goal 1.5x)");
    pair("- a new text, ours on one thread", "BM_FirstDraw_Own_NewText_1thread", "BM_FirstDraw_QPainter_NewText",
         " (goal 1.5x)");
    pair("- a new text on a fresh thread: Qt's font engines and glyph caches new on both sides",
         "BM_FirstDraw_Own_FreshThread", "BM_FirstDraw_QPainter_FreshThread", " (goal 1.5x)");
    pair("- the same, ours on one thread", "BM_FirstDraw_Own_FreshThread_1thread", "BM_FirstDraw_QPainter_FreshThread",
         " (goal 1.5x)");
    std::printf("Cached: the same text drawn again, ours from its kept coverage:\n");
    pair("- against drawText, which shapes and draws anew", "BM_Cached_Own_SameText", "BM_Cached_QPainter_drawText", "");
    pair("- against QStaticText, laid out once", "BM_Cached_Own_SameText", "BM_Cached_QStaticText", "");
    pair("- against a text image QPainter drew once", "BM_Cached_Own_SameText", "BM_Cached_QPainter_TextImage", "");
}

// Rows run one after another, and on a shared machine the load can change between ours and
// the reference. Here the two sides are called in turns instead, each round `calls` calls of
// each (which side first alternating), and the median of the rounds' ratios is given.
constexpr int kRounds = 21;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

template <class Ours, class Reference>
void takenInTurns(const char* what, bool freshThreads, int calls, Ours ours, Reference reference) {
    const int waiting = currentThreadId();
    const auto cost = [&](auto& call) {
        CallCost sum;
        for (int i = 0; i < calls; ++i) {
            CallCost c;
            if (freshThreads) {
                c = onFreshThread(call, waiting);
            } else {
                const ThreadUse use;
                const auto start = std::chrono::steady_clock::now();
                c.drawn = call();
                c.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                c.processor = use.processorSeconds();
            }
            sum.wall += c.wall / calls, sum.processor += c.processor / calls, sum.drawn &= c.drawn;
        }
        return sum;
    };
    std::vector<double> ratios, processorRatios, oursWall, referenceWall, oursProcessor, referenceProcessor;
    for (int round = 0; round < kRounds; ++round) {
        CallCost o, r;
        if (round % 2) r = cost(reference), o = cost(ours);
        else o = cost(ours), r = cost(reference);
        if (!o.drawn || !r.drawn) return (void)std::printf("%s\n  missing (not drawn)\n", what);
        ratios.push_back(o.wall / r.wall), processorRatios.push_back(o.processor / r.processor);
        oursWall.push_back(o.wall), referenceWall.push_back(r.wall);
        oursProcessor.push_back(o.processor), referenceProcessor.push_back(r.processor);
    }
    std::printf("%s\n  ours       %8.0f us wall, %8.0f us processor\n  reference  %8.0f us wall, %8.0f us processor"
                "\n  ours / reference: %.2fx wall, %.2fx processor (goal 1.5x)\n",
                what, median(oursWall) * 1e6, median(oursProcessor) * 1e6, median(referenceWall) * 1e6,
                median(referenceProcessor) * 1e6, median(ratios), median(processorRatios));
}

void printTurns() {
    std::printf("\nTaken in turns, %d rounds, medians (threads as in the rows above):\n", kRounds);
    OwnPicture own;
    QImage image = referencePicture();
    const QFont font = referenceFont();
    const auto ours = [&](int threads) {
        return [&own, threads] {
            sys::setRowBandThreads(threads);
            const bool drawn = own.draw(nextTake());
            sys::setRowBandThreads(0);
            return drawn;
        };
    };
    const auto reference = [&] { return paintLines(image, font, nextTake()), true; };
    const auto freshReference = [&] { return paintLines(image, referenceFont(), nextTake()), true; };
    takenInTurns("- a new text, the font in use", false, 10, ours(0), reference);
    takenInTurns("- a new text, ours on one thread", false, 10, ours(1), reference);
    takenInTurns("- a new text on a fresh thread", true, 2, ours(0), freshReference);
    takenInTurns("- the same, ours on one thread", true, 2, ours(1), freshReference);
}

void registerRows() {
    const auto row = [](const char* name, void (*fn)(benchmark::State&)) {
        return benchmark::RegisterBenchmark(name, fn)
            ->Unit(benchmark::kMicrosecond)
            ->Repetitions(kSamples)
            ->DisplayAggregatesOnly(true)
            ->MeasureProcessCPUTime();
    };
    row("BM_FirstDraw_Own_NewText", BM_FirstDraw_Own<false, 0>)->UseRealTime();
    row("BM_FirstDraw_Own_NewText_1thread", BM_FirstDraw_Own<false, 1>)->UseRealTime();
    row("BM_FirstDraw_QPainter_NewText", BM_FirstDraw_QPainter<false>)->UseRealTime();
    row("BM_FirstDraw_Own_FreshThread", BM_FirstDraw_Own<true, 0>)->UseManualTime();
    row("BM_FirstDraw_Own_FreshThread_1thread", BM_FirstDraw_Own<true, 1>)->UseManualTime();
    row("BM_FirstDraw_QPainter_FreshThread", BM_FirstDraw_QPainter<true>)->UseManualTime();
    row("BM_Cached_Own_SameText", BM_Cached_Own_SameText)->UseRealTime();
    row("BM_Cached_QPainter_drawText", BM_Cached_QPainter_drawText)->UseRealTime();
    row("BM_Cached_QStaticText", BM_Cached_QStaticText)->UseRealTime();
    row("BM_Cached_QPainter_TextImage", BM_Cached_QPainter_TextImage)->UseRealTime();
}

}  // namespace

// Qt's fonts need a GUI application, on the offscreen platform.
int main(int argc, char** argv) {
    // One malloc arena for all threads: a fresh thread is to find Qt's font caches new, not
    // memory that the allocator handed back to the system when the thread before it ended.
    mallopt(M_ARENA_MAX, 1);
    int qtArgc = 3;
    char name[] = "bench_text", option[] = "-platform", platform[] = "offscreen";
    char* qtArgv[] = {name, option, platform, nullptr};
    QGuiApplication app(qtArgc, qtArgv);
    registerRows();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printSummary(reporter.medians);
    printTurns();
    benchmark::Shutdown();
    return 0;
}
