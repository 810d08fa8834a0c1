// Our playback of every file of the metafile corpus (tests/fixtures/metafile_corpus) beside
// the reference renderer's, file by file: each played warm at the size of its reference
// PNG into a white 32-bpp DIB, once to warm up and then again until 0.2 s or 200 plays have
// passed, the least time of one play counting. The reference's times come from a table that
// scripts/metafile-reference/time-corpus writes by playing the same files the same way under
// Wine in one run (reference_playback.tsv beside this file, measured on the machine that ran
// it; give another as the first argument). Prints each file's times and ratio, slowest ratio
// first, and the files beyond 3x.
//
// Measured (Release, 8 shared cores at a load of 30 to 36; the reference's table at a load of
// 8 to 30), the slowest ratios, ours against the reference's time:
//                                        before                 after
//   recorded/rop2.wine.emf               1.04 ms  11.3x          0.67 ms  7.2x
//   recorded/hatch_transparent.wine.emf  0.28 ms   4.6x          0.12 ms  1.9x
//   recorded/hatch_brushes.wine.emf      0.20 ms   4.6x          0.08 ms  1.9x
//   recorded/dib_patterns.wine.emf       0.16 ms   4.1x          0.06 ms  1.4x
//   recorded/mono_pattern.wine.emf       0.14 ms   3.7x          0.05 ms  1.2x
//   clipart/eraser.inkscape.emf          2.07 ms   2.9x          1.77 ms  2.5x
//   clipart/giraffe_cichlid_01.inkscape  2.92 ms   2.5x          1.38 ms  1.2x
//   clipart/yet_another_chess_game_01    4.09 ms   1.9x          2.82 ms  1.3x
// and 5 files beyond 3x before, 1 after (rop2: sixteen narrow rectangles with a 3-pixel pen
// in the mixing draw modes, each stroked twice, once to find the pixels its fill leaves).
// Before, hatches were taken pixel by pixel, pattern brushes converted on every row, a wide
// pen's runs kept in a list per row and painted pixel by pixel, and every figure of a stroke's
// outline clipped and copied before it was scanned; "before" counted wall time, "after"
// processor time (the wall time of a loaded machine swings several times over).

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <QGuiApplication>

#include "platform/gdi/dib_surface.h"
#include "platform/picture/picture.h"

namespace {

// Processor time of this thread: on a shared machine the wall clock also counts the time
// other processes take the core.
double seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Row {
    std::string file;
    int width = 0, height = 0;
    double referenceMs = 0, oursMs = 0;
    double ratio() const { return oursMs / std::max(referenceMs, 1e-3); }
};

// The least time of one play, warm, as the reference's table was measured.
double leastPlayMs(const picture::Picture& p, int width, int height) {
    gdi::DibSurface target(width, height, 32);
    const auto play = [&] {
        for (int y = 0; y < height; ++y) std::fill_n(reinterpret_cast<uint32_t*>(target.row(y)), width, 0xFFFFFFFFu);
        p.Render(target.dc(), 0, 0, width, height, 0, p.Height(), p.Width(), -p.Height());
    };
    play();
    double least = 1e30, spent = 0;
    for (int n = 0; n < 200 && (spent < 0.2 || n < 10); ++n) {
        const double t0 = seconds();
        play();
        const double s = seconds() - t0;
        spent += s, least = std::min(least, s);
    }
    return least * 1e3;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);  // fonts
    const std::string table = argc > 1 ? argv[1] : QM_BENCH_METAFILE_DIR "/reference_playback.tsv";
    const std::string corpus = QM_BENCH_CORPUS_DIR;
    std::ifstream in(table);
    if (!in) {
        std::fprintf(stderr, "no table of reference times at %s (scripts/metafile-reference/time-corpus)\n", table.c_str());
        return 1;
    }
    std::vector<Row> rows;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        Row r;
        if (!(fields >> r.referenceMs >> r.width >> r.height) || !(fields >> std::ws) || !std::getline(fields, r.file)) continue;
        const picture::Picture p = picture::TryLoadPictureFromBytes(readBytes(corpus + "/" + r.file));
        if (!p) continue;
        r.oursMs = leastPlayMs(p, r.width, r.height);
        rows.push_back(r);
    }
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.ratio() > b.ratio(); });
    std::printf("%9s %9s %7s  %s\n", "ours ms", "ref ms", "ratio", "file");
    int beyond = 0;
    for (const Row& r : rows) {
        beyond += r.ratio() > 3;
        std::printf("%9.3f %9.3f %7.2f  %s (%dx%d)\n", r.oursMs, r.referenceMs, r.ratio(), r.file.c_str(), r.width, r.height);
    }
    double ours = 0, reference = 0;
    for (const Row& r : rows) ours += r.oursMs, reference += r.referenceMs;
    std::printf("%zu files: ours %.1f ms, the reference %.1f ms in all; %d beyond 3x\n", rows.size(), ours, reference, beyond);
    return 0;
}
