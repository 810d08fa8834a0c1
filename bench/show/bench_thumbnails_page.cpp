// A page of the thumbnails window: 24 distinct 12-megapixel photos (4000x3000, quality 90,
// 3-5 MB each; photo_mosaic.h), the page built in a fresh window as paging does and every
// thumbnail painted, once of 4:2:0 photos and once of 4:4:4 ones. Beside it, in the same run
// and in turns with it, so that both sides meet the same load, for the same 24 files:
//   libjpeg_24_whole            libjpeg-turbo's whole decode of each, one after another
//                               into a buffer reused from call to call (warm)
//   libjpeg_24_eighth           libjpeg-turbo's decode at 1/8 (500 x 375, the scale the
//                               page decodes at: the smallest still twice the 100 x 75
//                               drawn), one after another, one thread
//   libjpeg_24_eighth_lanczos_1 that decode and a Lanczos-3 resize (libvips) to 100 x 75,
//                               one thread
//   libjpeg_24_eighth_lanczos_N the same spread over every core, each thread taking the
//                               next file as it comes free: what a plain program that used
//                               every core would take
//   vipsthumbnail_24_N          libvips' thumbnail of each file (its own 1/8 decode and
//                               resize), spread over every core
// Goals: the page at most 1.2x the wall time of libjpeg_24_eighth_lanczos_N, and at most
// 0.2x libjpeg_24_whole. Each row prints its median wall and processor time (every thread
// of the process), the threads that ran and the load as it ran; bench/show/NOTES.md keeps
// the figures.

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <QApplication>

#include <benchmark/benchmark.h>

#include "catalogue/main_window.h"
#include "catalogue/thumbnails_window.h"
#include "goal_rows.h"
#include "photo_mosaic.h"
#include "platform/ui/forms.h"
#include "platform/ui/handlers.h"
#include "program_run.h"
#include "shell/module1.h"
#include "show_inputs.h"
#include "show_roads.h"
#include "spread_files.h"
#include "vips_reference.h"

