// The encoders, found by class identifier or listed with their MIME types (one file each:
// encode_bmp, encode_jpeg, encode_gif, encode_tiff, encode_png), and the saves to a file
// (written whole or not at all) or a stream.

#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "platform/gdiplus/encoders.h"
#include "platform/gdiplus/objects.h"
#include "platform/gdiplus/session.h"
#include "platform/sys/files.h"

namespace gdiplus {

using namespace detail;

namespace {

// ---- the list -----------------------------------------------------------------------------------

using Encoder = Status (*)(const EncoderSource&, const EncoderParameters*, ByteSink&);

struct EncoderEntry {
    CLSID clsid;
    GUID format;
    const char16_t* name;
    const char16_t* description;
    const char16_t* extensions;
    const char16_t* mime;
    Encoder encode;
};

// Class identifiers of our own; callers find them by MIME type.
constexpr GUID kQuillmereFormat = {0x7B3E6D20, 0x41C8, 0x4E5A, {0x9B, 0x07, 0x51, 0x55, 0x49, 0x4C, 0x4C, 0x00}};
constexpr GUID encoderId(uint8_t n) {
    return {0x7B3E6D21, 0x41C8, 0x4E5A, {0x9B, 0x07, 0x51, 0x55, 0x49, 0x4C, 0x4C, n}};
}

const EncoderEntry kEncoders[] = {
    {encoderId(1), kQuillmereFormat, u"Built-in BMP Codec", u"BMP", u"*.BMP;*.DIB;*.RLE", u"image/bmp", encodeBmp},
    {encoderId(2), kQuillmereFormat, u"Built-in JPEG Codec", u"JPEG", u"*.JPG;*.JPEG;*.JPE;*.JFIF", u"image/jpeg", encodeJpeg},
    {encoderId(3), kQuillmereFormat, u"Built-in GIF Codec", u"GIF", u"*.GIF", u"image/gif", encodeGif},
    {encoderId(4), kQuillmereFormat, u"Built-in TIFF Codec", u"TIFF", u"*.TIF;*.TIFF", u"image/tiff", encodeTiff},
    {encoderId(5), kQuillmereFormat, u"Built-in PNG Codec", u"PNG", u"*.PNG", u"image/png", encodePng},
};
constexpr UINT kEncoderCount = sizeof(kEncoders) / sizeof(kEncoders[0]);

size_t units(const char16_t* s) { return std::char_traits<char16_t>::length(s) + 1; }

UINT listBytes() {
    size_t bytes = sizeof(ImageCodecInfo) * kEncoderCount;
    for (const EncoderEntry& e : kEncoders)
        bytes += 2 * (units(e.name) + units(e.description) + units(e.extensions) + units(e.mime));
    return UINT(bytes);
}

const EncoderEntry* encoderOf(const CLSID& clsid) {
    for (const EncoderEntry& e : kEncoders)
        if (e.clsid == clsid) return &e;
    return nullptr;
}

// Encodes into the sink; what the sink's own writes raise goes on up.
Status encode(GpImage* image, const CLSID* clsid, const EncoderParameters* params, ByteSink& sink) {
    if (!isLiveImage(image) || !clsid) return InvalidParameter;
    const EncoderEntry* encoder = encoderOf(*clsid);
    if (!encoder) return FileNotFound;
    try {
        const EncoderSource source(*image);
        return encoder->encode(source, params, sink);
    } catch (const std::bad_alloc&) {
        return OutOfMemory;
    }
}

// A file's bytes go to it as they come. It is opened at the first write, so that a save the
// encoder refuses leaves everything as it was, and replaces the target only when committed;
// dropped uncommitted, it leaves no trace.
class FileSink final : public ByteSink {
public:
    explicit FileSink(std::string path) : path_(std::move(path)) {}

