// Moving to the next record and showing it, the whole road of the main window as the user
// meets it: the move events bind the hidden picture box to the record's bytes, the
// platform loader checks them, the picture is fitted into the pane, and the pane paints
// it from a decode at the smallest of 1/8, 1/4 and 1/2 still twice the drawn size. Measured
// for 12-megapixel photos (4000x3000, quality 90, 3-5 MB; photo_mosaic.h) in 4:2:0 and
// 4:4:4, moving between two distinct records of each, and for a 1920x1080 24-bit BMP; the
// catalogue lives in a temporary folder. Warm: the files are in the system's page cache
// and every buffer of a reference is reused from call to call. The database's own cache
// (SQLite's default, 2 MB) holds no whole record of this size, so each move reads and
// decrypts its record's pages.
//
// Beside each road, in turns with it so that both meet the same load, for the same two
// files by turns:
//   libjpeg_whole               libjpeg-turbo's whole decode, one thread: the goal's measure
//   libjpeg_scaled_lanczos      libjpeg-turbo's decode at the road's scale and a Lanczos-3
//                               resize (libvips) to the drawn size, one thread: what a plain
//                               program would do for the pane
//   ours_scaled_decode          our decode at the road's scale (reduced_jpeg.h) on the row
//                               bands' threads: the road's decode alone
//   ours_load_and_draw          the platform loader and the pane's drawing
//                               (ui::ImageFromPicture at the drawn size) outside the window:
//                               the road's decode and resize, without the database and the
//                               window
//   record_read_and_check       the record's bytes read from the database and checked by
//                               the loader, as the road binds them, without moving there
// Goals: the road at most 0.3x the whole decode's wall time, and at most 0.5x its processor
// time. The summary prints what the road spends beyond its decode and resize (the record's
// read, the move's events, the window's painting), as differences of the medians; and
// show_jpeg_photo_4000x3000 below runs one move in a process of its own for its page
// faults and peak memory. Each goal row prints its median wall and processor time (every
// thread of the process), the threads that ran and the load as it ran; bench/show/NOTES.md
// keeps the figures.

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
//   show_jpeg_photo_4000x3000      the bound road for a 12 MP photo (4:2:0), the first
//   libjpeg_jpeg_photo_4000x3000   move after the start; beside libjpeg-turbo's decode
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
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QSize>

#include <benchmark/benchmark.h>

#include "catalogue/main_window.h"
#include "catalogue/record_picture.h"
#include "platform/db/recordset.h"
#include "platform/picture/picture.h"
#include "platform/ui/forms.h"
#include "platform/ui/picture_conversion.h"
#include "shell/module1.h"
#include "goal_rows.h"
#include "photo_mosaic.h"
#include "show_inputs.h"
#include "show_roads.h"
#include "processor_time.h"
#include "program_run.h"
#include "road_process.h"
#include "vips_reference.h"

