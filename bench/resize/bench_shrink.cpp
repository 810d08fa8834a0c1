// The Lanczos-3 shrink of pictures shown smaller than they are (resample::Resampler) on the
// sizes of the show road, beside libvips' vips_resize with the lanczos3 kernel on the same
// pixels in the same run.
//
// Method. The source is a corpus photo (harvesters) enlarged by vips to each source size,
// opaque BGRA in memory. Ours: Resampler::run from memory into memory, with the row bands'
// threads as the program uses them (threads only when the work is big). vips: an image over
// the same memory (RGBA, the alpha ignored by a 3-band copy made once), vips_resize with
// kernel lanczos3 and gap 0 (no box shrink first, so the same filter as ours), written to
// memory; once with one thread and once with as many as ours may use. Each
// row reports wall time and "cpu ms", the processor time of all the process's threads.
//
// Figures: see bench/resize/NOTES.md.

#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/resample/resampler.h"
#include "platform/sys/row_bands.h"
#include "processor_time.h"

namespace {

struct Source {
    int width = 0, height = 0;
    std::vector<uint32_t> bgra;  // ours
    VipsImage* rgb = nullptr;    // vips', the same pixels
};

// The photo at width x height, made once per size.
const Source& source(int width, int height) {
    static std::map<std::pair<int, int>, Source> made;
    Source& s = made[{width, height}];
    if (s.rgb) return s;
    VipsImage* photo = vips_image_new_from_file(QM_BENCH_PHOTO, "access", VIPS_ACCESS_RANDOM, nullptr);
    VipsImage* sized = nullptr;
    if (!photo || vips_resize(photo, &sized, double(width) / vips_image_get_width(photo), "vscale",
                              double(height) / vips_image_get_height(photo), "kernel", VIPS_KERNEL_LINEAR, nullptr)) {
        std::fprintf(stderr, "vips could not read or size %s: %s\n", QM_BENCH_PHOTO, vips_error_buffer());
        std::exit(1);
    }
    size_t bytes = 0;
    auto* rgb = static_cast<uint8_t*>(vips_image_write_to_memory(sized, &bytes));
    s.width = vips_image_get_width(sized);
    s.height = vips_image_get_height(sized);
    s.bgra.resize(size_t(s.width) * size_t(s.height));
    for (size_t i = 0; i < s.bgra.size(); ++i)
        s.bgra[i] = 0xFF000000u | uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
    s.rgb = vips_image_new_from_memory_copy(rgb, bytes, s.width, s.height, 3, VIPS_FORMAT_UCHAR);
    g_free(rgb);
    g_object_unref(sized);
    g_object_unref(photo);
    return s;
}

void ours(benchmark::State& state, int width, int height, int outWidth, int outHeight) {
    const Source& s = source(width, height);
    std::vector<uint32_t> out(size_t(outWidth) * size_t(outHeight));
    const benchsupport::ProcessorTime time(state, sys::rowBandThreads());
    for (auto _ : state) {
        // The tables are made on every call, as the program makes them.
        const resample::Resampler resampler(s.width, s.height, outWidth, outHeight);
        if (!resampler.run(s.bgra.data(), s.width * 4, out.data(), outWidth * 4)) state.SkipWithError("run failed");
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

void vips(benchmark::State& state, int width, int height, int outWidth, int outHeight, int threads) {
    const Source& s = source(width, height);
    vips_concurrency_set(threads);
    const benchsupport::ProcessorTime time(state, threads);
    for (auto _ : state) {
        VipsImage* out = nullptr;
        if (vips_resize(s.rgb, &out, double(outWidth) / width, "vscale", double(outHeight) / height, "kernel",
                        VIPS_KERNEL_LANCZOS3, "gap", 0.0, nullptr)) {
            state.SkipWithError(vips_error_buffer());
            return;
        }
        size_t bytes = 0;
        void* pixels = vips_image_write_to_memory(out, &bytes);
        benchmark::DoNotOptimize(pixels);
        g_free(pixels);
        g_object_unref(out);
    }
}

void BM_Ours_1000x750_to_361x271(benchmark::State& s) { ours(s, 1000, 750, 361, 271); }
void BM_Vips1Thread_1000x750_to_361x271(benchmark::State& s) { vips(s, 1000, 750, 361, 271, 1); }
void BM_VipsThreads_1000x750_to_361x271(benchmark::State& s) { vips(s, 1000, 750, 361, 271, sys::rowBandThreads()); }
void BM_Ours_500x375_to_100x75(benchmark::State& s) { ours(s, 500, 375, 100, 75); }
void BM_Vips1Thread_500x375_to_100x75(benchmark::State& s) { vips(s, 500, 375, 100, 75, 1); }
void BM_VipsThreads_500x375_to_100x75(benchmark::State& s) { vips(s, 500, 375, 100, 75, sys::rowBandThreads()); }
void BM_Ours_4000x3000_to_1440x1080(benchmark::State& s) { ours(s, 4000, 3000, 1440, 1080); }
void BM_Ours1Thread_4000x3000_to_1440x1080(benchmark::State& s) {
    sys::setRowBandThreads(1);
    ours(s, 4000, 3000, 1440, 1080);
    sys::setRowBandThreads(0);
}
void BM_Vips1Thread_4000x3000_to_1440x1080(benchmark::State& s) { vips(s, 4000, 3000, 1440, 1080, 1); }
void BM_VipsThreads_4000x3000_to_1440x1080(benchmark::State& s) { vips(s, 4000, 3000, 1440, 1080, sys::rowBandThreads()); }

}  // namespace

BENCHMARK(BM_Ours_1000x750_to_361x271)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Vips1Thread_1000x750_to_361x271)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VipsThreads_1000x750_to_361x271)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Ours_500x375_to_100x75)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Vips1Thread_500x375_to_100x75)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VipsThreads_500x375_to_100x75)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Ours_4000x3000_to_1440x1080)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Ours1Thread_4000x3000_to_1440x1080)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Vips1Thread_4000x3000_to_1440x1080)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VipsThreads_4000x3000_to_1440x1080)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    if (VIPS_INIT(argv[0])) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    vips_shutdown();
    return 0;
}
