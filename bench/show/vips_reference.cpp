#include "vips_reference.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <vips/vips.h>

namespace showbench {

namespace {

void startVips() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (VIPS_INIT("quillmere-bench")) std::abort();
        // A repeated call would otherwise be answered from the operation cache.
        vips_cache_set_max(0);
        // One worker an image: the benchmarks spread their files over the cores.
        vips_concurrency_set(1);
    });
}

[[noreturn]] void vipsFailed(const char* what) {
    std::fprintf(stderr, "%s: %s\n", what, vips_error_buffer());
    std::abort();
}

// The image's pixels, evaluated, as packed 3-byte rows; the image is let go.
Rgb24 takePixels(VipsImage* image) {
    Rgb24 out{vips_image_get_width(image), vips_image_get_height(image), {}};
    if (vips_image_get_bands(image) != 3) vipsFailed("not three bands");
    size_t size = 0;
    void* memory = vips_image_write_to_memory(image, &size);
    g_object_unref(image);
    if (!memory) vipsFailed("vips_image_write_to_memory");
    const auto* bytes = static_cast<const uint8_t*>(memory);
    out.pixels.assign(bytes, bytes + size);
    g_free(memory);
    return out;
}

}  // namespace

Rgb24 lanczos3(const uint8_t* pixels, int width, int height, int toWidth, int toHeight) {
    startVips();
    VipsImage* in = vips_image_new_from_memory(pixels, size_t(width) * size_t(height) * 3, width, height, 3,
                                               VIPS_FORMAT_UCHAR);
    if (!in) vipsFailed("vips_image_new_from_memory");
    VipsImage* resized = nullptr;
    // gap 0: every output pixel from the Lanczos kernel over its whole footprint, not from
    // a box shrink first.
    const int failed = vips_resize(in, &resized, double(toWidth) / width, "vscale", double(toHeight) / height,
                                   "kernel", VIPS_KERNEL_LANCZOS3, "gap", 0.0, nullptr);
    g_object_unref(in);
    if (failed) vipsFailed("vips_resize");
    if (vips_image_get_width(resized) != toWidth || vips_image_get_height(resized) != toHeight) {
        VipsImage* cropped = nullptr;
        if (vips_image_get_width(resized) < toWidth || vips_image_get_height(resized) < toHeight ||
            vips_crop(resized, &cropped, 0, 0, toWidth, toHeight, nullptr))
            vipsFailed("vips_resize's size");
        g_object_unref(resized);
        resized = cropped;
    }
    return takePixels(resized);
}

Rgb24 vipsThumbnail(const std::vector<uint8_t>& jpeg, int width, int height) {
    startVips();
    VipsImage* thumbnail = nullptr;
    if (vips_thumbnail_buffer(const_cast<uint8_t*>(jpeg.data()), jpeg.size(), &thumbnail, width, "height", height,
                              nullptr))
        vipsFailed("vips_thumbnail_buffer");
    return takePixels(thumbnail);
}

}  // namespace showbench
