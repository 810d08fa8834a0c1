// DrawingSource: the bitmap a picture that is only looked at is drawn from, and DrawAhead,
// its decode started before the drawing.

#include "platform/picture/jpeg/deferred_jpeg.h"
#include "platform/picture/picture_object.h"

namespace picture {

namespace {

// The deferred JPEG a picture is drawn from a smaller decode of: once its pixels are
// there, a picture is drawn from them, as every other picture is.
detail::DeferredJpeg* undecodedJpeg(const Picture& picture) {
    const detail::PictureObject* o = detail::PictureAccess::object(picture);
    return o && o->deferredJpeg && gdi::BitmapPixelsDeferred(o->handle) ? o->deferredJpeg.get() : nullptr;
}

}  // namespace

Picture DrawingSource(const Picture& picture, int width, int height) {
    detail::DeferredJpeg* jpeg = undecodedJpeg(picture);
    const Picture reduced = jpeg ? jpeg->reducedFor(width, height) : Picture();
    return reduced ? reduced : picture;
}

void DrawAhead(const Picture& picture, int width, int height) {
    if (detail::DeferredJpeg* jpeg = undecodedJpeg(picture)) jpeg->decodeAheadFor(width, height);
}

}  // namespace picture
