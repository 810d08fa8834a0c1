// cPNGwriter::SaveAsPNG into a byte array, beside libpng writing the same samples in the
// same colour type in the same run. Wall time: the writer deflates on every core.
//
// A corpus photo (1024 x 1536), libpng at zlib level 9:
//   png_write_1024x1536_<kind>/quillmere_fixed   the default filter (Paeth for truecolour,
//                                                None for indexed)
//   png_write_1024x1536_<kind>/libpng_fixed      the same filter on every row
//   png_write_1024x1536_<kind>/quillmere_adaptive  the adaptive choice
//   png_write_1024x1536_<kind>/libpng_adaptive   libpng choosing among all five filters
//   .../libpng_<filter>_zdefault                  the same with zlib's default strategy,
//                                                which is the writer's
// Kinds: rgb (opaque: colour type 2), rgba (alpha rising from 0 to 255 across each row,
// premultiplied in the host: colour type 6), index (three bits of red and green and two of
// blue: 256 colours, colour type 3).
//
// Two 12-megapixel (4000 x 3000) opaque pictures (colour type 2, Paeth on every row):
// "photo", four corpus photos scaled up (bench/support), and "noisy", the save dialog
// benchmark's smooth field with noise:
//   png_write_4000x3000_<picture>/quillmere      on every core. Counters: cpu_ms, the
//                                                processor time of all threads per save;
//                                                single_stream_bytes, the file with its scan
//                                                lines in one compress2 stream at level 9;
//                                                size_ratio, ours over that
//   png_write_4000x3000_photo/quillmere_1thread  the same on one thread
//   png_write_4000x3000_<picture>/libpng_level6  libpng at its default level, same filter
//   png_write_4000x3000_<picture>/libpng_level9  and at level 9
// After the run a table puts them side by side: wall times, ours over libpng's level 6, and
// our file over the single level-9 stream's and over libpng's level-9 file.
//
// Every row gives both sides' deflate level ("level": ours 10 where libdeflate is installed,
// else zlib's 9), the threads each may use and that ran ("threads", "threads_ran") and the
// processor time of the whole process per save ("cpu_ms"); the summary after the run sets
// them side by side for the 12-megapixel pictures.
//
// libpng is handed the samples our file holds (read back from it), so both compress the
// same bytes; its time leaves out that preparation, ours includes the colour analysis and
// un-premultiplying. items_per_second counts pixels; the counter "bytes" is the file's size.
//
// Goals: the 1024 x 1536 saves within 1.2 x libpng's level-9 time and, with the same fixed
// filter, within 1 % of its size; a 12-megapixel photo in at most 0.5 x libpng's level-6
// time, the file at most 1.01 x the single stream's.
//
// Figures (Release, a shared 8-core virtual machine under a load of 35 to 50, other
// programs' builds taking most of the cores; one run; wall time in ms, file size in bytes;
// the writer deflating with libdeflate at level 10 in blocks of 512 KB):
//   kind   filter     quillmere            libpng (Z_FILTERED)   libpng (zlib's default)
//   rgb    Paeth      1131  1,784,110      2100  1,833,040       2388  1,864,000
//   rgb    adaptive   1036  1,747,100      2467  1,807,170       1996  1,827,120
//   rgba   Paeth      1276  2,017,750      4559  2,109,540       4258  2,144,980
//   rgba   adaptive   1619  2,054,290      4705  2,146,640       4466  2,182,760
//   index  None        442    214,382      1025    226,841       1154    226,841
//   index  adaptive    586    269,016      1219    285,384       1077    290,303
//
//   picture  quillmere (cpu_ms)   1 thread   libpng level 6   libpng level 9     ours/L6  size_ratio
//   photo     7518 (10048)        12448      5146 11,009,100   37037 10,455,044    1.46    0.9521
//   noisy     3423  (3514)            -      3509 13,247,100   10369 12,427,744    0.98    0.9419
//   (our files: photo 10,087,920, noisy 11,295,518 bytes)
//
// Size: libdeflate's level 10 makes the files 5 to 6 % smaller than the single zlib stream
// at level 9 (3.5 and 9 % smaller than libpng's level 9), and the 1024 x 1536 files 2.7 to
// 5.7 % smaller than libpng's at level 9 under the same filter; the blocks, without a
// dictionary under libdeflate, cost about 0.1 %. Time: the 12-megapixel goal is met only
// where the cores are free. Here the kernel shares the processor out per session and this
// program got about 1.3 cores (10.0 s of processor time in 7.5 s), so the photo took 1.46
// x libpng's level-6 time and the noisy field 0.98 x. The processor time says what eight
// free cores give: the photo 10.0 s / 8 = 1.3 s, 0.35 x libpng's level 6 (3.6 s of its
// processor time), the noisy field 3.5 s / 8 = 0.44 s, 0.17 x (2.6 s). With zlib's level 9
// in the blocks, as before, the photo cost 25.7 s of processor time: zlib spends 6.4 times
// its level 6's time on that photo's smooth, much repeated scan lines. Two later runs under
// a load of 9 to 18 gave the photo 2894 ms against 3622 (0.80 x) and 7189 against 3650
// (1.97 x), the noisy field 0.92 x and 0.94 x: the wall time follows the cores left over.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <png.h>
#include <zlib.h>

