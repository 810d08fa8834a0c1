// Metafile images: WMF and EMF handles played by the picture layer's metafile player,
// once at their own size for the pixels, and again at the size they are drawn.

#include <cmath>
#include <cstring>

#include "platform/gdi/device_drawing.h"
#include "platform/gdi/dib_surface.h"
#include "platform/gdiplus/objects.h"
#include "platform/gdiplus/session.h"
#include "platform/picture/metafile/metafile_player.h"

namespace gdiplus {

using namespace detail;

namespace detail {

// The picture is scaled by width / sw across and height / sh down, and shifted so that source
// point (sx, sy) lands on output pixel (0, 0). The surface's fourth byte then shows which pixels
// the records touched, and the copy below turns that into opaque or fully transparent pixels of
// `out`.
std::unique_ptr<GpImage> playMetafile(const GpImage& image, int width, int height, double sx, double sy,
                                      double sw, double sh) {
    const MetafileSource& m = *image.metafile;
    auto out = makeOwnedImage(width, height, PixelFormat32bppPARGB);
    gdi::DibSurface surface(width, height, 32);
    // Both buffers are made before this check, so a failed allocation and an empty or negative
    // source rectangle all give nullptr; the sw and sh test also keeps the divisions below off
    // zero.
    if (!out || !surface.valid() || sw <= 0 || sh <= 0) return nullptr;
    // Playback writes alpha 0 where it draws: every byte 255 marks what stays transparent.
    for (int y = 0; y < height; ++y) std::memset(surface.row(y), 0xFF, size_t(width) * 4);
    picture::detail::PlayTarget target;
    // Example: a 200 x 100 image with sx = 50, sw = 100 into width 400 gives x = -50 * 400 / 100 =
    // -200 and width 200 * 400 / 100 = 800, so source column 50 falls on output column 0.
    target.x = -sx * width / sw, target.y = -sy * height / sh;
    target.width = image.width * width / sw, target.height = image.height * height / sh;
    // Records are clipped to the surface, so parts of the picture outside the source rectangle are
    // not drawn.
    target.clip = {0, 0, width, height};
    if (m.wmf) {
        picture::detail::WmfHeader box;
        // The WMF player gets the box and object-table size kept from creation, because the
        // records alone lack the placeable header.
        box.left = m.box[0], box.top = m.box[1], box.right = m.box[2], box.bottom = m.box[3];
        box.objects = m.objects;
        picture::detail::playWmf(surface.dc(), m.records, box, target);
    } else {
        picture::detail::playEmf(surface.dc(), m.records, target);
    }
    // `out` is PARGB, so a drawn pixel takes alpha 255 and keeps its colour bytes as they are; an
    // untouched pixel becomes all zeros, the premultiplied form of transparent.
    for (int y = 0; y < height; ++y) {
        const uint8_t* s = surface.row(y);
        uint8_t* d = out->scan0 + ptrdiff_t(y) * out->stride;
        for (int x = 0; x < width; ++x, s += 4, d += 4) {
            const bool drawn = s[3] != 0xFF;
            d[0] = drawn ? s[0] : 0, d[1] = drawn ? s[1] : 0, d[2] = drawn ? s[2] : 0, d[3] = drawn ? 0xFF : 0;
        }
    }
    return out;
}

}  // namespace detail

namespace {

// Only `metafile` is written, and only on success; a size outside 1..kMaxPixels pixels is refused
// before any memory is taken.
Status makeMetafileImage(std::shared_ptr<MetafileSource> source, int64_t width, int64_t height,
                         GpMetafile** metafile) {
    if (width < 1 || height < 1 || width * height > kMaxPixels) return InvalidParameter;
    GpImage natural;
    natural.width = int(width), natural.height = int(height);
    natural.metafile = source;
    // With source (0, 0, width, height) the target is the picture's own rectangle: x = 0 and width
    // = width * width / width = width.
    auto image = playMetafile(natural, int(width), int(height), 0, 0, double(width), double(height));
    if (!image) return OutOfMemory;
    // `natural` held a second reference during playback; the shared source now stays with the
    // registered image so later draws can replay it.
    image->metafile = std::move(source);
    *metafile = registerImage(std::move(image));
    return Ok;
}

}  // namespace

extern "C" Status GdipCreateMetafileFromWmf(uint32_t hWmf, BOOL deleteWmf, const WmfPlaceableFileHeader* header,
                                            GpMetafile** metafile) {
    if (const Status s = requireSession(); s != Ok) return s;
    if (!metafile) return InvalidParameter;
    *metafile = nullptr;
    const auto records = gdi::MetafileRecords(hWmf);
    // A non-positive Inch is refused because it divides the box below.
    if (!header || gdi::GetObjectType(hWmf) != gdi::OBJ_METAFILE || header->Inch <= 0) return InvalidParameter;
    auto source = std::make_shared<MetafileSource>();
    source->wmf = true;
    source->records.assign(records.begin(), records.end());
    // Bytes 10 and 11 are read little-endian; with fewer than 12 bytes the object count stays 0.
    if (records.size() >= 12) source->objects = uint16_t(records[10] | (records[11] << 8));  // header's table size
    source->box[0] = header->BoundingBoxLeft, source->box[1] = header->BoundingBoxTop;
    source->box[2] = header->BoundingBoxRight, source->box[3] = header->BoundingBoxBottom;
    // The box in pixels at the screen's 96 DPI.
    const auto pixels = [&](int a, int b) { return std::llround(std::fabs(double(b) - a) * 96 / header->Inch); };
    // Example: a box from 0 to 1440 with Inch 1440 gives 1440 * 96 / 1440 = 96 pixels. fabs gives
    // a reversed box the same size.
    const int64_t width = pixels(source->box[0], source->box[2]), height = pixels(source->box[1], source->box[3]);
    const Status made = makeMetafileImage(std::move(source), width, height, metafile);
    // The records were already copied into the source, so the handle can go; on failure it is left
    // to the caller.
    if (made == Ok && deleteWmf) gdi::DeleteMetaFile(hWmf);
    return made;
}

extern "C" Status GdipCreateMetafileFromEmf(uint32_t hEmf, BOOL deleteEmf, GpMetafile** metafile) {
    if (const Status s = requireSession(); s != Ok) return s;
    if (!metafile) return InvalidParameter;
    *metafile = nullptr;
    if (gdi::GetObjectType(hEmf) != gdi::OBJ_ENHMETAFILE) return InvalidParameter;
    const auto records = gdi::MetafileRecords(hEmf);
    picture::detail::EmfHeader h;
    // A header that readEmfHeader rejects by throwing becomes InvalidParameter instead of escaping
    // the C entry point.
    try {
        h = picture::detail::readEmfHeader(records);
    } catch (const std::exception&) {
        return InvalidParameter;
    }
    auto source = std::make_shared<MetafileSource>();
    source->records.assign(records.begin(), records.end());
    // The frame (0.01 mm) in pixels at 96 DPI.
    const auto pixels = [](int64_t hundredths) { return std::llround(double(hundredths) * 96 / 2540); };
    // The differences are taken in int64_t so that extreme int32 frame edges cannot overflow. A
    // reversed or empty frame gives a size below 1, which makeMetafileImage refuses.
    const Status made = makeMetafileImage(std::move(source), pixels(int64_t{h.frame.right} - h.frame.left),
                                          pixels(int64_t{h.frame.bottom} - h.frame.top), metafile);
    // As with WMF, the handle is deleted only once the image exists.
    if (made == Ok && deleteEmf) gdi::DeleteEnhMetaFile(hEmf);
    return made;
}

}  // namespace gdiplus
