/*
 * Runs ImageMagick's convert as a separate program on binary PPM files in a temporary folder and
 * reads its result back as Pixels. Pixels go out through writePpm, which drops alpha, and come
 * back through readPpm, which sets alpha to 255, so only opaque pictures survive the trip. psnr
 * compares two Pixels of the same size, and resampled gives the project Resampler's answer for the
 * same request.
 */
#include "lanczos_oracle.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <unistd.h>

#include "platform/resample/resampler.h"
#include "support/temp_folder.h"

namespace resampletest {

namespace {

constexpr const char* kConvert = "/usr/bin/convert";

void writePpm(const Pixels& p, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << p.width << ' ' << p.height << "\n255\n";
    for (const uint32_t pixel : p.data) {
        // A pixel is 0xAARRGGBB as an integer, so red is bits 16 to 23 and blue the low byte;
        // alpha is not written.
        const char rgb[3] = {char((pixel >> 16) & 0xFF), char((pixel >> 8) & 0xFF), char(pixel & 0xFF)};
        out.write(rgb, 3);
    }
}

std::optional<Pixels> readPpm(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, top = 0;
    in >> magic >> width >> height >> top;
    // Consumes the single whitespace byte after the maxval; without it, the binary samples would
    // start one byte early.
    in.get();
    // Only 8-bit P6 is accepted. A maxval other than 255 would mean samples of a different width.
    if (magic != "P6" || width <= 0 || height <= 0 || top != 255) return std::nullopt;
    Pixels p(width, height);
    std::vector<unsigned char> rgb(size_t(width) * size_t(height) * 3);
    // A file shorter than its header promises yields nothing rather than a half-filled picture.
    if (!in.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size()))) return std::nullopt;
    for (size_t i = 0; i < p.data.size(); ++i)
        p.data[i] = 0xFF000000u | uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
    return p;
}

bool convert(const std::string& arguments) {
    // Counts as success only when the shell command exits with status 0. The program's own output
    // is discarded.
    return std::system((std::string(kConvert) + " " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace

bool haveImageMagick() { return access(kConvert, X_OK) == 0; }

std::optional<Pixels> imageMagickLanczos(const Pixels& source, int width, int height) {
    testsupport::TempFolder folder;
    writePpm(source, folder.file("in.ppm"));
    std::ostringstream arguments;
    // The trailing "!" forces the exact size, ignoring aspect ratio. -depth 8 keeps the output at
    // maxval 255 so readPpm accepts it.
    arguments << folder.file("in.ppm") << " -filter Lanczos -resize " << width << 'x' << height << "! -depth 8 "
              << folder.file("out.ppm");
    if (!convert(arguments.str())) return std::nullopt;
    return readPpm(folder.file("out.ppm"));
}

std::optional<Pixels> readWithImageMagick(const std::string& path) {
    testsupport::TempFolder folder;
    if (!convert(path + " -depth 8 " + folder.file("read.ppm"))) return std::nullopt;
    return readPpm(folder.file("read.ppm"));
}

double psnr(const Pixels& a, const Pixels& b) {
    double squares = 0;
    // Both pictures must hold the same number of pixels, since b is indexed by a's count.
    for (size_t i = 0; i < a.data.size(); ++i)
        for (int shift = 0; shift < 24; shift += 8) {
            const double d = double((a.data[i] >> shift) & 0xFF) - double((b.data[i] >> shift) & 0xFF);
            squares += d * d;
        }
    // Identical pictures return infinity instead of dividing by a zero error.
    if (squares == 0) return std::numeric_limits<double>::infinity();
    // The mean squared error is taken over three samples per pixel. For example, an MSE of 6.5
    // gives 10 log10(65025 / 6.5), about 40.0 dB.
    return 10 * std::log10(255.0 * 255.0 / (squares / (3.0 * double(a.data.size()))));
}

Pixels resampled(const Pixels& source, int width, int height) {
    Pixels out(width, height, 0);
    resample::Resampler(source.width, source.height, width, height)
        .run(source.data.data(), source.width * 4, out.data.data(), width * 4);
    return out;
}

}  // namespace resampletest
