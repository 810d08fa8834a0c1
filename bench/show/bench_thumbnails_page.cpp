// A page of the thumbnails window: 24 records of the same 12-megapixel JPEG (4000x3000,
// 4:2:0, quality 90), the page built in a fresh window as paging does and every thumbnail
// painted, beside libjpeg-turbo decoding the record's bytes 24 times, whole, into a buffer
// reused from call to call (warm). The goal: the page at most 0.2x the 24 decodes. A row
// of 24 decodes at 1/8 of the size (a thumbnail's scale) shows what the page's decoding
// alone costs.
//
// Each row prints its wall and processor time and the threads that ran (medians of its
// samples; the rows run in turns, so both sides meet the same load).
//
// Measured (Release, 8 shared cores; medians of 7; wall / processor ms), the program before
// and after side by side in turns, twice, at a load of 30 to 36:
//                               before                after
//   the page                    2205-3727 / 2038-3677 509-641 / 456-508
//   24 whole decodes            682-782 / 670-729     772-835 / 694-787
//   24 decodes at 1/8           284-331               302-424
//   page / 24 whole decodes     2.82-5.47             0.66-0.77  (goal 0.2: missed)
// Before, every thumbnail held its whole 36 MB picture, cleared and decoded. The 24
// decodes at 1/8 are alone 0.4-0.5x the whole ones (libjpeg-turbo reads every Huffman
// code at any scale); beside them the page reads 24 records of 900 KB from the catalogue,
// decrypting them (some 15% of its processor time), and builds its window. The thumbnails
// are decoded one after another on the window's thread, as the page is built.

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
