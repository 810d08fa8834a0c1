// JPEG through libjpeg-turbo: baseline, progressive, greyscale, CMYK and YCCK, decoded
// straight into the rows of a 24-bpp bottom-up DIB section (libjpeg-turbo writes BGR, the
// DIB's own order, so no pass over the pixels follows).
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

#include "platform/picture/jpeg/jpeg_decode.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include "platform/picture/jpeg/jpeg_frame.h"

#include "platform/picture/picture.h"

// Last: jpeglib.h defines TRUE and FALSE as macros, which gdi.h declares as constants.
#include <jpeglib.h>

static_assert(picture::kLargestJpegSide == JPEG_MAX_DIMENSION, "the decoder's limit");

namespace picture::detail {

namespace {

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

// The part of the decode that libjpeg may longjmp out of, at 1/denominator of the size.
// Only plain values live in this frame; the rows (which `rowsFor` gives once the output
// size is known) and the row buffer are the caller's.
bool decode(Session& s, std::span<const uint8_t> data, int denominator, const std::function<JpegRows(const JpegOutline&)>& rowsFor,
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
    const JpegRows rows = rowsFor({int(cinfo->output_width), int(cinfo->output_height), severalScans});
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

// The part of the header reading that libjpeg may longjmp out of.
bool readFrame(Session& s, std::span<const uint8_t> data, JpegFrame& frame) {
    j_decompress_ptr cinfo = &s.cinfo;
    if (setjmp(s.error.jump)) return false;
    jpeg_create_decompress(cinfo);
    cinfo->mem->max_memory_to_use = kMaxLibraryMemory;
    jpeg_mem_src(cinfo, data.data(), static_cast<unsigned long>(data.size()));
    if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK) return false;
    const int n = cinfo->num_components;
    const bool grey = n == 1 && cinfo->jpeg_color_space == JCS_GRAYSCALE;
    const bool ycc = n == 3 && cinfo->jpeg_color_space == JCS_YCbCr;
    // One scan of every component: a sequential stream has no other scan then.
    if ((!grey && !ycc) || cinfo->progressive_mode || cinfo->arith_code || cinfo->data_precision != 8 ||
        cinfo->CCIR601_sampling || cinfo->comps_in_scan != n || cinfo->Ss != 0 || cinfo->Se != 63 ||
        cinfo->Ah != 0 || cinfo->Al != 0)
        return false;
    frame.width = int(cinfo->image_width);
    frame.height = int(cinfo->image_height);
    frame.restartInterval = int(cinfo->restart_interval);
    frame.components.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        const jpeg_component_info* c = cinfo->cur_comp_info[i];
        const JQUANT_TBL* q = c->quant_tbl_no >= 0 && c->quant_tbl_no < NUM_QUANT_TBLS
                                  ? cinfo->quant_tbl_ptrs[c->quant_tbl_no] : nullptr;
        const JHUFF_TBL* dc = c->dc_tbl_no >= 0 && c->dc_tbl_no < NUM_HUFF_TBLS ? cinfo->dc_huff_tbl_ptrs[c->dc_tbl_no]
                                                                               : nullptr;
        const JHUFF_TBL* ac = c->ac_tbl_no >= 0 && c->ac_tbl_no < NUM_HUFF_TBLS ? cinfo->ac_huff_tbl_ptrs[c->ac_tbl_no]
                                                                               : nullptr;
        // A stream without its own Huffman tables (motion JPEG) takes the library's
        // standard ones, which it fills in only when the decode starts.
        if (!q || !dc || !ac) return false;
        FrameComponent& f = frame.components[size_t(i)];
        f.index = c->component_index;
        f.h = c->h_samp_factor;
        f.v = c->v_samp_factor;
        std::copy(std::begin(q->quantval), std::end(q->quantval), f.quant.begin());
        std::copy(std::begin(dc->bits), std::end(dc->bits), f.dc.counts.begin());
        std::copy(std::begin(dc->huffval), std::end(dc->huffval), f.dc.symbols.begin());
        std::copy(std::begin(ac->bits), std::end(ac->bits), f.ac.counts.begin());
        std::copy(std::begin(ac->huffval), std::end(ac->huffval), f.ac.symbols.begin());
    }
    // The header is read up to its start of scan; the entropy-coded data follows.
    frame.scanOffset = size_t(cinfo->src->next_input_byte - data.data());
    return frame.scanOffset <= data.size();
}

}  // namespace

std::optional<JpegFrame> readSequentialFrame(std::span<const uint8_t> data) {
    Session session;
    JpegFrame frame;
    if (!readFrame(session, data, frame)) return std::nullopt;
    return frame;
}

bool decodeJpeg(std::span<const uint8_t> data, int denominator,
                const std::function<JpegRows(const JpegOutline&)>& rowsFor, std::string& why, int* rowsDone) {
    Session session;
    std::vector<uint8_t> cmykRow;
    int done = 0;
    const bool decoded = decode(session, data, denominator, rowsFor, cmykRow, done, why);
    if (rowsDone) *rowsDone = done;
    return decoded;
}

}  // namespace picture::detail
