// Moving to the next record and showing it, the whole road of the main window as the user
// meets it: the move events bind the hidden picture box to the record's bytes, the
// platform loader decodes them, the picture is fitted into the pane, and the pane paints
// it. Measured for a 12-megapixel JPEG (4000x3000, 4:2:0, quality 90) and a 1920x1080
// 24-bit BMP, moving between two records of each; the catalogue lives in a temporary
// folder.
//
// The JPEG's road is bound, not decoded through files: it writes neither TmpFile1.jpg nor
// TmpFile.bmp. The record's picture is checked at load and drawn into the pane from a
// decode at 1/8 of its size (500 x 375 covers the 361 x 271 pane), our own
// (src/platform/picture/jpeg/reduced_jpeg.h) on the row bands' threads; its whole pixels are
// decoded only when something reads them. The parts, each timed alone in the same run, into
// a buffer reused from call to call:
//   part_libjpeg_warm          libjpeg-turbo's whole decode, one thread (the road at first)
//   part_ours_eighth           our 1/8 decode on the threads: the road's one part
//   part_libjpeg_eighth        libjpeg-turbo's 1/8 decode, one thread (the road's part before)
// Goals: the road at most 1.3x its sum of the parts, and at most 0.3x the whole decode.
// Each goal row is the median of its samples (at least 5); the table after the run prints
// them with the processor time, the threads that ran and the load.
//
// Where the time went with libjpeg-turbo's 1/8 decode (perf on the main thread; callgrind):
// the decode was 81% of the road, 11-14 ms, and it is not much cheaper than a whole one
// because libjpeg-turbo reads every Huffman code and coefficient value of the stream at any
// scale (97 million instructions for this photo, against 266 million for the whole decode);
// beside it the road read the record's 900 KB (0.3-0.5 ms), checked the stream, and painted.
// Our decode reads the values of the DC codes alone in the luma blocks and skips every
// other code, two at a time; on one thread it is about as fast as libjpeg-turbo's (10.8
// against 10.3 ms), so the gain is the split across the threads: speculative pieces of
// 16 KB that fall into step with the true decode within a few blocks.
//
// Measured (Release, 8 shared cores; medians of 15 samples; wall / processor ms), the
// program before (libjpeg-turbo's 1/8 decode) and after side by side in turns, five times,
// at a load of 2.0 to 2.4:
//                               before                 after
//   ours (move to painted pane) 12.7-13.5 / 13.6-14.4  6.1-6.9 / 14.6-17.2
//   part_libjpeg_warm           22.1-22.4              22.0-24.6
//   part_ours_eighth                                   2.7-3.8 / 10.4-15.9 (8 threads ran)
//   part_libjpeg_eighth         9.7-10.0               9.7-10.1
//   ours / whole decode         0.57-0.61              0.26-0.30, median 0.28 (goal 0.3: met)
//   ours / sum of the parts     1.30-1.38 (libjpeg's)  1.72-2.35  (goal 1.3: missed)
// At a load of 3.8 to 4.0 the road took 6.6-7.7 ms, 0.28-0.32 of the whole decode: at that
// load the goal is met only at the median. The part is now under half the road: the rest,
// 3.4-4 ms that the old decode hid, is the record's read and check, Qt repainting the
// window and scaling the decode into the pane, and the move's events, none of it the
// decode's; so the goal against the sum of the parts is missed by that much.
// Earlier (at a load of 30 to 36): the whole decode for the pane, 37.2-66.3 ms
// (1.20-1.57); libjpeg-turbo's 1/8 decode, 14.5-16.3 ms (0.52-0.56).

