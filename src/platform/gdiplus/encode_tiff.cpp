// TIFF: LZW-compressed RGB, or RGBA with associated alpha: the premultiplied pixels as they
// are.

#include "platform/gdiplus/encoders.h"
#include "platform/gdiplus/tiff_memory.h"

namespace gdiplus::detail {

// Builds the whole TIFF in `file` through libtiff and writes to the sink only once every scan line
// and the flush have succeeded, so a failure returns before the sink gets any bytes.
Status encodeTiff(const EncoderSource& source, const EncoderParameters*, ByteSink& out) {
    const int width = source.width(), height = source.height();
    // Room for the samples as they are, in whole huge pages: LZW rarely makes them larger.
    TiffBytes file;
    // The raw samples plus 1 MiB of headroom. For example, 1000 x 1000 without alpha asks for
    // 3,000,000 + 1,048,576 bytes, then rounded up by hugePageCapacity.
    const size_t raw = size_t(width) * size_t(height) * (source.alpha() ? 4 : 3) + (size_t{1} << 20);
    file.reserve(sys::hugePageCapacity(raw));
    TiffMemory memory{{}, &file};
    TiffPtr tif = openTiffForWriting(memory);
    if (!tif) return GenericError;
    const bool alpha = source.alpha();
    const uint16_t samples = alpha ? 4 : 3;
    TIFF* t = tif.get();
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    // With 0, libtiff picks the rows per strip from the row size.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
    if (alpha) {
        const uint16_t extra[1] = {EXTRASAMPLE_ASSOCALPHA};
        // Marks the fourth sample as associated alpha, which matches the Premultiplied samples
        // written below.
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    // `gathered` is the width x 4 buffer that row() needs; `row` holds 3 or 4 samples a pixel.
    std::vector<uint8_t> gathered(size_t(width) * 4), row(size_t(width) * samples);
    for (int y = 0; y < height; ++y) {
        writeSamples(source.row(y, gathered.data()), width, SampleOrder::Rgb,
                     alpha ? SampleAlpha::Premultiplied : SampleAlpha::None, row.data());
        // Rows go in increasing y, which libtiff requires when writing compressed scan lines.
        if (TIFFWriteScanline(t, row.data(), uint32_t(y), 0) < 0) return GenericError;
    }
    if (!TIFFFlush(t)) return GenericError;
    // The handle is released before `file` is handed on.
    tif.reset();
    out.write(file);
    return Ok;
}

}  // namespace gdiplus::detail
