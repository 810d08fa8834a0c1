// DrawingSource: the bitmap a picture that is only looked at is drawn from.

#include "platform/picture/deferred_jpeg.h"
#include "platform/picture/picture_object.h"

namespace picture {

Picture DrawingSource(const Picture& picture, int width, int height) {
    const detail::PictureObject* o = detail::PictureAccess::object(picture);
    // Once its pixels are there, a picture is drawn from them, as every other picture is.
    if (!o || !o->deferredJpeg || !gdi::BitmapPixelsDeferred(o->handle)) return picture;
    const Picture reduced = o->deferredJpeg->reducedFor(width, height);
    return reduced ? reduced : picture;
}

}  // namespace picture
