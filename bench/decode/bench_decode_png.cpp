// The PNG reader (cPNGparser) decoding the corpus photos into a host, beside libpng
// decoding the same files to BGRA (8 bits, alpha 255 where the file has none) in the same
// run, each side on the calling thread alone:
//   <photo>/ours_memory    LoadStream over the file's bytes, zlib present (CRCs checked
//                          through it), as the icon reader and the loader's byte mode call it
//   <photo>/libpng_memory  png_read_row over the same bytes, CRCs checked
//   <photo>/ours_file      LoadFile on the open file, as the loader reads a record's
//                          TmpFile1.png on the show road
//   <photo>/libpng_file    png_read_row reading the same file through stdio
//   <photo>/ours_no_zlib   LoadStream with zlib marked absent: no CRC checks (not a goal row)
// The photos are the corpus's six RGB photos, the first of them with an alpha ramp added
// (straight alpha from 0 at the left to 255 at the right, written by libpng at its
// default level), the 8000 x 4000 translucent picture of the oversized fixtures, and four
// corpus photos scaled into 12 and 48 megapixels (4000 x 3000 and 8000 x 6000, RGB, written
// by libpng at its default level into the build's benchmark folder once): the summary's
// last lines say how each side's time grows from the one to the other (4 would be linear).
//
// Freed picture memory is kept for the next picture, as the program keeps it; libpng
// decodes into one buffer that it reuses, so both sides write into memory that is there.
// Time is wall time; "CPU" is the processor time of the whole process, which would show
// helpers of ours at work; "threads" is the count of the process's threads after the
// case. Every case runs 5 times; the summary at the end sets the medians side by side.
// Goal: ours at most 1.0x libpng on every photo, in memory and from the file; at 48
// megapixels at most 0.7x, and the time growing with the picture.
// Figures (Release, shared 8-core machine, load 10-38 from other engineers' builds; medians of
// 5): at 48 MP ours 0.53-0.56x libpng's in memory and 0.54-0.72x from the file; 12 -> 48 MP
// cost ours 3.1-4.3x in memory (libpng 3.0-4.2x) and 3.3-4.8x from the file (libpng 3.8-4.0x).
// Before the big picture's pages were made present on the pool, the same run gave ours 4.05x
// in memory with a fifth of the 48 MP decode in the system's zeroing of fresh pages.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "codecs/cPNGparser.h"
#include "codecs/libpng_memory_io.h"
#include "image/cImage32.h"
#include "image/modParsers.h"
#include "platform/sys/libraries.h"
#include "photo_picture.h"
#include "platform/sys/memory.h"
#include "processor_time.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Photo {
    std::string name;  // e.g. IMG0003_1536x1024_rgb8
    std::string path;
    Bytes bytes;
    int64_t pixels = 0;
};

Bytes readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