// Big pictures, each showing in a process of its own (show_roads.h; time, peak_MB above
// the process's base, copies of the picture at 4 bytes a pixel, the process's processor
// time and threads; medians of five runs), beside a plain read or decode of the same file
// in a process of its own, one per format:
//   show_png_16000x4000_zeros      249 KB PNG: the decoder road (TmpFile1.png, the hidden
//   libpng_png_16000x4000_zeros    decoder, TmpFile.bmp, the picture box), beside libpng
//                                  decoding the file's bytes to BGRA
//   show_png_8000x4000_translucent the same road for a picture blended over black as
//   libpng_png_8000x4000_...       TmpFile.bmp is written
//   show_tga_rle32_8192sq_runs     2.6 MB run-length TGA: the decoder road, beside reading
//   read_tga_rle32_8192sq_runs     the file's bytes
//   show_tga32_8192sq_plain        268 MB raw 32-bit TGA: the decoder road
//   show_tiff24_8192sq             201 MB uncompressed TIFF: the decoder road
//   show_bmp24_8192sq              201 MB BMP: the bound road (the record's bytes through
//   read_bmp24_8192sq              the platform loader), beside reading the file's bytes
//   show_jpeg_8192sq               the bound road, beside libjpeg-turbo's decode
//   show_gif_4096sq_plain          the bound road
// The showing ends when the pane has painted the fitted picture; the hidden decoder is
// loaded before. Goal: at most two copies of the picture at the peak for every format, and
// at most one for a raw TGA and a BMP.
//
// Measured (Release, 8 shared cores; time, peak above the base, copies, thousands of page
// faults; before at a load of 25 to 33, 2 runs; after at a load of 14 to 20, medians of 5):
//                                before                            after
//   show_png_16000x4000_zeros     856 ms  256 MB  1.00    1.6       640 ms  256 MB  1.00    1.6
//   show_png_8000x4000_translu   1887 ms  221 MB  1.73   24.3      1377 ms  223 MB  1.74   24.8
//   show_tga_rle32_8192sq_runs    962 ms  269 MB  1.00    1.3       289 ms  268 MB  1.00    1.3
//   show_tga32_8192sq_plain     11585 ms  537 MB  2.00  197.9       931 ms  268 MB  1.00    1.3
//   show_tiff24_8192sq          11842 ms  738 MB  2.75  214.3      2379 ms  537 MB  2.00  116.0
//   show_bmp24_8192sq             940 ms  201 MB  0.75    0.6       516 ms  201 MB  0.75    0.6
//   show_jpeg_8192sq              983 ms  207 MB  0.77    1.9       317 ms  209 MB  0.78    2.4
//   show_gif_4096sq_plain         369 ms   32 MB  0.47    4.2       221 ms   34 MB  0.50    4.6
// Before, the decoder read every file but a PNG whole before its readers looked at it, and
// GDI+ read it whole once more: a raw TGA's bytes lay beside its image, a TIFF's beside
// GDI+'s image and the decoder's. A file that only GDI+ or the TGA reader can take now
// stays in the file, and the TGA reader reads it a window at a time. A TIFF's two copies
// are GDI+'s decoded image and the decoder's image it is drawn into.
// Since a JPEG shown small is decoded at 1/8 and its whole bitmap is not touched until its
// pixels are read (one run of 5, load 33): show_jpeg_8192sq 190 ms, 11 MB, 0.04 copies,
// 2.6 thousand faults, beside libjpeg-turbo's whole decode at 382 ms. With our own 1/8
// decode on the threads (one run of 5, load 2.9, beside the program before): 44 ms against
// 107 ms, 41 MB against 11 MB (0.15 copies: the un-stuffed scan, 9 MB, and the kept DC
// terms and their pieces', 7 MB each), beside libjpeg-turbo's whole decode at 240 ms.

#include <cstdio>
#include <string>
#include <vector>

#include <QApplication>

#include <benchmark/benchmark.h>

#include "catalogue/main_window.h"
#include "platform/db/recordset.h"
#include "platform/ui/forms.h"
#include "shell/module1.h"
#include "goal_rows.h"
#include "show_inputs.h"
#include "show_roads.h"
#include "processor_time.h"
#include "program_run.h"
#include "road_process.h"