namespace {

using showbench::Chroma;
using showbench::sampled;

constexpr int kGoalSamples = 15;

// The catalogue's records: two photos of each chroma, then two screens.
constexpr long kFirstPhoto420 = 1, kFirstPhoto444 = 3, kFirstScreen = 5;

// The pane's picture as drawn, read from the window once it has shown a photo.
QSize paneSize;

using showbench::chromaName;
const auto rowName = showbench::withChroma;

// Shows the record at `first` and `first + 1` by turns, as moving between them does,
// until the pane has painted the picture.
void showAlternately(benchmark::State& state, const std::string& name, long first) {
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

// A reference over the road's two files by turns: body(jpeg) once a sample, after one
// call that warms its buffers.
template <typename Body>
void alternately(benchmark::State& state, const std::string& name, Chroma chroma, Body body) {
    int which = 0;
    body(showbench::photo12mp(1, chroma));
    sampled(state, name, [&] {
        which = 1 - which;
        body(showbench::photo12mp(which, chroma));
    });
}

void libjpegWhole(benchmark::State& state, Chroma chroma) {
    std::vector<uint8_t> pixels;
    alternately(state, rowName("libjpeg_whole", chroma), chroma, [&](const std::vector<uint8_t>& jpeg) {
        showbench::decodeJpegBare(jpeg, pixels);
        benchmark::DoNotOptimize(pixels.data());
    });
}

void libjpegScaledLanczos(benchmark::State& state, Chroma chroma) {
    const int denominator = showbench::drawingDenominator(4000, 3000, paneSize.width(), paneSize.height());
    std::vector<uint8_t> pixels;
    alternately(state, rowName("libjpeg_scaled_lanczos", chroma), chroma, [&](const std::vector<uint8_t>& jpeg) {
        showbench::decodeJpegBare(jpeg, pixels, denominator);
        const showbench::Rgb24 drawn = showbench::lanczos3(pixels.data(), 4000 / denominator, 3000 / denominator,
                                                           paneSize.width(), paneSize.height());
        benchmark::DoNotOptimize(drawn.pixels.data());
    });
}

void oursScaledDecode(benchmark::State& state, Chroma chroma) {
    const int denominator = showbench::drawingDenominator(4000, 3000, paneSize.width(), paneSize.height());
    std::vector<uint8_t> pixels;
    alternately(state, rowName("ours_scaled_decode", chroma), chroma, [&](const std::vector<uint8_t>& jpeg) {
        showbench::decodeJpegOurs(jpeg, pixels, denominator);
        benchmark::DoNotOptimize(pixels.data());
    });
}

void oursLoadAndDraw(benchmark::State& state, Chroma chroma) {
    alternately(state, rowName("ours_load_and_draw", chroma), chroma, [&](const std::vector<uint8_t>& jpeg) {
        const QImage drawn = ui::ImageFromPicture(picture::LoadPictureFromBytes(jpeg), paneSize);
        benchmark::DoNotOptimize(drawn.constBits());
    });
}

// The record's bytes read from the database (decrypted) and checked by the loader, as the
// road binds them, without moving there; the decode is left for the drawing.
void recordRead(benchmark::State& state, Chroma chroma, long first) {
    db::Recordset& rs = ui::forms<Form1>().Adodc3.recordset();
    long position = first;
    sampled(state, rowName("record_read_and_check", chroma), [&] {
        position = position == first ? first + 1 : first;
        const picture::Picture p = catalogue::StoredPhotoPicture(rs, position);
        benchmark::DoNotOptimize(p.Handle());
    });
}

void registerRows() {
    for (Chroma chroma : {Chroma::k420, Chroma::k444}) {
        const auto add = [&](const std::string& road, const std::function<void(benchmark::State&)>& body) {
            showbench::registerRow(road + "/" + chromaName(chroma), kGoalSamples, body);
        };
        const long first = chroma == Chroma::k420 ? kFirstPhoto420 : kFirstPhoto444;
        const auto show = [=](benchmark::State& s) { showAlternately(s, rowName("show_photo", chroma), first); };
        add("libjpeg_whole", [=](benchmark::State& s) { libjpegWhole(s, chroma); });
        add("show_photo", show);
        add("ours_scaled_decode", [=](benchmark::State& s) { oursScaledDecode(s, chroma); });
        add("show_photo", show);
        add("ours_load_and_draw", [=](benchmark::State& s) { oursLoadAndDraw(s, chroma); });
        add("libjpeg_scaled_lanczos", [=](benchmark::State& s) { libjpegScaledLanczos(s, chroma); });
        add("record_read_and_check", [=](benchmark::State& s) { recordRead(s, chroma, first); });
    }
    showbench::registerRow("show_bmp_1920x1080_24bpp", kGoalSamples,
                           [](benchmark::State& s) { showAlternately(s, "show_bmp_1920x1080", kFirstScreen); });
}

void printGoal() {
    using showbench::median;
    using showbench::Sample;
    const int denominator = showbench::drawingDenominator(4000, 3000, paneSize.width(), paneSize.height());
    for (Chroma chroma : {Chroma::k420, Chroma::k444}) {
        const auto row = [&](const char* road) { return rowName(road, chroma); };
        std::printf("\nShowing the next 12 MP %s JPEG record in the %d x %d pane (decoded at 1/%d), medians "
                    "(load now %s):\n",
                    chroma == Chroma::k420 ? "4:2:0" : "4:4:4", paneSize.width(), paneSize.height(), denominator,
                    showbench::machineLoad().c_str());
        showbench::printRow("ours: move to the painted pane", row("show_photo"));
        showbench::printRow("libjpeg-turbo whole decode, warm", row("libjpeg_whole"));
        showbench::printRow("libjpeg-turbo scaled + Lanczos-3, one thread", row("libjpeg_scaled_lanczos"));
        showbench::printRow("our scaled decode", row("ours_scaled_decode"));
        showbench::printRow("our loader + drawing, no window", row("ours_load_and_draw"));
        showbench::printRow("the record read and checked", row("record_read_and_check"));
        const auto ratio = [&](const char* label, const char* reference, double Sample::*which, const char* goal) {
            showbench::printRatio(label, median(row("show_photo"), which), median(row(reference), which), goal);
        };
        ratio("ours / whole decode", "libjpeg_whole", &Sample::wallMs, "goal: at most 0.3");
        ratio("processor: ours / whole decode", "libjpeg_whole", &Sample::cpuMs, "goal: at most 0.5");
        ratio("ours / scaled + Lanczos-3", "libjpeg_scaled_lanczos", &Sample::wallMs, "");
        showbench::printExcess("beyond loader + drawing (record, window)", row("show_photo"), row("ours_load_and_draw"));
        showbench::printExcess("loader + drawing beyond the decode", row("ours_load_and_draw"),
                               row("ours_scaled_decode"));
    }
    std::printf("\n");
    showbench::printRow("a 1920x1080 BMP: move to the painted pane", "show_bmp_1920x1080");
}

}  // namespace

int main(int argc, char** argv) {
    if (benchsupport::isRoadProcess(argc, argv)) {
        showbench::runRoad(argc, argv);
        return 1;
    }
    ProgramRun run(argc, argv, "quillmere-bench-show");
    showbench::makeCatalogue(run.folder() + "/Quillmere.mdb",
                             {{"photo one 420", "JPG", showbench::photo12mp(0, Chroma::k420)},
                              {"photo two 420", "JPG", showbench::photo12mp(1, Chroma::k420)},
                              {"photo one 444", "JPG", showbench::photo12mp(0, Chroma::k444)},
                              {"photo two 444", "JPG", showbench::photo12mp(1, Chroma::k444)},
                              {"screen one", "BMP", showbench::bmp1080p()},
                              {"screen two", "BMP", showbench::bmp1080p()}});
    Module1::Main();
    QApplication::processEvents();
    paneSize = ui::forms<Form1>().ImageCatalogue->widget()->size();
    registerRows();
    showbench::registerBigPictures();
    run.runBenchmarks(argc, argv, printGoal);
}