#include "codecs/cPNGwriter.h"
#include "codecs/libpng_memory_io.h"
#include "image/cImage32.h"
#include "photo_picture.h"
#include "platform/deflate/block_deflate.h"
#include "platform/sys/row_bands.h"
#include "thread_use.h"

namespace {

using Bytes = std::vector<uint8_t>;

enum class Kind { Rgb, Rgba, Index, Photo12, Noisy12 };

const cImage32& photo() {
    static cImage32 image;
    if (!image.Handle()) {
        const std::string path = std::string(QM_CORPORA_DIR) + "/photos/IMG0004.png";
        if (!image.LoadPicture_File(path) || !image.Handle()) {
            std::fprintf(stderr, "bench_png_write: cannot read %s\n", path.c_str());
            std::exit(1);
        }
    }
    return image;
}

// The photo in one of the three kinds, or a 12-megapixel picture.
const cImage32& picture(Kind kind) {
    if (kind == Kind::Photo12) return benchsupport::photoPicture();
    if (kind == Kind::Noisy12) return benchsupport::noisyFieldPicture();
    static cImage32 images[3];
    cImage32& image = images[int(kind)];
    if (image.Handle()) return image;
    const cImage32& source = photo();
    const int w = source.Width(), h = source.Height();
    image.InitializeDIB(w, h);
    std::memcpy(image.BitsPointer(), source.BitsPointer(), size_t(w) * size_t(h) * 4);
    uint8_t* p = image.BitsPointer();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x, p += 4) {
            if (kind == Kind::Rgba) {
                const unsigned a = unsigned(x) * 255 / unsigned(w - 1);
                for (int c = 0; c < 3; ++c) p[c] = uint8_t(p[c] * a / 255);
                p[3] = uint8_t(a);
            } else if (kind == Kind::Index) {
                p[0] &= 0xC0, p[1] &= 0xE0, p[2] &= 0xE0;
            }
        }
    image.Alpha(kind == Kind::Rgba ? cImage32::AlphaPartial : cImage32::AlphaOpaque);
    return image;
}

Bytes saveQuillmere(const cImage32& image, bool adaptive) {
    codecs::cPNGwriter writer;
    if (adaptive) writer.SetPngProperty(codecs::PngPropertyFilter, 6);
    Bytes out;
    if (!writer.SaveAsPNG(&image, "", out)) out.clear();
    return out;
}

// ---- libpng ------------------------------------------------------------------------------

struct Samples {
    png_uint_32 width = 0, height = 0;
    int colourType = 0;
    std::vector<Bytes> rows;
    std::vector<png_color> palette;
    Bytes trns;
};