    void write(std::span<const uint8_t> bytes) override {
        if (pending_.size() + bytes.size() <= kGathered) {
            pending_.insert(pending_.end(), bytes.begin(), bytes.end());
            return;
        }
        flush();
        if (bytes.size() < kGathered) pending_.assign(bytes.begin(), bytes.end());
        else guarded([&] { file_->write(bytes); });
    }
    void commit() {
        flush();
        guarded([&] { file_->commit(); });
    }
    // The file could not be written (the folder, a read-only target, the disk).
    bool failed() const { return failed_; }

private:
    // Small pieces (giflib hands out 255 bytes at a time) are gathered into writes of up to
    // this many bytes.
    static constexpr size_t kGathered = size_t{1} << 20;

    void flush() {
        guarded([&] {
            if (!file_) file_.emplace(path_);
            file_->write(pending_);
        });
        pending_.clear();
    }

    template <class Step>
    void guarded(const Step& step) {
        try {
            step();
        } catch (...) {
            failed_ = true;
            throw;
        }
    }

    std::string path_;
    std::optional<sys::FileWriter> file_;
    std::vector<uint8_t> pending_;
    bool failed_ = false;
};

// A stream's bytes are gathered and handed over only when the encoder is done.
class GatheringSink final : public ByteSink {
public:
    void write(std::span<const uint8_t> bytes) override { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace

extern "C" Status GdipGetImageEncodersSize(UINT* numEncoders, UINT* size) {
    if (const Status s = requireSession(); s != Ok) return s;
    if (!numEncoders || !size) return InvalidParameter;
    *numEncoders = kEncoderCount;
    *size = listBytes();
    return Ok;
}

extern "C" Status GdipGetImageEncoders(UINT numEncoders, UINT size, ImageCodecInfo* encoders) {
    if (const Status s = requireSession(); s != Ok) return s;
    if (!encoders || numEncoders != kEncoderCount || size != listBytes()) return InvalidParameter;
    auto* text = reinterpret_cast<char16_t*>(encoders + kEncoderCount);
    auto place = [&text](const char16_t* s) {
        const size_t n = units(s);
        std::memcpy(text, s, n * 2);
        const char16_t* at = text;
        text += n;
        return at;
    };
    for (UINT i = 0; i < kEncoderCount; ++i) {
        const EncoderEntry& e = kEncoders[i];
        ImageCodecInfo& info = encoders[i];
        info = ImageCodecInfo{};
        info.Clsid = e.clsid;
        info.FormatID = e.format;
        info.CodecName = place(e.name);
        info.DllName = nullptr;
        info.FormatDescription = place(e.description);
        info.FilenameExtension = place(e.extensions);
        info.MimeType = place(e.mime);
        info.Flags = 0x00010007;  // encoder, supports bitmap, built in
        info.Version = 1;
    }
    return Ok;
}

namespace {
uint64_t g_saveImageCalls = 0;
}  // namespace

namespace testing {
uint64_t saveImageCalls() { return g_saveImageCalls; }
}  // namespace testing

extern "C" Status GdipSaveImageToFile(GpImage* image, const WCHAR* filename, const CLSID* clsidEncoder,
                                      const EncoderParameters* params) {
    ++g_saveImageCalls;
    if (const Status s = requireSession(); s != Ok) return s;
    if (!filename || !*filename) return InvalidParameter;
    FileSink file(narrowFileName(filename));
    try {
        const Status s = encode(image, clsidEncoder, params, file);
        if (s == Ok) file.commit();
        // An encoder that hands its bytes through a library learns only that they failed.
        return file.failed() ? Win32Error : s;
    } catch (const std::bad_alloc&) {
        return file.failed() ? Win32Error : OutOfMemory;
    } catch (const std::exception&) {
        return file.failed() ? Win32Error : GenericError;
    }
}

extern "C" Status GdipSaveImageToStream(GpImage* image, Stream* stream, const CLSID* clsidEncoder,
                                        const EncoderParameters* params) {
    ++g_saveImageCalls;
    if (const Status s = requireSession(); s != Ok) return s;
    if (!stream) return InvalidParameter;
    GatheringSink bytes;
    try {
        if (const Status s = encode(image, clsidEncoder, params, bytes); s != Ok) return s;
    } catch (const std::bad_alloc&) {
        return OutOfMemory;
    } catch (const std::exception&) {
        return GenericError;
    }
    stream->write(bytes.bytes());
    return Ok;
}

}  // namespace gdiplus