uint32_t bigEndian(const uint8_t* p) { return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

void setZlibAbsent(bool absent) {
    sys::setLibraryAbsent("zlib1.dll", absent);
    sys::setLibraryAbsent("zlib.dll", absent);
}

void finish(benchmark::State& state, const Photo& photo) {
    state.SetItemsProcessed(int64_t(state.iterations()) * photo.pixels);
    state.counters["threads"] = double(benchsupport::processThreads());
}

void oursMemory(benchmark::State& state, const Photo* photo, bool zlib) {
    setZlibAbsent(!zlib);
    cImage32 host;
    for (auto _ : state) {
        codecs::cPNGparser().LoadStream(photo->bytes, host, 0, int64_t(photo->bytes.size()));
        if (!host.Handle()) state.SkipWithError("no image");
        benchmark::DoNotOptimize(host.BitsPointer());
    }
    setZlibAbsent(false);
    finish(state, *photo);
}

void oursFile(benchmark::State& state, const Photo* photo) {
    cImage32 host;
    for (auto _ : state) {
        modParsers::FileHandle file = modParsers::OpenImageFileHandle(photo->path, true);
        codecs::cPNGparser().LoadFile(file, photo->path, host);
        if (!host.Handle()) state.SkipWithError("no image");
        benchmark::DoNotOptimize(host.BitsPointer());
    }
    finish(state, *photo);
}

void libpngMemory(benchmark::State& state, const Photo* photo) {
    Bytes out;
    for (auto _ : state) {
        if (!libpngmemory::decodeToBgra(photo->bytes, out)) state.SkipWithError("libpng failed");
        benchmark::DoNotOptimize(out.data());
    }
    finish(state, *photo);
}

void libpngFile(benchmark::State& state, const Photo* photo) {
    Bytes out;
    for (auto _ : state) {
        FILE* file = std::fopen(photo->path.c_str(), "rb");
        const bool read = file && libpngmemory::decodeToBgra(file, out);
        if (file) std::fclose(file);
        if (!read) state.SkipWithError("libpng failed");
        benchmark::DoNotOptimize(out.data());
    }
    finish(state, *photo);
}

// ---- the photos --------------------------------------------------------------------------

std::string g_folder;  // where the pictures made here are written

bool addPhoto(std::vector<Photo>& list, const std::string& name, const std::string& path) {
    Photo p{name, path, readFile(path)};
    if (p.bytes.size() < 33) {
        std::fprintf(stderr, "bench_decode_png: cannot read %s\n", path.c_str());
        return false;
    }
    const uint32_t width = bigEndian(&p.bytes[16]), height = bigEndian(&p.bytes[20]);
    static const char* const kColour[] = {"grey", "?", "rgb", "palette", "greyalpha", "?", "rgba"};
    p.pixels = int64_t(width) * height;
    char size[64];
    std::snprintf(size, sizeof size, "_%ux%u_%s%u", width, height, kColour[std::min(p.bytes[25], uint8_t{6})],
                  unsigned{p.bytes[24]});
    p.name += size;
    list.push_back(std::move(p));
    return true;
}

// A corpus photo with straight alpha running from 0 at the left to 255 at the right.
std::string translucentPhoto(const std::string& source) {
    const std::string path = g_folder + "/translucent.png";
    Bytes pixels;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    const Bytes bytes = readFile(source);
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return path;
    image.format = PNG_FORMAT_RGBA;
    pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return path;
    for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x)
            pixels[(size_t(y) * image.width + x) * 4 + 3] = uint8_t(x * 255 / (image.width - 1));
    png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr);
    return path;
}

// The oversized fixture, made by its script into the build's benchmark folder once.
std::string oversizedTranslucent() {
    const std::string folder = std::string(QM_BENCH_CACHE_DIR) + "/oversized";
    const std::string name = "png-8000x4000-translucent.png";
    if (!std::filesystem::exists(folder + "/" + name))
        std::system(("python3 '" + std::string(QM_FIXTURES_DIR) + "/picture/make-oversized.py' --large '" + folder +
                     "' '" + name + "'").c_str());
    return folder + "/" + name;
}

// Four corpus photos scaled into width x height, written as RGB by libpng at its default
// level into the build's benchmark folder, once.
std::string scaledPhotos(int width, int height) {
    const std::string path = std::string(QM_BENCH_CACHE_DIR) + "/photos-" + std::to_string(width) + "x" +
                             std::to_string(height) + ".png";
    if (std::filesystem::exists(path)) return path;
    std::filesystem::create_directories(QM_BENCH_CACHE_DIR);
    cImage32 picture;
    benchsupport::makePhotoPicture(picture, width, height);
    Bytes rgb(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = picture.BitsPointer() + size_t(height - 1 - y) * size_t(width) * 4;
        uint8_t* out = rgb.data() + size_t(y) * size_t(width) * 3;
        for (int x = 0; x < width; ++x, in += 4, out += 3) out[0] = in[2], out[1] = in[1], out[2] = in[0];
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width), image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGB;
    const std::string partial = path + ".part";
    if (png_image_write_to_file(&image, partial.c_str(), 0, rgb.data(), 0, nullptr))
        std::filesystem::rename(partial, path);
    return path;
}

std::vector<Photo> photos() {
    std::vector<Photo> list;
    const std::string folder = std::string(QM_CORPORA_DIR) + "/photos/";
    for (const char* name : {"IMG0003", "IMG0004", "IMG0015", "IMG0022", "IMG0023", "harvesters"})
        addPhoto(list, name, folder + name + ".png");
    addPhoto(list, "IMG0003_alpha_ramp", translucentPhoto(folder + "IMG0003.png"));
    addPhoto(list, "oversized_translucent", oversizedTranslucent());
    addPhoto(list, "photos_12MP", scaledPhotos(4000, 3000));
    addPhoto(list, "photos_48MP", scaledPhotos(8000, 6000));
    return list;
}