// The samples of our file as it stores them (no transformation).
Samples samplesOf(const Bytes& png) {
    Samples s;
    libpngmemory::Reader reader{&png};
    png_structp p = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(p);
    if (setjmp(png_jmpbuf(p))) {
        std::fprintf(stderr, "bench_png_write: libpng cannot read our file\n");
        std::exit(1);
    }
    png_set_read_fn(p, &reader, libpngmemory::read);
    png_read_info(p, info);
    s.width = png_get_image_width(p, info);
    s.height = png_get_image_height(p, info);
    s.colourType = png_get_color_type(p, info);
    png_colorp palette = nullptr;
    int entries = 0;
    if (png_get_PLTE(p, info, &palette, &entries)) s.palette.assign(palette, palette + entries);
    png_bytep alphas = nullptr;
    int count = 0;
    png_color_16p key = nullptr;
    if (png_get_tRNS(p, info, &alphas, &count, &key) && s.colourType == PNG_COLOR_TYPE_PALETTE)
        s.trns.assign(alphas, alphas + count);
    s.rows.assign(s.height, Bytes(png_get_rowbytes(p, info)));
    std::vector<png_bytep> pointers;
    for (Bytes& r : s.rows) pointers.push_back(r.data());
    png_read_image(p, pointers.data());
    png_destroy_read_struct(&p, &info, nullptr);
    return s;
}

Bytes saveLibpng(const Samples& s, int filters, bool defaultStrategy, int level = 9) {
    Bytes out;
    out.reserve(4 << 20);
    png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(p);
    if (setjmp(png_jmpbuf(p))) {
        png_destroy_write_struct(&p, &info);
        return {};
    }
    png_set_write_fn(p, &out, libpngmemory::write, libpngmemory::flush);
    png_set_IHDR(p, info, s.width, s.height, 8, s.colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!s.palette.empty()) png_set_PLTE(p, info, s.palette.data(), int(s.palette.size()));
    if (!s.trns.empty()) png_set_tRNS(p, info, s.trns.data(), int(s.trns.size()), nullptr);
    png_set_compression_level(p, level);
    // libpng compresses filtered rows with Z_FILTERED unless told otherwise; compress2
    // has only zlib's default strategy.
    if (defaultStrategy) png_set_compression_strategy(p, Z_DEFAULT_STRATEGY);
    png_set_filter(p, 0, filters);
    png_write_info(p, info);
    for (const Bytes& r : s.rows) png_write_row(p, r.data());
    png_write_end(p, nullptr);
    png_destroy_write_struct(&p, &info);
    return out;
}

// What the 12-megapixel runs measured, for the summary after them: wall time per save (ms)
// and file size of ours, of libpng at levels 6 and 9, and of the single stream.
struct Figures {
    double ms = 0;
    double bytes = 0;
    double cpuMs = 0;
    int level = 0, threads = 0, ran = 0;
};

// The level our writer deflates at: libdeflate's 10 where it is installed, else zlib's 9.
int ourLevel() {
    static const int level = [] {
        flate::BlockDeflate deflate;
        return deflate.Bind("zlib1.dll") && deflate.HasLibdeflate() ? 10 : 9;
    }();
    return level;
}

// The counters every row gives: level, threads it may use and that ran, processor time.
void setCounters(benchmark::State& state, int level, int threads, const ThreadUse& use) {
    state.counters["level"] = level;
    state.counters["threads"] = threads;
    state.counters["threads_ran"] = use.threadsThatRan();
    state.counters["cpu_ms"] = use.processorSeconds() * 1000.0 / double(std::max<int64_t>(1, state.iterations()));
}
std::map<std::string, Figures>& summary(Kind kind) {
    static std::map<Kind, std::map<std::string, Figures>> figures;
    return figures[kind];
}

