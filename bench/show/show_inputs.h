#pragma once
// The pictures the showing benchmarks use, made once and cached in the build folder, the
// bare libjpeg-turbo decode they are measured against, and the peak-memory counter.

#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace showbench {

// A 4000 x 3000 4:2:0 JPEG at quality 90, made with /usr/bin/convert from a corpus photo.
const std::vector<uint8_t>& jpeg12mp();
// A 1920 x 1080 24-bit BMP of noise.
const std::vector<uint8_t>& bmp1080p();
// A bottom-up 24-bit BMP of noise of any size.
std::vector<uint8_t> bmp24(uint32_t width, uint32_t height);
// The path of an 8192 x 8192 picture of smooth gradients under a little noise, by its
// extension: "bmp" a 24-bit BMP of 201 MB, "tif" an uncompressed 24-bit TIFF of it, "jpg"
// a 4:2:0 JPEG of it at quality 90 (both made with /usr/bin/convert).
std::string big8192Path(const std::string& extension);
// The path of one of the large files of tests/fixtures/picture/make-oversized.py
// ("png-16000x4000-zeros.png", "tga-rle32-8192-squared-runs.tga").
std::string oversizedPath(const std::string& name);

// libjpeg-turbo's own decode into BGR rows, the reference for the loader. Warm: `pixels`
// is the caller's and kept from call to call, so that after the first call no page of it
// is touched for the first time (a fresh 36 MB buffer costs more in page faults than the
// decode itself on some virtual machines).
// At 1/denominator of the size (libjpeg-turbo's scale_denom: 1, 2, 4 or 8).
void decodeJpegBare(const std::vector<uint8_t>& jpeg, std::vector<uint8_t>& pixels, int denominator = 1);
// Our own decode at 1/8 (reduced_jpeg.h), on the row bands' threads, into the same rows;
// aborts for a stream it leaves to libjpeg-turbo.
void decodeJpegOurs(const std::vector<uint8_t>& jpeg, std::vector<uint8_t>& pixels, int denominator);

// The scale the program decodes a JPEG of width x height at to draw it at drawnWidth x
// drawnHeight: the smallest of 1/8, 1/4 and 1/2 whose size is still at least twice the
// drawn size; 1 (the whole decode) when none is.
int drawingDenominator(int width, int height, int drawnWidth, int drawnHeight);

// max_rss_MB: the process's peak resident size so far.
void reportMemory(benchmark::State& state);

}  // namespace showbench
