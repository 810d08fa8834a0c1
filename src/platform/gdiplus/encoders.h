#pragma once
// What the encoders share: the image they read, in place, and where their bytes go.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "platform/gdiplus/gdiplus.h"
#include "platform/gdiplus/objects.h"

namespace gdiplus::detail {

// The image as an encoder reads it: premultiplied BGRA rows, top row first, in its own
// (turned) coordinates, read where they lie; only memory that is not premultiplied is
// converted first.
class EncoderSource {
public:
    explicit EncoderSource(const GpImage& image);
    EncoderSource(const EncoderSource&) = delete;
    EncoderSource& operator=(const EncoderSource&) = delete;

    int width() const { return view_.width; }
    int height() const { return view_.height; }
    // Some pixel is not fully opaque (and the image's format carries alpha).
    bool alpha() const { return alpha_; }
    // Row y: in place where its pixels lie side by side, else gathered into `buffer`
    // (width x 4 bytes).
    const uint8_t* row(int y, uint8_t* buffer) const;

private:
    std::vector<uint8_t> scratch_;
    PixelView view_;
    bool alpha_ = false;
};

// Calls write(y, bgra, scratch) for the image's rows first .. first + count - 1, side by side
// in bands as the row-band pool sizes them for rows of this width (rows worth less than two
// threads stay on the calling thread): bgra is row y as row() gives it, scratch width x 4
// bytes of the band's own. write must change only what belongs to row y.
void forEachSourceRow(const EncoderSource& source, int64_t first, int64_t count,
                      const std::function<void(int64_t y, const uint8_t* bgra, uint8_t* scratch)>& write);

// How a row of premultiplied BGRA pixels becomes samples: the colour order, and alpha after
// the colours, straight (colour x 255 / alpha, rounded) or as held, or none.
enum class SampleOrder { Rgb, Bgr };
enum class SampleAlpha { None, Straight, Premultiplied };
void writeSamples(const uint8_t* bgra, int width, SampleOrder order, SampleAlpha alpha, uint8_t* out);

// Where an encoder's bytes go, in order. A file's write raises when the file cannot be
// written (sys::FileWriter's errors).
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void write(std::span<const uint8_t> bytes) = 0;
};

// Ok, or why nothing usable was written; the caller keeps or drops what the sink got.
Status encodeBmp(const EncoderSource& source, const EncoderParameters* params, ByteSink& out);
Status encodeJpeg(const EncoderSource& source, const EncoderParameters* params, ByteSink& out);
Status encodeGif(const EncoderSource& source, const EncoderParameters* params, ByteSink& out);
Status encodeTiff(const EncoderSource& source, const EncoderParameters* params, ByteSink& out);
Status encodePng(const EncoderSource& source, const EncoderParameters* params, ByteSink& out);

}  // namespace gdiplus::detail
