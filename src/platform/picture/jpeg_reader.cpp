// The platform loader's JPEG: a stream of one scan holding every component (what cameras
// and most writers make) is decoded when its pixels are first needed (deferred_jpeg.h):
// once libjpeg has started such a decode, nothing but memory can make it fail, corrupt
// data being padded, and the whole bitmap is allocated at load. Several scans
// (progressive, or one per component) carry tables and parameters that only the decode
// meets, so they are decoded at load.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/picture/jpeg/deferred_jpeg.h"
#include "platform/picture/dib_builder.h"
#include "platform/picture/invalid_picture.h"
#include "platform/picture/jpeg/jpeg_decode.h"
#include "platform/picture/picture_object.h"
#include "platform/picture/readers.h"

namespace picture::detail {

Picture readJpeg(std::span<const uint8_t> data, sys::UnfilledBytes* owned) {
    std::optional<DibBuilder> dib;
    std::shared_ptr<DeferredJpeg> deferred;
    std::string why;
    const bool checked = decodeJpeg(data, 1, [&](const JpegOutline& o) {
        if (o.severalScans) {
            dib.emplace(kJpegFormat, int64_t{o.width}, int64_t{o.height}, 24);
            return jpegRowsOf(*dib);
        }
        deferred = std::make_shared<DeferredJpeg>(o.width, o.height);
        // Weak: the bitmap goes with the picture, and the stream with it.
        dib.emplace(kJpegFormat, int64_t{o.width}, int64_t{o.height}, 24,
                    [jpeg = std::weak_ptr<DeferredJpeg>(deferred)](void* bits) {
                        if (const auto j = jpeg.lock()) j->decodeWhole(static_cast<uint8_t*>(bits));
                    });
        return JpegRows{};  // checked only
    }, why);
    if (!checked) refuse(std::string(kJpegFormat) + ": " + why);
    const int width = dib->width(), height = dib->height();
    Picture picture = makeBitmapPicture(dib->release(), width, height);
    if (deferred) {
        deferred->keep(owned ? std::move(*owned) : sys::UnfilledBytes(data.begin(), data.end()));
        PictureAccess::edit(picture)->deferredJpeg = std::move(deferred);
    }
    return picture;
}

}  // namespace picture::detail
