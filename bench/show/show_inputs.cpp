/*
 * Makes the inputs of the showing benchmarks and caches them under QM_BENCH_CACHE_DIR. These
 * include a 12-megapixel JPEG from ImageMagick's convert, noise BMPs made in memory, an
 * 8192-square BMP written row by row and converted to TIFF or JPEG, and the fixtures of a Python
 * script. It also has two JPEG decodes into 4-byte-aligned BGR rows, one through the program's
 * reduced decoder and one through bare libjpeg-turbo. Buffers only grow, so a caller can reuse one
 * buffer across calls.
 */
#include "show_inputs.h"

#include "processor_time.h"

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/picture/jpeg/jpeg_frame.h"
#include "platform/picture/jpeg/reduced_jpeg.h"

// Last: jpeglib.h defines TRUE and FALSE as macros, which gdi.h declares as constants.
#include <jpeglib.h>

namespace showbench {

namespace {

std::vector<uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct JpegError {
    jpeg_error_mgr pub;
};
// Replaces libjpeg's error exit, so any decode error ends the process with abort instead of
// returning.
void jpegFail(j_common_ptr) { std::abort(); }

// The 54-byte file and info header of a bottom-up 24-bit BMP; imageSize may be 0, as it
// may for uncompressed rows.
std::array<uint8_t, 54> bmp24Header(uint32_t width, uint32_t height, uint32_t imageSize) {
    std::array<uint8_t, 54> h{};
    auto put32 = [&](size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) h[at + i] = uint8_t(v >> (8 * i)); };
    // Rows are padded to 4 bytes: width 1001 gives 3003 bytes, padded to 3004.
    const uint32_t pixelBytes = (width * 3 + 3) / 4 * 4 * height;
    h[0] = 'B', h[1] = 'M';
    // Pixel data starts at offset 54 after a 40-byte info header. A positive height marks the rows
    // as bottom-up.
    put32(2, 54 + pixelBytes), put32(10, 54), put32(14, 40), put32(18, width), put32(22, height);
    // One plane at 24 bits a pixel; the compression field at 30 stays 0, meaning uncompressed.
    h[26] = 1, h[28] = 24;
    put32(34, imageSize);
    return h;
}

}  // namespace

// The "!" forces exactly 4000 x 3000 whatever the aspect ratio. On failure only a message is
// printed, and readAll then yields empty bytes.
const std::vector<uint8_t>& jpeg12mp() {
    static const std::vector<uint8_t> bytes = [] {
        const std::string path = std::string(QM_BENCH_CACHE_DIR) + "/show-4000x3000.jpg";
        if (!std::filesystem::exists(path)) {
            std::filesystem::create_directories(QM_BENCH_CACHE_DIR);
            const std::string command = "/usr/bin/convert '" + std::string(QM_CORPORA_DIR) +
                                        "/photos/IMG0003.png' -resize '4000x3000!' -quality 90 "
                                        "-sampling-factor 2x2 '" + path + "'";
            if (std::system(command.c_str()) != 0) std::fprintf(stderr, "cannot make %s\n", path.c_str());
        }
        return readAll(path);
    }();
    return bytes;
}

std::vector<uint8_t> bmp24(uint32_t width, uint32_t height) {
    const size_t stride = (size_t(width) * 3 + 3) / 4 * 4;
    std::vector<uint8_t> b(54 + stride * height);
    const auto header = bmp24Header(width, height, 0);
    std::copy(header.begin(), header.end(), b.begin());
    uint32_t state = 1;
    // A linear congruential generator seeded the same way on every call gives identical noise; its
    // top byte also fills the row padding.
    for (size_t i = 54; i < b.size(); ++i) b[i] = uint8_t((state = state * 1664525u + 1013904223u) >> 24);
    return b;
}

const std::vector<uint8_t>& bmp1080p() {
    static const std::vector<uint8_t> bytes = bmp24(1920, 1080);
    return bytes;
}