double millisecondsSince(std::chrono::steady_clock::time_point start, int64_t iterations) {
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / double(std::max<int64_t>(1, iterations));
}

// The file of the last save.
Bytes quillmere(benchmark::State& state, Kind kind, bool adaptive) {
    const cImage32& image = picture(kind);
    Bytes out;
    const ThreadUse use;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        out = saveQuillmere(image, adaptive);
        if (out.empty()) state.SkipWithError("save failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["ms"] = millisecondsSince(start, state.iterations());
    setCounters(state, ourLevel(), sys::rowBandThreads(), use);
    state.SetItemsProcessed(state.iterations() * int64_t(image.Width()) * image.Height());
    state.counters["bytes"] = double(out.size());
    return out;
}

void libpng(benchmark::State& state, Kind kind, bool adaptive, bool defaultStrategy, int level) {
    const cImage32& image = picture(kind);
    const Samples samples = samplesOf(saveQuillmere(image, false));
    // The filter our default puts on every row.
    const int fixed = samples.colourType == PNG_COLOR_TYPE_PALETTE ? PNG_FILTER_NONE : PNG_FILTER_PAETH;
    Bytes out;
    const ThreadUse use;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        out = saveLibpng(samples, adaptive ? PNG_ALL_FILTERS : fixed, defaultStrategy, level);
        if (out.empty()) state.SkipWithError("libpng failed");
        benchmark::DoNotOptimize(out.data());
    }
    const double ms = millisecondsSince(start, state.iterations());
    state.SetItemsProcessed(state.iterations() * int64_t(image.Width()) * image.Height());
    state.counters["bytes"] = double(out.size());
    setCounters(state, level, 1, use);
    if (kind == Kind::Photo12 || kind == Kind::Noisy12)
        summary(kind)["libpng_level" + std::to_string(level)] = {ms, double(out.size()), state.counters["cpu_ms"],
                                                                 level, 1, int(state.counters["threads_ran"])};
}

// The size our file would have with its scan lines deflated as one stream by compress2 at
// level 9 (the IDAT data swapped for that stream).
size_t singleStreamSize(const Bytes& png) {
    const auto field = [&](size_t at) {
        return size_t(png[at]) << 24 | size_t(png[at + 1]) << 16 | size_t(png[at + 2]) << 8 | png[at + 3];
    };
    const size_t width = field(16), height = field(20), colourType = png[25];
    const size_t bytesPerPixel = colourType == 2 ? 3 : colourType == 6 ? 4 : 1;
    Bytes raw(height * (1 + width * bytesPerPixel));
    const Bytes idat = libpngmemory::joinedIdat(png);
    uLongf rawSize = uLongf(raw.size());
    if (uncompress(raw.data(), &rawSize, idat.data(), uLong(idat.size())) != Z_OK || rawSize != raw.size()) {
        std::fprintf(stderr, "bench_png_write: our stream does not inflate\n");
        std::exit(1);
    }
    Bytes single(compressBound(uLong(raw.size())));
    uLongf singleSize = uLongf(single.size());
    if (compress2(single.data(), &singleSize, raw.data(), uLong(raw.size()), 9) != Z_OK) std::exit(1);
    return png.size() - idat.size() + singleSize;
}

// Our save of a 12-megapixel picture on `threads` threads (0: every core), wall time; the
// counter cpu_ms is the processor time of all threads together per save.
void quillmere12(benchmark::State& state, Kind kind, int threads) {
    sys::setRowBandThreads(threads);
    picture(kind);  // made before the clock starts
    const Bytes out = quillmere(state, kind, false);
    sys::setRowBandThreads(0);
    if (out.empty()) return;
    static size_t singles[5] = {};  // the same file on any number of threads
    size_t& single = singles[int(kind)];
    if (!single) single = singleStreamSize(out);
    state.counters["single_stream_bytes"] = double(single);
    state.counters["size_ratio"] = double(out.size()) / double(single);
    summary(kind)[threads == 1 ? "quillmere_1thread" : "quillmere"] = {
        state.counters["ms"], double(out.size()), state.counters["cpu_ms"], ourLevel(),
        int(state.counters["threads"]), int(state.counters["threads_ran"])};
    summary(kind)["single_stream"] = {0, double(single)};
}

