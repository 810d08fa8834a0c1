// What the About window costs while it stays open: a second of its animation, ticked by
// the window's own timer (1 ms asked, counted at the platform's 10 ms floor), beside the
// same window ticked by a plain 1 ms timer, as it ran before the floor, and the main
// window alone. The counter "cpu ms" is the process's processor time in a second of wall
// time, so "cpu ms" / 10 is the share of one core in per cent. Each tick is dispatched
// and the windows repainted after it, as the window's timer does; the floor makes the
// ticks up to ten times rarer (a loaded machine does not give the plain timer all of its
// thousand), and what one tick costs is left as it is. Goal: the open window at most half
// the plain 1 ms timer's cost.

#include <benchmark/benchmark.h>

#include <QEventLoop>
#include <QTimer>

#include "catalogue/main_window.h"
#include "platform/ui/forms.h"
#include "processor_time.h"
#include "program_run.h"
#include "shell/about_window.h"
#include "shell/module1.h"

namespace {

constexpr int kMilliseconds = 1000;

void runFor(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// The main window, and the About window over it when `aboutOpen`, a second at a time;
// `plainMillisecondTimer` ticks the About window from a plain 1 ms timer instead of its own.
void measure(benchmark::State& state, bool aboutOpen, bool plainMillisecondTimer) {
    QTimer plain;
    plain.setTimerType(Qt::PreciseTimer);
    if (aboutOpen) {
        Form38& about = ui::loaded<Form38>();
        about.Show();
        if (plainMillisecondTimer) {
            about.Timer1->setEnabled(false);
            // Through the timer's own event, so that each tick is dispatched (and the
            // window repainted after it) as the window's timer does.
            QObject::connect(&plain, &QTimer::timeout, [&about] { about.Timer1->Tick.fire(); });
            plain.start(1);
        }
    }
    runFor(200);  // shown and painted once before the count
    {
        const benchsupport::ProcessorTime cpu(state, 1);
        for (auto _ : state) runFor(kMilliseconds);
    }
    plain.stop();
    if (ui::isLoaded<Form38>()) ui::forms<Form38>().Unload();
}

void BM_MainWindowAlone_1s(benchmark::State& state) { measure(state, false, false); }
void BM_AboutWindow_1s(benchmark::State& state) { measure(state, true, false); }
void BM_AboutWindow_Plain1msTimer_1s(benchmark::State& state) { measure(state, true, true); }

BENCHMARK(BM_MainWindowAlone_1s)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AboutWindow_Plain1msTimer_1s)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AboutWindow_1s)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    ProgramRun run(argc, argv, "quillmere-bench-about-window");
    run.writeTemplateCatalogue();
    Module1::Main();
    run.runBenchmarks(argc, argv);
}