namespace {

constexpr int kGoalSamples = 15;

using showbench::sampled;

// Shows the record at `first` and `first + 1` by turns, as moving between them does,
// until the pane has painted the picture.
void showAlternately(benchmark::State& state, const char* name, long first) {
    Form1& form = ui::forms<Form1>();
    db::Recordset& rs = form.Adodc3.recordset();
    long position = first;
    sampled(state, name, [&] {
        position = position == first ? first + 1 : first;
        rs.setAbsolutePosition(position);
        form.pComboCatalogue_Click();
        QApplication::processEvents();
        form.ImageCatalogue->widget()->repaint();
    });
    showbench::reportMemory(state);
}

void BM_show_jpeg_4000x3000(benchmark::State& state) { showAlternately(state, "show_jpeg_4000x3000", 1); }
void BM_show_bmp_1920x1080_24bpp(benchmark::State& state) { showAlternately(state, "show_bmp_1920x1080", 3); }

// libjpeg-turbo decoding the record's bytes at 1/denominator into a buffer reused from
// call to call.
void libjpegWarm(benchmark::State& state, const char* name, int denominator) {
    const std::vector<uint8_t>& jpeg = showbench::jpeg12mp();
    std::vector<uint8_t> pixels;
    showbench::decodeJpegBare(jpeg, pixels, denominator);  // the buffer is warm from here on
    sampled(state, name, [&] {
        showbench::decodeJpegBare(jpeg, pixels, denominator);
        benchmark::DoNotOptimize(pixels.data());
    });
}

void BM_part_libjpeg_warm(benchmark::State& state) { libjpegWarm(state, "part_libjpeg_warm", 1); }
void BM_part_libjpeg_eighth(benchmark::State& state) { libjpegWarm(state, "part_libjpeg_eighth", 8); }

// The road's own decode at 1/8 (reduced_jpeg.h) on the row bands' threads, into a buffer
// reused from call to call.
void BM_part_ours_eighth(benchmark::State& state) {
    const std::vector<uint8_t>& jpeg = showbench::jpeg12mp();
    std::vector<uint8_t> pixels;
    showbench::decodeJpegOurs(jpeg, pixels, 8);
    sampled(state, "part_ours_eighth", [&] {
        showbench::decodeJpegOurs(jpeg, pixels, 8);
        benchmark::DoNotOptimize(pixels.data());
    });
}

// The two sides in turns, so that both meet the same load.
BENCHMARK(BM_part_libjpeg_warm)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kGoalSamples);
BENCHMARK(BM_show_jpeg_4000x3000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kGoalSamples);
BENCHMARK(BM_part_ours_eighth)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kGoalSamples);
BENCHMARK(BM_part_libjpeg_eighth)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kGoalSamples);
BENCHMARK(BM_show_bmp_1920x1080_24bpp)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kGoalSamples);

// The goal table of the 12 MP JPEG, from the medians of the rows that ran.
void printGoal() {
    using showbench::median;
    using showbench::Sample;
    const double ours = median("show_jpeg_4000x3000", &Sample::wallMs);
    std::printf("\nShowing a 12 MP JPEG record, medians (load %s):\n", showbench::machineLoad().c_str());
    showbench::printRow("ours: move to the painted pane", "show_jpeg_4000x3000");
    showbench::printRow("libjpeg-turbo whole decode, warm", "part_libjpeg_warm");
    showbench::printRow("our 1/8 decode, warm", "part_ours_eighth");
    showbench::printRow("libjpeg-turbo 1/8 decode, warm", "part_libjpeg_eighth");
    showbench::printRatio("ours / sum of the parts (our 1/8 decode)", ours, median("part_ours_eighth", &Sample::wallMs),
                          "goal: at most 1.3");
    showbench::printRatio("ours / whole decode, warm", ours, median("part_libjpeg_warm", &Sample::wallMs),
                          "goal: at most 0.3");
}

}  // namespace

int main(int argc, char** argv) {
    if (benchsupport::isRoadProcess(argc, argv)) {
        showbench::runRoad(argc, argv);
        return 1;
    }
    ProgramRun run(argc, argv, "quillmere-bench-show");
    showbench::makeCatalogue(run.folder() + "/Quillmere.mdb",
                             {{"photo one", "JPG", showbench::jpeg12mp()},
                              {"photo two", "JPG", showbench::jpeg12mp()},
                              {"screen one", "BMP", showbench::bmp1080p()},
                              {"screen two", "BMP", showbench::bmp1080p()}});
    Module1::Main();
    showbench::registerBigPictures();
    run.runBenchmarks(argc, argv, printGoal);
}