// The 12-megapixel goal's figures, side by side: our wall time over libpng's at level 6, and
// our file over the single level-9 stream's and over libpng's level-9 file.
void printSummary() {
    const struct {
        const char* name;
        Kind kind;
    } pictures[] = {{"photo", Kind::Photo12}, {"noisy", Kind::Noisy12}};
    std::printf("\n12-megapixel saves (wall ms; bytes; cpu: processor ms of the whole process; threads: may "
                "use (ran))\n");
    std::printf("%-7s %-18s %6s %12s %9s %10s %9s %12s %9s %9s\n", "picture", "side", "level", "threads", "wall_ms",
                "cpu_ms", "wall/L6", "bytes", "/single", "/libpng9");
    for (const auto& p : pictures) {
        std::map<std::string, Figures>& f = summary(p.kind);
        const Figures l6 = f["libpng_level6"], l9 = f["libpng_level9"], single = f["single_stream"];
        for (const char* side : {"quillmere", "quillmere_1thread", "libpng_level6", "libpng_level9"}) {
            if (!f.count(side) || f[side].ms == 0) continue;  // not run
            const Figures s = f[side];
            char threads[32];
            std::snprintf(threads, sizeof threads, "%d (%d)", s.threads, s.ran);
            std::printf("%-7s %-18s %6d %12s %9.0f %10.0f %9.3f %12.0f %9.4f %9.4f\n", p.name, side, s.level, threads,
                        s.ms, s.cpuMs, l6.ms > 0 ? s.ms / l6.ms : 0.0, s.bytes,
                        single.bytes > 0 ? s.bytes / single.bytes : 0.0, l9.bytes > 0 ? s.bytes / l9.bytes : 0.0);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const struct {
        const char* name;
        Kind kind;
    } kinds[] = {{"rgb", Kind::Rgb}, {"rgba", Kind::Rgba}, {"index", Kind::Index}};
    for (const auto& k : kinds) {
        const std::string name = std::string("png_write_1024x1536_") + k.name;
        for (bool adaptive : {false, true}) {
            const std::string filter = adaptive ? "adaptive" : "fixed";
            benchmark::RegisterBenchmark((name + "/quillmere_" + filter).c_str(), [=](benchmark::State& state) {
                quillmere(state, k.kind, adaptive);
            })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
            benchmark::RegisterBenchmark((name + "/libpng_" + filter).c_str(), libpng, k.kind, adaptive, false, 9)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
            benchmark::RegisterBenchmark((name + "/libpng_" + filter + "_zdefault").c_str(), libpng, k.kind,
                                         adaptive, true, 9)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
    // The 12-megapixel pictures, wall time: ours on every core (and the photo on one), libpng
    // at its default level (6) and at 9, the same filter (Paeth) on every row.
    const struct {
        const char* name;
        Kind kind;
        bool oneThread;  // also measured on one thread
    } twelve[] = {{"png_write_4000x3000_photo", Kind::Photo12, true},
                  {"png_write_4000x3000_noisy", Kind::Noisy12, false}};
    for (const auto& t : twelve) {
        const std::string name = t.name;
        benchmark::RegisterBenchmark((name + "/quillmere").c_str(), quillmere12, t.kind, 0)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        if (t.oneThread)
            benchmark::RegisterBenchmark((name + "/quillmere_1thread").c_str(), quillmere12, t.kind, 1)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        for (int level : {6, 9})
            benchmark::RegisterBenchmark((name + "/libpng_level" + std::to_string(level)).c_str(), libpng, t.kind,
                                         false, false, level)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    printSummary();
    benchmark::Shutdown();
    return 0;
}
