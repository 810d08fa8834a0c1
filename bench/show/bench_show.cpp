// Showing a record's picture: the platform picture loader decoding a 12-megapixel JPEG
// (4000x3000, 4:2:0, quality 90) into a bitmap picture (its pixels asked for, as a JPEG's
// are decoded at their first use), beside libjpeg-turbo's own decode
// of the same bytes into a plain buffer in the same BGR layout, reused from call to call
// (warm, as the loader's bitmap memory is under the program's memory settings); and a
// 1920x1080 24-bit BMP beside a memcpy of its rows. Bytes processed count the decoded
// picture once, so the bytes_per_second columns compare directly (goal: the loader within
// 1.5x of the bare decode). max_rss_MB is the process's peak resident size after the
// benchmark's runs.
//
// Measured (Release, 8 shared cores at a load of 26, medians of 5): the loader 26.6 ms,
// libjpeg-turbo warm 26.7 ms; the BMP 0.35 ms against a memcpy's 0.19 ms.
//
// The same JPEG at 1/8, as a thumbnail or the main window's pane shows it: libjpeg-turbo's
// scaled decode, and our own (reduced_jpeg.h) on one thread and on the row bands' threads
// (at most 8), each into a buffer reused from call to call. Measured (medians of 5, load 4):
// libjpeg-turbo 10.3 ms; ours 10.8 ms on one thread, 2.4-2.9 ms on the threads.
//
// The inputs are made at the first run and kept in the build folder (show_inputs.h).

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/gdi/gdi.h"
#include "platform/picture/picture.h"
#include "platform/sys/row_bands.h"
#include "platform/sys/memory.h"
#include "processor_time.h"
#include "show_inputs.h"

namespace {

// As the program's main does first, so that a bitmap's memory is the program's, kept
// from one picture to the next.
const bool kProgramMemory = (sys::keepFreedPictureMemory(), true);

void BM_LoadPicture_Jpeg_4000x3000_to24bpp(benchmark::State& state) {
    const std::vector<uint8_t>& jpeg = showbench::jpeg12mp();
    for (auto _ : state) {
        const picture::Picture p = picture::LoadPictureFromBytes(jpeg);
        // A JPEG's pixels are decoded when first used: asking for its bits does.
        gdi::BITMAP bm{};
        gdi::GetObject(p.Handle(), sizeof bm, &bm);
        benchmark::DoNotOptimize(bm.bmBits);
    }
    state.SetBytesProcessed(state.iterations() * int64_t{4000} * 3000 * 3);
    showbench::reportMemory(state);
}

void BM_Libjpeg_Jpeg_4000x3000_toBGR(benchmark::State& state) {
    const std::vector<uint8_t>& jpeg = showbench::jpeg12mp();
    std::vector<uint8_t> pixels;
    showbench::decodeJpegBare(jpeg, pixels);  // the buffer is warm from here on
    for (auto _ : state) {
        showbench::decodeJpegBare(jpeg, pixels);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t{4000} * 3000 * 3);
    showbench::reportMemory(state);
}

// The decodes at 1/8, 1/4 and 1/2 of the same JPEG into a reused buffer: libjpeg-turbo's,
// and our own on one thread and on the row bands' threads.
void reducedDecode(benchmark::State& state, int threads) {
    const std::vector<uint8_t>& jpeg = showbench::jpeg12mp();
    const int denominator = int(state.range(0));
    std::vector<uint8_t> pixels;
    sys::setRowBandThreads(threads);
    {
        const benchsupport::ProcessorTime cpu(state, std::max(threads, 1));
        for (auto _ : state) {
            if (threads == 0) showbench::decodeJpegBare(jpeg, pixels, denominator);
            else showbench::decodeJpegOurs(jpeg, pixels, denominator);
            benchmark::DoNotOptimize(pixels.data());
        }
    }
    sys::setRowBandThreads(0);
}
void BM_Libjpeg_Reduced_4000x3000(benchmark::State& state) { reducedDecode(state, 0); }
void BM_Ours_Reduced_4000x3000_1thread(benchmark::State& state) { reducedDecode(state, 1); }
void BM_Ours_Reduced_4000x3000_8threads(benchmark::State& state) { reducedDecode(state, 8); }

void BM_LoadPicture_Bmp_1920x1080_24bpp(benchmark::State& state) {
    const std::vector<uint8_t>& bmp = showbench::bmp1080p();
    for (auto _ : state) {
        const picture::Picture p = picture::LoadPictureFromBytes(bmp);
        benchmark::DoNotOptimize(p.Handle());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(bmp.size() - 54));
    showbench::reportMemory(state);
}

void BM_Memcpy_Bmp_1920x1080_24bpp(benchmark::State& state) {
    const std::vector<uint8_t>& bmp = showbench::bmp1080p();
    for (auto _ : state) {
        std::unique_ptr<uint8_t[]> copy(new uint8_t[bmp.size() - 54]);
        std::memcpy(copy.get(), bmp.data() + 54, bmp.size() - 54);
        benchmark::DoNotOptimize(copy.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(bmp.size() - 54));
    showbench::reportMemory(state);
}

}  // namespace

BENCHMARK(BM_Libjpeg_Jpeg_4000x3000_toBGR)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadPicture_Jpeg_4000x3000_to24bpp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Libjpeg_Reduced_4000x3000)->Arg(8)->Arg(4)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Ours_Reduced_4000x3000_1thread)->Arg(8)->Arg(4)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Ours_Reduced_4000x3000_8threads)->Arg(8)->Arg(4)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Memcpy_Bmp_1920x1080_24bpp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadPicture_Bmp_1920x1080_24bpp)->Unit(benchmark::kMillisecond)->UseRealTime();
