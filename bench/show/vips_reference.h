#pragma once
// libvips as the reference for pictures drawn smaller than themselves: a Lanczos-3
// downscale of decoded rows, and libvips' own thumbnail of a JPEG (its scaled decode then
// its resize). Each call runs on the calling thread alone; a caller spreads files over
// threads itself. Nothing is cached from call to call.

#include <cstdint>
#include <vector>

namespace showbench {

// Packed 3-byte pixels, rows top-down without padding.
struct Rgb24 {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

// Rows of width x height 3-byte pixels at `pixels` (packed), downscaled with a Lanczos-3
// kernel over the whole of each pixel's footprint (no box shrink before it) to exactly
// toWidth x toHeight.
Rgb24 lanczos3(const uint8_t* pixels, int width, int height, int toWidth, int toHeight);

// vips_thumbnail_buffer: the JPEG fitted into width x height, as vipsthumbnail makes it.
Rgb24 vipsThumbnail(const std::vector<uint8_t>& jpeg, int width, int height);

}  // namespace showbench