// ---- the summary -----------------------------------------------------------------------------

struct Figures {
    double wallMs = -1, cpuMs = -1, threads = -1;
};

// The median of each case's repetitions, by case name.
class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
            const double toMs = 1e3 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            Figures& f = figures[run.run_name.function_name];
            f.wallMs = run.GetAdjustedRealTime() * toMs;
            f.cpuMs = run.GetAdjustedCPUTime() * toMs;
            const auto threads = run.counters.find("threads");
            f.threads = threads == run.counters.end() ? -1 : threads->second.value;
        }
    }
    std::map<std::string, Figures> figures;
};

void printSummary(const std::vector<Photo>& all, const Collector& collector) {
    const auto find = [&](const std::string& name) {
        const auto it = collector.figures.find(name);
        return it == collector.figures.end() ? Figures{} : it->second;
    };
    std::printf("\nPNG reader beside libpng, medians of 5 runs (ms of wall time; CPU: ms of processor time of the "
                "process; thr: threads the process held). Goal: ratio at most 1.00.\n");
    std::printf("%-38s %-6s %8s %8s %4s %8s %8s %4s %7s  %s\n", "picture", "road", "ours", "CPU", "thr", "libpng", "CPU",
                "thr", "ratio", "goal");
    for (const Photo& p : all)
        for (const char* road : {"memory", "file"}) {
            const Figures ours = find(p.name + "/ours_" + road), theirs = find(p.name + "/libpng_" + road);
            const bool missing = ours.wallMs <= 0 || theirs.wallMs <= 0;
            const double ratio = missing ? 0 : ours.wallMs / theirs.wallMs;
            const char* verdict = missing ? "missing" : ratio <= 1.0 ? "met" : "not met";
            if (missing)
                std::printf("%-38s %-6s %8s %8s %4s %8s %8s %4s %7s  %s\n", p.name.c_str(), road, "-", "-", "-", "-",
                            "-", "-", "-", verdict);
            else
                std::printf("%-38s %-6s %8.2f %8.2f %4.0f %8.2f %8.2f %4.0f %7.2f  %s\n", p.name.c_str(), road,
                            ours.wallMs, ours.cpuMs, ours.threads, theirs.wallMs, theirs.cpuMs, theirs.threads, ratio,
                            verdict);
        }
    // How the time grows from 12 to 48 megapixels: 4.0 is linear.
    const auto named = [&](const char* prefix) {
        for (const Photo& p : all)
            if (p.name.rfind(prefix, 0) == 0) return p.name;
        return std::string();
    };
    const std::string twelve = named("photos_12MP"), fortyEight = named("photos_48MP");
    for (const char* road : {"memory", "file"}) {
        const Figures o12 = find(twelve + "/ours_" + road), o48 = find(fortyEight + "/ours_" + road);
        const Figures l12 = find(twelve + "/libpng_" + road), l48 = find(fortyEight + "/libpng_" + road);
        if (o12.wallMs <= 0 || o48.wallMs <= 0 || l12.wallMs <= 0 || l48.wallMs <= 0) continue;
        std::printf("12 -> 48 MP, %-6s: ours %.2fx, libpng %.2fx (4.00 linear); at 48 MP ours %.2fx libpng's "
                    "(goal: at most 0.70)\n",
                    road, o48.wallMs / o12.wallMs, l48.wallMs / l12.wallMs, o48.wallMs / l48.wallMs);
    }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    sys::keepFreedPictureMemory();  // as the program does
    g_folder = (std::filesystem::temp_directory_path() / "quillmere-bench-decode-png").string();
    std::filesystem::create_directories(g_folder);
    static const std::vector<Photo> all = photos();
    const auto add = [](const std::string& name, auto fn, auto... args) {
        benchmark::RegisterBenchmark(name.c_str(), fn, args...)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MeasureProcessCPUTime()
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    };
    for (const Photo& p : all) {
        add(p.name + "/ours_memory", oursMemory, &p, true);
        add(p.name + "/libpng_memory", libpngMemory, &p);
        add(p.name + "/ours_file", oursFile, &p);
        add(p.name + "/libpng_file", libpngFile, &p);
        add(p.name + "/ours_no_zlib", oursMemory, &p, false);
    }
    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    printSummary(all, collector);
    benchmark::Shutdown();
    std::filesystem::remove_all(g_folder);
    return 0;
}
