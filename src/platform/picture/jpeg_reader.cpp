// JPEG through libjpeg-turbo: baseline, progressive, greyscale, CMYK and YCCK, decoded
// straight into the rows of a 24-bpp bottom-up DIB section (libjpeg-turbo writes BGR, the
// DIB's own order, so no pass over the pixels follows).
//
// A stream of one scan holding every component (what cameras and most writers make) is
// decoded when its pixels are first needed (deferred_jpeg.h): once libjpeg has started
// such a decode, nothing but memory can make it fail, corrupt data being padded, and the
// whole bitmap is allocated at load. Several scans (progressive, or one per component)
// carry tables and parameters that only the decode meets, so they are decoded at load.
//
// libjpeg reports fatal errors through error_exit, which must not return: ours longjmps
// back to the one function that called setjmp, whose frame holds nothing that needs a
// destructor; the objects that own memory live in the caller. Warnings (corrupt data that
// the library works around) are silenced; a stream that ends early decodes as the library
// pads it. The size is checked against the limits after the header and before any pixel
// memory is allocated; the library's own memory is capped, and a progressive stream of
// more than 1000 scans (each a pass over the whole picture) is refused.
//
// CMYK: Adobe's encoders store inverted inks (and mark the file with an Adobe segment);
// a channel is then c * k / 255, otherwise (255 - c) * (255 - k) / 255, rounded.

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/picture/deferred_jpeg.h"
#include "platform/picture/dib_builder.h"
#include "platform/picture/invalid_picture.h"
#include "platform/picture/limits.h"
#include "platform/picture/picture_object.h"
#include "platform/picture/readers.h"

// Last: jpeglib.h defines TRUE and FALSE as macros, which gdi.h declares as constants.
#include <jpeglib.h>

static_assert(picture::kLargestJpegSide == JPEG_MAX_DIMENSION, "the decoder's limit");

namespace picture::detail {

namespace {

constexpr char kFormat[] = "JPEG";
constexpr int kMaxScans = 1000;
constexpr long kMaxLibraryMemory = 0x7FFFFFFF;

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void errorExit(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->message);
    std::longjmp(e->jump, 1);
}

void silence(j_common_ptr, int) {}

void limitScans(j_common_ptr cinfo) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > kMaxScans) {
        auto* e = reinterpret_cast<ErrorManager*>(cinfo->err);
        std::snprintf(e->message, sizeof(e->message), "more than %d scans", kMaxScans);
        std::longjmp(e->jump, 1);
    }
}

// Owns the decompressor; destroyed on every way out, after a longjmp too.
struct Session {
    jpeg_decompress_struct cinfo{};
    ErrorManager error{};
    jpeg_progress_mgr progress{};
    Session() {
        cinfo.err = jpeg_std_error(&error.pub);
        error.pub.error_exit = errorExit;
        error.pub.emit_message = silence;
        error.message[0] = 0;
    }
    ~Session() { jpeg_destroy_decompress(&cinfo); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
};

uint8_t ink(int c, int k, bool inverted) {
    const int v = inverted ? c * k : (255 - c) * (255 - k);
    return uint8_t((v + 127) / 255);
}

// Where decoded rows go: a bottom-up 24-bpp DIB's bits, or none to stop once the decode
// has started (the stream checked as far as the decode can fail).
struct Rows {
    uint8_t* bits = nullptr;
    int64_t stride = 0;
    int width = 0, height = 0;
    uint8_t* fromTop(int64_t y) const { return bits + (height - 1 - y) * stride; }
};

// What the decode learnt from the header: the output size at the scale asked for, and
// whether the picture comes in several scans.
struct Outline {
    int width, height;
    bool severalScans;
};
using RowsFor = std::function<Rows(const Outline&)>;

// The part of the decode that libjpeg may longjmp out of, at 1/denominator of the size.
// Only plain values live in this frame; the rows (which `rowsFor` gives once the output
// size is known) and the row buffer are the caller's.
bool decode(Session& s, std::span<const uint8_t> data, int denominator, const RowsFor& rowsFor,
            std::vector<uint8_t>& cmykRow, int& rowsDone, std::string& why) {
    j_decompress_ptr cinfo = &s.cinfo;
    if (setjmp(s.error.jump)) {
        why = s.error.message;
        return false;
    }
    jpeg_create_decompress(cinfo);
    cinfo->mem->max_memory_to_use = kMaxLibraryMemory;
    s.progress.progress_monitor = limitScans;
    cinfo->progress = &s.progress;
    jpeg_mem_src(cinfo, data.data(), static_cast<unsigned long>(data.size()));
    if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK) {
        why = "no image in the stream";
        return false;
    }
    const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
    cinfo->scale_num = 1;
    cinfo->scale_denom = static_cast<unsigned>(denominator);
    jpeg_calc_output_dimensions(cinfo);
    const bool severalScans = jpeg_has_multiple_scans(cinfo);
    // May throw InvalidPicture for a size beyond the limits; no pixel memory exists yet.
    const Rows rows = rowsFor({int(cinfo->output_width), int(cinfo->output_height), severalScans});
    jpeg_start_decompress(cinfo);
    if (cinfo->output_components != (cmyk ? 4 : 3) ||
        (rows.bits && (int64_t{cinfo->output_width} != rows.width || int64_t{cinfo->output_height} != rows.height))) {
        why = "unexpected output format";
        return false;
    }
    if (!rows.bits) {
        jpeg_abort_decompress(cinfo);
        return true;
    }
    const bool inverted = cinfo->saw_Adobe_marker;
    if (cmyk) cmykRow.resize(size_t(cinfo->output_width) * 4);
    const int width = int(cinfo->output_width);
    while (cinfo->output_scanline < cinfo->output_height) {
        const JDIMENSION y = cinfo->output_scanline;
        uint8_t* row = rows.fromTop(y);
        JSAMPROW target = cmyk ? cmykRow.data() : row;
        if (jpeg_read_scanlines(cinfo, &target, 1) != 1) break;
        rowsDone = int(y) + 1;
        if (!cmyk) continue;
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = &cmykRow[size_t(x) * 4];
            row[x * 3 + 0] = ink(p[2], p[3], inverted);  // yellow -> blue
            row[x * 3 + 1] = ink(p[1], p[3], inverted);  // magenta -> green
            row[x * 3 + 2] = ink(p[0], p[3], inverted);  // cyan -> red
        }
    }
    jpeg_abort_decompress(cinfo);
    return true;
}