namespace {

using showbench::Chroma;

constexpr int kPage = Form28::kCells;
static_assert(kPage == showbench::kPhotoRecords);
constexpr int kSamples = 7;
// A 4:3 photo in the window's 100-pixel frame.
constexpr int kThumbWidth = 100, kThumbHeight = 75;

using showbench::chromaName;
const auto rowName = showbench::withChroma;

// Each of the page's files at 1/denominator into the thread's own buffer, kept from call
// to call (warm), and, when `resize`, to the thumbnail's size with Lanczos-3.
void referencePage(benchmark::State& state, const char* road, Chroma chroma, int denominator, bool resize,
                   int threads) {
    std::vector<std::vector<uint8_t>> pixels(static_cast<size_t>(threads));
    const auto one = [&](int file, int thread) {
        const std::vector<uint8_t>& jpeg = showbench::photo12mp(file, chroma);
        showbench::decodeJpegBare(jpeg, pixels[size_t(thread)], denominator);
        if (resize) {
            const showbench::Rgb24 thumb = showbench::lanczos3(pixels[size_t(thread)].data(), 4000 / denominator,
                                                               3000 / denominator, kThumbWidth, kThumbHeight);
            benchmark::DoNotOptimize(thumb.pixels.data());
        }
    };
    showbench::forEachFileOnThreads(kPage, threads, one);  // the buffers are warm from here on
    showbench::sampled(state, rowName(road, chroma), [&] { showbench::forEachFileOnThreads(kPage, threads, one); });
}

void vipsThumbnails(benchmark::State& state, Chroma chroma) {
    const auto one = [&](int file, int) {
        const showbench::Rgb24 thumb =
            showbench::vipsThumbnail(showbench::photo12mp(file, chroma), kThumbWidth, kThumbHeight);
        benchmark::DoNotOptimize(thumb.pixels.data());
    };
    showbench::sampled(state, rowName("vipsthumbnail_24_N", chroma),
                       [&] { showbench::forEachFileOnThreads(kPage, showbench::usableCores(), one); });
}

// The page from the first record of the chroma's 24, built in a fresh window as the page
// buttons build it, until every thumbnail has painted.
void page(benchmark::State& state, Chroma chroma) {
    showbench::sampled(state, rowName("thumbnails_page", chroma), [&] {
        Module1::ThumbPageStart = chroma == Chroma::k420 ? 1 : 1 + kPage;
        Module1::ReopenThumbnailPage();
        QApplication::processEvents();
        ui::forms<Form28>().window()->repaint();
    });
}

void registerRows() {
    for (Chroma chroma : {Chroma::k420, Chroma::k444}) {
        const auto add = [&](const std::string& road, const std::function<void(benchmark::State&)>& body) {
            showbench::registerRow(road + "/" + chromaName(chroma), kSamples, body);
        };
        const int cores = showbench::usableCores();
        add("libjpeg_24_whole", [=](benchmark::State& s) { referencePage(s, "libjpeg_24_whole", chroma, 1, false, 1); });
        add("thumbnails_page", [=](benchmark::State& s) { page(s, chroma); });
        add("libjpeg_24_eighth_lanczos_N",
            [=](benchmark::State& s) { referencePage(s, "libjpeg_24_eighth_lanczos_N", chroma, 8, true, cores); });
        add("thumbnails_page", [=](benchmark::State& s) { page(s, chroma); });
        add("vipsthumbnail_24_N", [=](benchmark::State& s) { vipsThumbnails(s, chroma); });
        add("libjpeg_24_eighth_lanczos_1",
            [=](benchmark::State& s) { referencePage(s, "libjpeg_24_eighth_lanczos_1", chroma, 8, true, 1); });
        add("libjpeg_24_eighth", [=](benchmark::State& s) { referencePage(s, "libjpeg_24_eighth", chroma, 8, false, 1); });
    }
}

void printGoal() {
    using showbench::median;
    using showbench::Sample;
    for (Chroma chroma : {Chroma::k420, Chroma::k444}) {
        const auto row = [&](const char* road) { return rowName(road, chroma); };
        std::printf("\nA page of 24 distinct 12 MP %s JPEG thumbnails (%d x %d), medians (load now %s):\n",
                    chroma == Chroma::k420 ? "4:2:0" : "4:4:4", kThumbWidth, kThumbHeight,
                    showbench::machineLoad().c_str());
        showbench::printRow("ours: the page built and painted", row("thumbnails_page"));
        showbench::printRow("libjpeg-turbo 1/8 + Lanczos-3, every core", row("libjpeg_24_eighth_lanczos_N"));
        showbench::printRow("vipsthumbnail, every core", row("vipsthumbnail_24_N"));
        showbench::printRow("libjpeg-turbo 1/8 + Lanczos-3, one thread", row("libjpeg_24_eighth_lanczos_1"));
        showbench::printRow("libjpeg-turbo 1/8, one thread", row("libjpeg_24_eighth"));
        showbench::printRow("libjpeg-turbo whole, one thread", row("libjpeg_24_whole"));
        const double ours = median(row("thumbnails_page"), &Sample::wallMs);
        showbench::printRatio("ours / 1/8 + Lanczos-3 on every core", ours,
                              median(row("libjpeg_24_eighth_lanczos_N"), &Sample::wallMs), "goal: at most 1.2");
        showbench::printRatio("ours / 24 whole decodes", ours, median(row("libjpeg_24_whole"), &Sample::wallMs),
                              "goal: at most 0.2");
        showbench::printRatio("ours / vipsthumbnail on every core", ours,
                              median(row("vipsthumbnail_24_N"), &Sample::wallMs), "");
        showbench::printRatio("processor: ours / 1/8 + Lanczos-3", median(row("thumbnails_page"), &Sample::cpuMs),
                              median(row("libjpeg_24_eighth_lanczos_N"), &Sample::cpuMs), "");
        showbench::printRatio("processor: ours / 24 whole decodes", median(row("thumbnails_page"), &Sample::cpuMs),
                              median(row("libjpeg_24_whole"), &Sample::cpuMs), "");
        showbench::printExcess("ours beyond 1/8 + Lanczos-3 (processor: all)", row("thumbnails_page"),
                               row("libjpeg_24_eighth_lanczos_N"));
    }
}

}  // namespace

int main(int argc, char** argv) {
    ProgramRun run(argc, argv, "quillmere-bench-thumbnails");
    std::vector<showbench::Record> records;
    for (Chroma chroma : {Chroma::k420, Chroma::k444})
        for (int i = 0; i < kPage; ++i)
            records.push_back({"photo " + std::to_string(i) + " " + chromaName(chroma), "JPG",
                               showbench::photo12mp(i, chroma)});
    showbench::makeCatalogue(run.folder() + "/Quillmere.mdb", records);
    Module1::Main();
    // The tool bar's "Thumbnails": the main window hands over to the thumbnails window.
    ui::runHandler([] { ui::forms<Form1>().Image1_Click(7); });
    registerRows();
    run.runBenchmarks(argc, argv, printGoal);
}
