// The table of live objects, owned images, reading any image as premultiplied pixels,
// and the byte stream.

#include "platform/gdiplus/objects.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <unordered_map>

#include "platform/runtime/text.h"
#include "platform/sys/row_bands.h"

namespace gdiplus {

namespace detail {

namespace {

// The map owns each object and is keyed by its own address, so the pointer handed to the caller is
// the lookup key.
template <class T>
struct Table {
    std::unordered_map<const T*, std::unique_ptr<T>> live;

    T* add(std::unique_ptr<T> object) {
        T* p = object.get();
        // A null object is not stored, and add returns null for it.
        if (p) live.emplace(p, std::move(object));
        return p;
    }
    bool contains(const T* p) const { return p && live.count(p); }
    // Erasing destroys the object. A pointer that is unknown or already released gives false, so a
    // second release is reported rather than freeing twice.
    bool release(T* p) { return p && live.erase(p) > 0; }
};

struct Tables {
    Table<GpImage> images;
    Table<GpGraphics> graphics;
    Table<GpImageAttributes> attributes;
};

Tables& tables() {
    // Built on first use, so every register and lookup goes through this single instance.
    static Tables t;
    return t;
}

}  // namespace

GpImage* registerImage(std::unique_ptr<GpImage> image) { return tables().images.add(std::move(image)); }
GpGraphics* registerGraphics(std::unique_ptr<GpGraphics> graphics) {
    return tables().graphics.add(std::move(graphics));
}
GpImageAttributes* registerAttributes(std::unique_ptr<GpImageAttributes> attributes) {
    return tables().attributes.add(std::move(attributes));
}
bool isLiveImage(const GpImage* image) { return tables().images.contains(image); }
bool isLiveGraphics(const GpGraphics* graphics) { return tables().graphics.contains(graphics); }
bool isLiveAttributes(const GpImageAttributes* attributes) {
    return tables().attributes.contains(attributes);
}
bool releaseImage(GpImage* image) { return tables().images.release(image); }
bool releaseGraphics(GpGraphics* graphics) { return tables().graphics.release(graphics); }
bool releaseAttributes(GpImageAttributes* attributes) {
    return tables().attributes.release(attributes);
}

// Every registered object is destroyed here, and any pointer handed out earlier stops being found
// by the isLive functions.
void releaseAllObjects() {
    tables().images.live.clear();
    tables().graphics.live.clear();
    tables().attributes.live.clear();
}

int liveObjects() {
    const Tables& t = tables();
    return int(t.images.live.size() + t.graphics.live.size() + t.attributes.live.size());
}

// The limit is checked in int64_t before the size_t byte count, so the count cannot overflow.
// Example: 4096 x 4096 is 2^24 pixels, 64 MiB.
std::unique_ptr<GpImage> makeOwnedImage(int width, int height, PixelFormat reportedFormat) {
    if (width <= 0 || height <= 0 || int64_t{width} * height > kMaxPixels) return nullptr;
    auto image = std::make_unique<GpImage>();
    try {
        const size_t bytes = size_t(width) * size_t(height) * 4;
        // Large buffers reserve the capacity sys::hugePageCapacity gives for the byte count; an
        // allocation failure here or in assign returns nullptr instead of throwing.
        if (bytes >= sys::kHugePageBytes) image->owned.reserve(sys::hugePageCapacity(bytes));
        image->owned.assign(bytes, 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // Memory and reported sizes start equal, with the identity orientation.
    image->memoryWidth = image->width = width;
    image->memoryHeight = image->height = height;
    image->scan0 = image->owned.data();
    image->stride = ptrdiff_t(width) * 4;
    image->memoryFormat = PixelFormat32bppPARGB;
    image->format = reportedFormat;
    return image;
}

PixelView premultipliedView(const GpImage& image, std::vector<uint8_t>& scratch) {
    const uint8_t* scan0 = image.scan0;
    ptrdiff_t stride = image.stride;
    // A converted copy is packed at width * 4 bytes per row, whatever the source stride. RGB
    // memory is made opaque, and any other non-PARGB format is read as straight alpha.
    if (image.memoryFormat != PixelFormat32bppPARGB) {
        // Straight or alpha-less memory: a premultiplied copy in the same layout.
        const size_t rowBytes = size_t(image.memoryWidth) * 4;
        scratch.resize(rowBytes * size_t(image.memoryHeight));
        for (int y = 0; y < image.memoryHeight; ++y) {
            const uint8_t* s = image.scan0 + ptrdiff_t(y) * image.stride;
            uint8_t* d = scratch.data() + size_t(y) * rowBytes;
            for (int x = 0; x < image.memoryWidth; ++x, s += 4, d += 4) {
                if (image.memoryFormat == PixelFormat32bppRGB) {
                    d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 255;
                } else {
                    const unsigned a = s[3];
                    d[0] = premultiply(s[0], a), d[1] = premultiply(s[1], a);
                    d[2] = premultiply(s[2], a), d[3] = uint8_t(a);
                }
            }
        }
        scan0 = scratch.data();
        stride = ptrdiff_t(rowBytes);
    }
    const Orientation& o = image.orientation;
    PixelView v;
    // The base is memory pixel (c, f), image (0, 0). One step in image x moves a pixels across and
    // d rows down, which is d * stride + a * 4 bytes. Example: a mirror with a = -1 and c =
    // memoryWidth - 1 starts at the last column and steps -4 bytes.
    v.base = scan0 + o.f * stride + o.c * 4;
    v.xstep = ptrdiff_t(o.d) * stride + ptrdiff_t(o.a) * 4;
    v.ystep = ptrdiff_t(o.e) * stride + ptrdiff_t(o.b) * 4;
    v.width = image.width;
    v.height = image.height;
    return v;
}

bool hasTransparency(const GpImage& image) {
    // A format without the alpha flag reports no transparency even if its fourth bytes vary.
    if (!(image.format & PixelFormatAlpha) || image.memoryFormat == PixelFormat32bppRGB) return false;
    // An opaque picture is read whole: in bands side by side, each giving up once one found some.
    std::atomic<bool> found{false};
    sys::forEachRowBand(image.memoryHeight, sys::minimumBandRows(image.memoryWidth), [&](int64_t first, int64_t count) {
        // The shared flag is checked before each row, so once one band finds a pixel the others
        // stop at their next row. The return below ends only the current band.
        for (int64_t y = first; y < first + count && !found.load(std::memory_order_relaxed); ++y) {
            const uint8_t* p = image.scan0 + ptrdiff_t(y) * image.stride;
            for (int x = 0; x < image.memoryWidth; ++x)
                if (p[x * 4 + 3] != 255) {
                    found = true;
                    return;
                }
        }
    });
    return found;
}

std::string narrowFileName(const WCHAR* name) { return runtime::Utf8FromUtf16(name); }

}  // namespace detail

std::span<const uint8_t> Stream::readRest() {
    // A position past the end gives an empty span. The span views bytes_, so a later write that
    // resizes it invalidates the span.
    const size_t from = std::min(position_, bytes_.size());
    position_ = bytes_.size();
    return std::span<const uint8_t>(bytes_).subspan(from);
}

void Stream::write(std::span<const uint8_t> data) {
    // Writing past the end grows the buffer first. A position beyond the old size leaves a
    // zero-filled gap: size 10, position 12, 3 bytes gives size 15, with bytes 10 and 11 zero.
    if (position_ + data.size() > bytes_.size()) bytes_.resize(position_ + data.size());
    if (!data.empty()) std::memcpy(bytes_.data() + position_, data.data(), data.size());
    position_ += data.size();
}

namespace testing {

int liveObjectCount() { return detail::liveObjects(); }

}  // namespace testing

}  // namespace gdiplus