// Runs one decode; false (with the reason) when libjpeg gave up. rowsDone: the rows
// written, from the top.
bool run(std::span<const uint8_t> data, int denominator, const RowsFor& rowsFor, std::string& why,
         int* rowsDone = nullptr) {
    Session session;
    std::vector<uint8_t> cmykRow;
    int done = 0;
    const bool decoded = decode(session, data, denominator, rowsFor, cmykRow, done, why);
    if (rowsDone) *rowsDone = done;
    return decoded;
}

Rows rowsOf(const DibBuilder& dib) { return {dib.bits(), dib.stride(), dib.width(), dib.height()}; }

// The scales libjpeg-turbo decodes at for a fraction of the whole decode's work.
constexpr int kReducedDenominators[] = {8, 4, 2};

// libjpeg's output side at 1/denominator: the side divided, rounded up.
int64_t reducedSide(int side, int denominator) { return (int64_t{side} + denominator - 1) / denominator; }

}  // namespace

void DeferredJpeg::decodeWhole(uint8_t* bits) {
    // The stream was checked at load; a failure here (no memory for libjpeg's own buffers)
    // leaves black rows from where it stopped, as a stream that ends early leaves grey.
    const Rows rows{bits, dibStride(width_, 24), width_, height_};
    std::string why;
    int done = 0;
    run(bytes_, 1, [&](const Outline&) { return rows; }, why, &done);
    const size_t used = size_t(width_) * 3, stride = size_t(rows.stride);
    for (int y = 0; y < height_; ++y) {
        uint8_t* row = rows.fromTop(y);
        if (y >= done) std::memset(row, 0, used);
        std::memset(row + used, 0, stride - used);
    }
    bytes_ = std::vector<uint8_t>();
}

Picture DeferredJpeg::reducedFor(int width, int height) {
    if (bytes_.empty()) return {};
    int denominator = 0;
    for (int d : kReducedDenominators) {
        if (reducedSide(width_, d) >= width && reducedSide(height_, d) >= height) {
            denominator = d;
            break;
        }
    }
    if (denominator == 0) return {};
    if (denominator == reducedDenominator_) return reduced_;
    std::optional<DibBuilder> dib;
    std::string why;
    const bool decoded = run(bytes_, denominator, [&](const Outline& o) {
        dib.emplace(kFormat, int64_t{o.width}, int64_t{o.height}, 24);
        return rowsOf(*dib);
    }, why);
    if (!decoded) return {};
    reduced_ = makePicture(kPicTypeBitmap, dib->release(), true);
    reducedDenominator_ = denominator;
    return reduced_;
}

Picture readJpeg(std::span<const uint8_t> data, std::vector<uint8_t>* owned) {
    std::optional<DibBuilder> dib;
    std::shared_ptr<DeferredJpeg> deferred;
    std::string why;
    const bool checked = run(data, 1, [&](const Outline& o) {
        if (o.severalScans) {
            dib.emplace(kFormat, int64_t{o.width}, int64_t{o.height}, 24);
            return rowsOf(*dib);
        }
        deferred = std::make_shared<DeferredJpeg>(o.width, o.height);
        // Weak: the bitmap goes with the picture, and the stream with it.
        dib.emplace(kFormat, int64_t{o.width}, int64_t{o.height}, 24,
                    [jpeg = std::weak_ptr<DeferredJpeg>(deferred)](void* bits) {
                        if (const auto j = jpeg.lock()) j->decodeWhole(static_cast<uint8_t*>(bits));
                    });
        return Rows{};  // checked only
    }, why);
    if (!checked) refuse(std::string(kFormat) + ": " + why);
    const int width = dib->width(), height = dib->height();
    Picture picture = makeBitmapPicture(dib->release(), width, height);
    if (deferred) {
        deferred->keep(owned ? std::move(*owned) : std::vector<uint8_t>(data.begin(), data.end()));
        PictureAccess::edit(picture)->deferredJpeg = std::move(deferred);
    }
    return picture;
}

}  // namespace picture::detail
