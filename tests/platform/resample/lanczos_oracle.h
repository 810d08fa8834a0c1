#pragma once
// ImageMagick's Lanczos resize (3 lobes, the kernel widened when shrinking) as a black-box
// reference for our resampler, on pictures passed as PAM files; and the measures the tests
// compare by.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace resampletest {

// 32-bit BGRA pixels, premultiplied, rows top first without gaps.
struct Pixels {
    int width = 0, height = 0;
    std::vector<uint32_t> data;

    Pixels() = default;
    Pixels(int w, int h, uint32_t fill = 0xFF000000u) : width(w), height(h), data(size_t(w) * size_t(h), fill) {}
    uint32_t& at(int x, int y) { return data[size_t(y) * size_t(width) + size_t(x)]; }
    uint32_t at(int x, int y) const { return data[size_t(y) * size_t(width) + size_t(x)]; }
};

// Whether /usr/bin/convert is there to ask.
bool haveImageMagick();

// ImageMagick's `-filter Lanczos -resize WxH!` of `source` (opaque pictures only); nothing
// when the program fails.
std::optional<Pixels> imageMagickLanczos(const Pixels& source, int width, int height);

// A picture file ImageMagick reads (a PNG of the corpus), as opaque pixels.
std::optional<Pixels> readWithImageMagick(const std::string& path);

// Peak signal-to-noise ratio of the colour channels, in dB (infinity when equal).
double psnr(const Pixels& a, const Pixels& b);

// Our resampler's result.
Pixels resampled(const Pixels& source, int width, int height);

}  // namespace resampletest
