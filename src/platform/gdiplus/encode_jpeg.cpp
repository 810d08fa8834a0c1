// JPEG through libjpeg-turbo, from the image's rows where they lie; alpha has no place in a
// JPEG, and premultiplied colour is the colour over black.

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/gdiplus/encoders.h"
#include "platform/picture/picture.h"

// After gdi.h: libjpeg defines TRUE and FALSE as macros.
#include <jpeglib.h>

namespace gdiplus::detail {

namespace {

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void jpegFail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
void jpegQuiet(j_common_ptr, int) {}

// No C++ object lives in this frame: libjpeg leaves through longjmp on an error. `gathered`
// holds a row whose pixels do not lie side by side.
bool encodeJpegRows(const EncoderSource& source, int quality, uint8_t* gathered, unsigned char** buffer,
                    unsigned long* size) {
    jpeg_compress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegFail;
    error.manager.emit_message = jpegQuiet;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, buffer, size);
    info.image_width = JDIMENSION(source.width());
    info.image_height = JDIMENSION(source.height());
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(source.row(int(info.next_scanline), gathered));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

Status jpegQuality(const EncoderParameters* params, int& quality) {
    quality = 75;
    if (!params) return Ok;
    for (uint32_t i = 0; i < params->Count; ++i) {
        const EncoderParameter& e = params->Parameter[i];
        if (!(e.Guid == EncoderQuality)) continue;
        if (e.Type != EncoderParameterValueTypeLong || e.NumberOfValues != 1 || !e.Value)
            return InvalidParameter;
        int32_t v;
        std::memcpy(&v, e.Value, 4);
        if (v < 0 || v > 100) return InvalidParameter;
        quality = v;
    }
    return Ok;
}

}  // namespace

Status encodeJpeg(const EncoderSource& source, const EncoderParameters* params, ByteSink& out) {
    int quality;
    if (const Status s = jpegQuality(params, quality); s != Ok) return s;
    if (source.width() > picture::kLargestJpegSide || source.height() > picture::kLargestJpegSide)
        return ValueOverflow;
    std::vector<uint8_t> gathered(size_t(source.width()) * 4);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool ok = encodeJpegRows(source, quality, gathered.data(), &buffer, &size);
    struct Freed {
        unsigned char* p;
        ~Freed() { std::free(p); }
    } freed{buffer};
    if (!ok) return GenericError;
    out.write({buffer, size_t(size)});
    return Ok;
}

}  // namespace gdiplus::detail