namespace {

const std::string& bmp8192Path() {
    static const std::string path = [] {
        const std::string file = std::string(QM_BENCH_CACHE_DIR) + "/show-8192x8192-24bpp.bmp";
        if (std::filesystem::exists(file)) return file;
        std::filesystem::create_directories(QM_BENCH_CACHE_DIR);
        // 8192 * 3 is already a multiple of 4, so rows need no padding; the pixels take
        // 201,326,592 bytes.
        constexpr uint32_t side = 8192, stride = side * 3, pixelBytes = stride * side;
        std::vector<uint8_t> row(stride);
        const std::string partial = file + ".part";
        std::ofstream out(partial, std::ios::binary);
        const auto header = bmp24Header(side, side, pixelBytes);
        out.write(reinterpret_cast<const char*>(header.data()), header.size());
        uint32_t state = 1;
        for (uint32_t y = 0; y < side; ++y) {
            for (uint32_t x = 0; x < side; ++x) {
                state = state * 1664525u + 1013904223u;
                // The top three bits give noise of 0 to 7 levels over gradients that step once
                // every 32 or 64 pixels.
                const uint32_t noise = state >> 29;
                row[3 * x] = uint8_t(x / 32 + noise);
                row[3 * x + 1] = uint8_t(y / 32 + noise);
                row[3 * x + 2] = uint8_t((x + y) / 64 + noise);
            }
            // Writing a row at a time keeps only 24 KB in memory rather than the whole picture.
            out.write(reinterpret_cast<const char*>(row.data()), stride);
        }
        out.close();
        std::filesystem::rename(partial, file);
        return file;
    }();
    return path;
}

}  // namespace

std::string big8192Path(const std::string& extension) {
    // The BMP is made first because convert reads it.
    const std::string& bmp = bmp8192Path();
    if (extension == "bmp") return bmp;
    const std::string file = std::string(QM_BENCH_CACHE_DIR) + "/show-8192x8192." + extension;
    if (std::filesystem::exists(file)) return file;
    const std::string options = extension == "tif" ? "-type TrueColor -alpha off -compress none"
                                                   : "-quality 90 -sampling-factor 2x2";
    // The ".part" name keeps the real extension last, since convert picks the output format from
    // it.
    const std::string partial = file + ".part." + extension;
    const std::string command = "/usr/bin/convert '" + bmp + "' " + options + " '" + partial + "'";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "cannot make %s\n", file.c_str());
    else std::filesystem::rename(partial, file);
    return file;
}

std::string oversizedPath(const std::string& name) {
    const std::string folder = std::string(QM_BENCH_CACHE_DIR) + "/oversized";
    const std::string path = folder + "/" + name;
    if (!std::filesystem::exists(path)) {
        const std::string command = "python3 '" + std::string(QM_FIXTURES_DIR) +
                                    "/picture/make-oversized.py' --large '" + folder + "' '" + name + "'";
        // The path is returned even when the script fails.
        if (std::system(command.c_str()) != 0) std::fprintf(stderr, "cannot make %s\n", path.c_str());
    }
    return path;
}

// For 4000 x 3000 drawn at 400 x 300, 1/8 gives 500 x 375, which is less than 800 x 600, while 1/4
// gives 1000 x 750, which passes, so the result is 4.
int drawingDenominator(int width, int height, int drawnWidth, int drawnHeight) {
    for (int denominator : {8, 4, 2})
        if ((width + denominator - 1) / denominator >= 2 * drawnWidth &&
            (height + denominator - 1) / denominator >= 2 * drawnHeight)
            return denominator;
    return 1;
}

void reportMemory(benchmark::State& state) {
    state.counters["max_rss_MB"] = double(benchsupport::peakResidentKilobytes()) / 1024.0;
}

void decodeJpegOurs(const std::vector<uint8_t>& jpeg, std::vector<uint8_t>& pixels, int denominator) {
    const auto frame = picture::detail::readSequentialFrame(jpeg);
    if (!frame) std::abort();
    // Rounds up, as libjpeg's scaled sizes do.
    const int width = (frame->width + denominator - 1) / denominator;
    const int height = (frame->height + denominator - 1) / denominator;
    const int64_t stride = (int64_t(width) * 3 + 3) / 4 * 4;
    // Grows only, so a reused buffer keeps its touched pages.
    if (pixels.size() < size_t(stride * height)) pixels.resize(size_t(stride * height));
    if (!picture::detail::decodeReducedJpeg(jpeg, denominator, {pixels.data(), stride, width, height})) std::abort();
}

void decodeJpegBare(const std::vector<uint8_t>& jpeg, std::vector<uint8_t>& pixels, int denominator) {
    jpeg_decompress_struct cinfo{};
    JpegError error{};
    cinfo.err = jpeg_std_error(&error.pub);
    error.pub.error_exit = jpegFail;
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&cinfo, TRUE);
    // Set after reading the header and before starting the decompress, while the output parameters
    // can still be changed.
    cinfo.out_color_space = JCS_EXT_BGR;
    cinfo.scale_num = 1;
    cinfo.scale_denom = unsigned(denominator);
    jpeg_start_decompress(&cinfo);
    // output_width is known only after jpeg_start_decompress has applied scale_denom.
    const size_t stride = (size_t(cinfo.output_width) * 3 + 3) / 4 * 4;
    if (pixels.size() < stride * cinfo.output_height) pixels.resize(stride * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels.data() + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
}

}  // namespace showbench
