// A page of the thumbnails window: 24 records of the same 12-megapixel JPEG (4000x3000,
// 4:2:0, quality 90), the page built in a fresh window as paging does and every thumbnail
// painted, beside libjpeg-turbo decoding the record's bytes 24 times, whole, into a buffer
// reused from call to call (warm). The goal: the page at most 0.2x the 24 decodes. A row
// of libjpeg-turbo's 24 decodes at 1/8 of the size (a thumbnail's scale), one after
// another, shows what the page's decoding cost before.
//
// Each row prints its wall and processor time and the threads that ran (medians of its
// samples; the rows run in turns, so both sides meet the same load).
//
// Where the time went with libjpeg-turbo's 1/8 decodes one after another (perf, callgrind,
// at a load of 7 to 9; the page 459 ms): the 24 decodes 64% of it; the catalogue's key
// derivation 16%, for every page is built in a window of its own that opens the catalogue
// afresh, and SQLCipher derived the key from the password each time (one PBKDF2 of 64000
// rounds, 31-70 ms); reading and decrypting the 24 records some 12%; painting the window
// and the thumbnails the rest. Now the key is derived once for a file and kept
// (src/platform/db/derived_keys.h); the page reads its records' bytes in order before its
// build and hands each photo's 1/8 decode to the row bands' helpers as its bytes arrive
// (src/catalogue/thumbnail_pictures.h), so the decodes run side by side, each on one
// thread, our own (src/platform/picture/jpeg/reduced_jpeg.h), while the window builds the page
// record by record; each thumbnail is drawn from its decode when its turn comes.
//
// Measured (Release, 8 shared cores; medians of 7; wall / processor ms), the program before
// and after side by side in turns, twice, at a load of 1.8 to 2.2:
//                               before                after
//   the page                    381-393 / 389-401     82-84 / 353-362 (16 threads ran)
//   24 whole decodes            539-556               556-571
//   24 decodes at 1/8           237-239               259-260
//   page / 24 whole decodes     0.69-0.73             0.14-0.15  (goal 0.2: met)
// At a load of 3.8 to 4.0: the page 90-95 ms, 0.16-0.17 of 24 whole decodes. Beside the
// decodes (each some 11 ms of one thread), the page's processor time is the reading of its
// 24 records, 55 ms, which stays on the window's thread, and its window.
// Earlier (at a load of 30 to 36): every thumbnail decoded whole, 2205-3727 ms (2.82-5.47);
// libjpeg-turbo's 1/8 decodes one after another, 509-641 ms (0.66-0.77).

#include <cstdio>
#include <string>
#include <vector>

#include <QApplication>

#include <benchmark/benchmark.h>

#include "catalogue/main_window.h"
#include "catalogue/thumbnails_window.h"
#include "goal_rows.h"
#include "platform/ui/forms.h"
#include "platform/ui/handlers.h"
#include "program_run.h"
#include "shell/module1.h"
#include "show_inputs.h"
#include "show_roads.h"

namespace {

constexpr int kPage = Form28::kCells;
constexpr int kSamples = 7;

void decodeAll(benchmark::State& state, const char* name, int denominator) {
    const std::vector<uint8_t>& jpeg = showbench::jpeg12mp();
    std::vector<uint8_t> pixels;
    showbench::decodeJpegBare(jpeg, pixels, denominator);  // the buffer is warm from here on
    showbench::sampled(state, name, [&] {
        for (int i = 0; i < kPage; ++i) showbench::decodeJpegBare(jpeg, pixels, denominator);
        benchmark::DoNotOptimize(pixels.data());
    });
}

void BM_libjpeg_24_whole(benchmark::State& state) { decodeAll(state, "libjpeg_24_whole", 1); }
void BM_libjpeg_24_eighth(benchmark::State& state) { decodeAll(state, "libjpeg_24_eighth", 8); }

// The page from record 1, built in a fresh window as the page buttons build it, until every
// thumbnail has painted.
void BM_thumbnails_page_24_jpeg_4000x3000(benchmark::State& state) {
    showbench::sampled(state, "thumbnails_page", [&] {
        Module1::ThumbPageStart = 1;
        Module1::ReopenThumbnailPage();
        QApplication::processEvents();
        ui::forms<Form28>().window()->repaint();
    });
}

BENCHMARK(BM_libjpeg_24_whole)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kSamples);
BENCHMARK(BM_thumbnails_page_24_jpeg_4000x3000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kSamples);
BENCHMARK(BM_libjpeg_24_eighth)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kSamples);

void printGoal() {
    using showbench::median;
    using showbench::Sample;
    std::printf("\nA page of 24 thumbnails of 12 MP JPEG records, medians (load %s):\n",
                showbench::machineLoad().c_str());
    showbench::printRow("ours: the page built and painted", "thumbnails_page");
    showbench::printRow("libjpeg-turbo: 24 whole decodes", "libjpeg_24_whole");
    showbench::printRow("libjpeg-turbo: 24 decodes at 1/8", "libjpeg_24_eighth");
    const double ours = median("thumbnails_page", &Sample::wallMs);
    showbench::printRatio("ours / 24 whole decodes", ours, median("libjpeg_24_whole", &Sample::wallMs),
                          "goal: at most 0.2");
    showbench::printRatio("ours / 24 decodes at 1/8", ours, median("libjpeg_24_eighth", &Sample::wallMs), "");
    showbench::printRatio("processor: ours / 24 whole decodes", median("thumbnails_page", &Sample::cpuMs),
                          median("libjpeg_24_whole", &Sample::cpuMs), "");
}

}  // namespace

int main(int argc, char** argv) {
    ProgramRun run(argc, argv, "quillmere-bench-thumbnails");
    std::vector<showbench::Record> records;
    for (int i = 1; i <= kPage; ++i) records.push_back({"photo " + std::to_string(i), "JPG", showbench::jpeg12mp()});
    showbench::makeCatalogue(run.folder() + "/Quillmere.mdb", records);
    Module1::Main();
    // The tool bar's "Thumbnails": the main window hands over to the thumbnails window.
    ui::runHandler([] { ui::forms<Form1>().Image1_Click(7); });
    run.runBenchmarks(argc, argv, printGoal);
}
