// The TGA writer on 12-megapixel (4000 x 3000) pictures, into an array the caller keeps
// between saves, each beside a memcpy of as many bytes as the file has, into a buffer kept
// the same way, in the same run:
//   tga_raw24_4000x3000/quillmere      the photo-like picture, opaque: 24-bit, raw
//   tga_raw32_4000x3000/quillmere      the same with varying alpha: 32-bit straight, raw
//   tga_rle24_4000x3000/quillmere      a picture of flat bands with a little noise:
//                                      24-bit, run-length encoded (the encoding is kept)
//   .../memcpy                         the reference for each
// bytes_per_second counts the file's bytes; the counter "bytes" is the file's size.
//
// Goals: raw within 2 times the copy; run-length encoding within 4 times.
//
// Figures (Release, a shared 8-core AMD EPYC virtual machine, load average 12 to 14 from
// other builds; medians of 5 repetitions, three runs, ms):
//   raw 24-bit      quillmere 3.0 to 3.4    memcpy 1.9 to 2.9     ratio 1.1 to 1.6
//   raw 32-bit      quillmere 6.4 to 8.5    memcpy 2.3 to 5.2     ratio 1.6 to 2.8
//   run-length      quillmere 4.6 to 7.4    memcpy 0.02 (1 MB)    ratio about 250
// (Before: 16 to 25, 37 to 45 and 35 to 52.) Raw 24-bit meets its goal: one pass that
// narrows the pixels and watches their alpha, at the speed of reading the picture. Raw
// 32-bit is about at its goal, above it in most runs: the exact straight-alpha arithmetic
// on every pixel comes on top of reading and writing 48 MB. Run-length encoding cannot
// meet its goal: its file is 1 MB, and reading the 48 MB picture alone (about 2 ms here)
// is a hundred of those copies.
// With the raw rows made in bands on several threads where no alpha is watched (the
// straight and premultiplied forms, and the 24-bit form once the picture is known opaque),
// quiet machine, three runs: raw 32-bit 1.1 to 1.2 ms beside 2.1 to 3.1 ms (0.4 to 0.6);
// raw 24-bit, whose alpha is watched row by row, 1.9 to 2.3 beside 1.4 to 1.6 (1.4).

#include <cstring>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "codecs/cTGAparser.h"
#include "image/cImage32.h"
#include "photo_picture.h"
#include "platform/sys/row_bands.h"
#include "processor_time.h"

namespace {

using benchsupport::kPhotoHeight;
using benchsupport::kPhotoPixels;
using benchsupport::kPhotoWidth;

// The photo with alpha varying across it, premultiplied.
const cImage32& photoWithAlpha() {
    static cImage32 image;
    if (!image.Handle()) {
        const cImage32& photo = benchsupport::photoPicture();
        image.InitializeDIB(kPhotoWidth, kPhotoHeight);
        const uint8_t* from = photo.BitsPointer();
        uint8_t* to = image.BitsPointer();
        for (int64_t i = 0; i < kPhotoPixels; ++i, from += 4, to += 4) {
            const uint32_t a = uint32_t(i % kPhotoWidth) * 255 / (kPhotoWidth - 1);
            for (int c = 0; c < 3; ++c) to[c] = uint8_t(from[c] * a / 255);
            to[3] = uint8_t(a);
        }
        image.Alpha(cImage32::AlphaPartial);
    }
    return image;
}

// Bands of flat colour 40 rows high, every 97th pixel a speck of another colour, so that
// runs alternate with short raw packets.
const cImage32& flatPicture() {
    static cImage32 image;
    if (!image.Handle()) {
        image.InitializeDIB(kPhotoWidth, kPhotoHeight);
        std::mt19937 random(26);
        uint32_t* p = reinterpret_cast<uint32_t*>(image.BitsPointer());
        for (int y = 0; y < kPhotoHeight; ++y) {
            const uint32_t band = 0xFF000000u | (uint32_t(y / 40) * 0x0A1B2Cu & 0xFFFFFFu);
            for (int x = 0; x < kPhotoWidth; ++x)
                *p++ = x % 97 == 0 ? 0xFF000000u | (random() & 0xFFFFFFu) : band;
        }
        image.Alpha(cImage32::AlphaOpaque);
    }
    return image;
}

void save(benchmark::State& state, const cImage32& image, bool compress) {
    std::vector<uint8_t> out;
    const benchsupport::ProcessorTime processor(state, sys::rowBandThreads());
    for (auto _ : state) {
        if (!codecs::cTGAparser().SaveAsTGA("", out, &image, false, compress, false))
            state.SkipWithError("save failed");
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
    state.counters["bytes"] = double(out.size());
    state.counters["type"] = out.size() > 2 ? out[2] : 0;
}

// A copy of as many bytes as the file of the same picture has.
void copy(benchmark::State& state, const cImage32& image, bool compress) {
    std::vector<uint8_t> file;
    codecs::cTGAparser().SaveAsTGA("", file, &image, false, compress, false);
    std::vector<uint8_t> to(file.size());
    const benchsupport::ProcessorTime processor(state, 1);
    for (auto _ : state) {
        std::memcpy(to.data(), file.data(), file.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
    state.counters["bytes"] = double(file.size());
}

void raw24(benchmark::State& s) { save(s, benchsupport::photoPicture(), false); }
void raw24Copy(benchmark::State& s) { copy(s, benchsupport::photoPicture(), false); }
void raw32(benchmark::State& s) { save(s, photoWithAlpha(), false); }
void raw32Copy(benchmark::State& s) { copy(s, photoWithAlpha(), false); }
void rle24(benchmark::State& s) { save(s, flatPicture(), true); }
void rle24Copy(benchmark::State& s) { copy(s, flatPicture(), true); }

}  // namespace

BENCHMARK(raw24)->Name("tga_raw24_4000x3000/quillmere")->Unit(benchmark::kMillisecond);
BENCHMARK(raw24Copy)->Name("tga_raw24_4000x3000/memcpy")->Unit(benchmark::kMillisecond);
BENCHMARK(raw32)->Name("tga_raw32_4000x3000/quillmere")->Unit(benchmark::kMillisecond);
BENCHMARK(raw32Copy)->Name("tga_raw32_4000x3000/memcpy")->Unit(benchmark::kMillisecond);
BENCHMARK(rle24)->Name("tga_rle24_4000x3000/quillmere")->Unit(benchmark::kMillisecond);
BENCHMARK(rle24Copy)->Name("tga_rle24_4000x3000/memcpy")->Unit(benchmark::kMillisecond);
