// cPNGparser: the entry points, the GDI+-first rule, the chunk walk, the header, palette
// and transparency chunks, and the zlib calls.

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <optional>

#include "codecs/cPNGparser.h"
#include "image/cCdeclCall.h"
#include "image/cGDIPlus.h"
#include "image/cImage32.h"
#include "image/modParsers.h"
#include "platform/deflate/inflate.h"
#include "platform/runtime/error.h"
#include "platform/sys/memory.h"

namespace codecs {
namespace {

constexpr std::array<uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr int64_t kMaxLong = std::numeric_limits<int32_t>::max();
// A file at or below this size is offered to GDI+ without looking for the signature.
constexpr int64_t kUncheckedFileSize = 56;

uint32_t bigEndian32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return uint32_t(modParsers::SwapLongBytes(int32_t(v)));
}

bool isType(std::span<const uint8_t> chunk, const char (&type)[5]) { return std::memcmp(chunk.data(), type, 4) == 0; }

// The chunks of a file, read through a buffer of its own: a file of many small IDAT chunks
// would otherwise cost three reads from the system a chunk.
class BufferedFile {
public:
    explicit BufferedFile(modParsers::FileHandle& file) : file_(file) {}
    // As FileHandle::Read: the count read, fewer at the end of the file, -1 on failure.
    int64_t Read(std::span<uint8_t> out) {
        size_t done = 0;
        while (done < out.size()) {
            if (at_ == held_) {
                // What the buffer would only pass on goes straight to its place.
                if (out.size() - done >= kBlock) {
                    const int64_t n = file_.Read(out.subspan(done));
                    return n < 0 ? (done ? int64_t(done) : -1) : int64_t(done) + n;
                }
                buffer_.resize(kBlock);
                const int64_t n = file_.Read(buffer_);
                if (n <= 0) return done ? int64_t(done) : n;
                held_ = size_t(n);
                at_ = 0;
            }
            const size_t n = std::min(held_ - at_, out.size() - done);
            std::memcpy(out.data() + done, buffer_.data() + at_, n);
            at_ += n;
            done += n;
        }
        return int64_t(done);
    }

private:
    static constexpr size_t kBlock = 65536;
    modParsers::FileHandle& file_;
    std::vector<uint8_t> buffer_;
    size_t at_ = 0, held_ = 0;
};

// The joined IDAT data. It stands for a gathering buffer that starts at half the data's
// size plus one byte, grows to a quarter of the data's size beyond what must fit, and is
// zero behind the data; the decoder reads that zero tail as input too. The tail is
// neither cleared nor handed over, only its length.
class Gathering {
public:
    explicit Gathering(int64_t dataSize) : dataSize_(dataSize), bufferSize_(dataSize / 2 + 1) {}
    // Where the next `length` bytes go; they count once commit() is called.
    uint8_t* room(int64_t length) {
        // At least one zero byte stays behind the data.
        if (count_ + length > bufferSize_ - 1) bufferSize_ = count_ + length + dataSize_ / 4 + 1;
        if (count_ + length > capacity_) {
            // Only what is written is touched: the buffer is not cleared.
            std::unique_ptr<uint8_t[]> larger(new uint8_t[size_t(bufferSize_)]);
            if (count_ != 0) std::memcpy(larger.get(), bytes_.get(), size_t(count_));
            bytes_ = std::move(larger);
            capacity_ = bufferSize_;
        }
        return bytes_.get() + count_;
    }
    void commit(int64_t length) { count_ += length; }
    std::span<const uint8_t> data() const { return {bytes_.get(), size_t(count_)}; }
    uint64_t zeroTail() const { return uint64_t(bufferSize_ - count_); }

private:
    const int64_t dataSize_;
    int64_t bufferSize_, count_ = 0, capacity_ = 0;
    std::unique_ptr<uint8_t[]> bytes_;
};

// Clears the per-call references however the call ends.
struct CallScope {
    std::span<const uint8_t>& data;
    cImage32*& host;
    ~CallScope() {
        data = {};
        host = nullptr;
    }
};

}  // namespace

cPNGparser::cPNGparser() = default;
cPNGparser::~cPNGparser() = default;

bool cPNGparser::LoadStream(std::span<const uint8_t> Stream, cImage32& dibClass, int64_t streamOffset,
                            int64_t streamLength, int32_t GlobalToken) {
    // The view's element 0 is Stream[streamOffset], which must exist; the length is taken as
    // the caller gives it, but nothing past the array is ever read.
    const int64_t size = int64_t(Stream.size());
    if (streamOffset < 0 || streamOffset >= size || streamLength < 0 || streamLength > size - streamOffset)
        runtime::raise(runtime::kErrSubscriptOutOfRange);
    CallScope scope{data_, host_};
    data_ = Stream.subspan(size_t(streamOffset), size_t(streamLength));
    host_ = &dibClass;
    return ParsePNG(nullptr, "", streamLength, GlobalToken);
}

bool cPNGparser::LoadFile(modParsers::FileHandle& FileHandle, const std::string& FileName, cImage32& dibClass,
                          int32_t GlobalToken) {
    CallScope scope{data_, host_};
    host_ = &dibClass;
    const bool result = ParsePNG(&FileHandle, FileName, -1, GlobalToken);
    fileChunk_ = {};
    return result;
}

bool cPNGparser::IsPngSignature() const {
    return data_.size() >= kSignature.size() && std::equal(kSignature.begin(), kSignature.end(), data_.begin());
}

bool cPNGparser::ParsePNG(modParsers::FileHandle* file, const std::string& FileName, int64_t dataSize,
                          int32_t GlobalToken) {
    transparencyKey_ = -1;
    bool result = false;
    const auto decodedByGdiplus = [&](const std::string& name, std::span<const uint8_t> bytes) {
        try {
            cGDIPlus bridge;
            return bridge.LoadPictureWithGDIplus(name, bytes, *host_, GlobalToken);
        } catch (const std::exception&) {
            return false;
        }
    };

    if (!file) {
        if (dataSize < 8 || !IsPngSignature()) return false;
        result = true;
        if (decodedByGdiplus("", data_)) return true;
    } else {
        // Failures of these first file operations are not checked: a file that cannot be
        // read fails the signature test or the walk.
        file->Seek(0);
        dataSize = file->Size();
        if (dataSize > kUncheckedFileSize) {
            fileChunk_.assign(kSignature.size(), 0);
            const int64_t got = file->Read(fileChunk_);
            fileChunk_.resize(size_t(std::max<int64_t>(got, 0)));
            data_ = fileChunk_;
            const bool signature = IsPngSignature();
            data_ = {};
            if (!signature) return false;
            result = true;
        }
        if (decodedByGdiplus(FileName, fileChunk_)) return true;
        if (!file->Seek(8)) return result;
    }
    // Sizes are 32-bit values, as the chunk lengths are; the gathering buffer would start
    // at a gigabyte.
    if (dataSize > kMaxLong) return result;

    FindZlibUncompress();

    std::optional<BufferedFile> chunks;
    if (file) chunks.emplace(*file);
    Gathering gathered(dataSize);
    bool corrupt = false;
    try {
        std::array<uint8_t, 4> field{}, type{};
        for (int64_t p = 8;;) {
            if (p + 12 > dataSize) {
                corrupt = true;  // data ending before IEND
                break;
            }
            uint32_t length;
            if (!file) {
                length = bigEndian32(&data_[size_t(p)]);
            } else {
                if (chunks->Read(field) != 4) {
                    corrupt = true;
                    break;
                }
                length = bigEndian32(field.data());
            }
            if (length > kMaxLong || p + int64_t(length) + 12 > dataSize) {
                corrupt = true;
                break;
            }

            // The chunk's type and data, and the CRC over them as stored. A file's image
            // data is read straight into the gathering buffer, the chunk keeping its type.
            std::span<const uint8_t> chunk, idat;
            uint32_t crc;
            if (!file) {
                chunk = data_.subspan(size_t(p) + 4, size_t(length) + 4);
                idat = chunk.subspan(4);
                crc = bigEndian32(&data_[size_t(p) + 8 + length]);
            } else {
                if (chunks->Read(type) != 4) {
                    corrupt = true;
                    break;
                }
                std::span<uint8_t> body;
                if (length != 0 && isType(type, "IDAT")) {
                    body = {gathered.room(length), length};
                    chunk = type;
                    idat = body;
                } else {
                    fileChunk_.resize(size_t(length) + 4);
                    std::memcpy(fileChunk_.data(), type.data(), 4);
                    body = std::span<uint8_t>(fileChunk_).subspan(4);
                    chunk = fileChunk_;
                }
                if (chunks->Read(body) != int64_t(length) || chunks->Read(field) != 4) {
                    corrupt = true;
                    break;
                }
                crc = bigEndian32(field.data());
            }
            const uint32_t storedCRC = zlib_ ? crc : 0;

            if (length == 0) {
                if (isType(chunk, "IEND")) break;
            } else if (isType(chunk, "IHDR")) {
                corrupt = !PngReadIHDR(chunk, storedCRC);
            } else if (isType(chunk, "PLTE")) {
                corrupt = !PngReadPLTE(chunk, storedCRC);
            } else if (isType(chunk, "tRNS")) {
                PngReadTRNS(chunk, storedCRC);
            } else if (isType(chunk, "IDAT")) {
                if (storedCRC != 0 && !PngCheckCRC(chunk.first(4), idat, storedCRC)) {
                    corrupt = true;
                } else {
                    uint8_t* to = gathered.room(length);
                    if (to != idat.data()) std::memcpy(to, idat.data(), length);
                    gathered.commit(length);
                }
            } else if (isType(chunk, "IEND")) {
                break;
            }
            if (corrupt) break;
            p += int64_t(length) + 12;
        }
    } catch (const std::bad_alloc&) {
        corrupt = true;
    } catch (const runtime::Error&) {
        corrupt = true;
    }
    if (file) fileChunk_ = {};
    if (corrupt || gathered.data().empty()) return result;
    DecodePngData(gathered.data(), gathered.zeroTail(), expectedSize_);
    return result;
}

void cPNGparser::FindZlibUncompress() {
    zlib_.reset();
    zlibLibrary_.clear();
    for (const char* name : {"zlib1.dll", "zlib.dll"}) {
        if (modParsers::IsDllFunctionAvailable(name, "uncompress")) {
            zlibLibrary_ = name;
            zlib_ = std::make_unique<cCdeclCall>();
            return;
        }
    }
}

bool cPNGparser::PngCheckCRC(std::span<const uint8_t> type, std::span<const uint8_t> data, uint32_t storedCRC) {
    if (!zlib_) return false;
    int32_t crc = 0;
    try {
        // crc32 goes on from the value it is given: type and data need not lie together.
        for (const std::span<const uint8_t> part : {type, data})
            crc = cCdeclCall::LongOf(zlib_->CallFunc(zlibLibrary_, cCdeclCall::ReturnLong, "crc32",
                                                     {uint32_t(crc), part.data(), uint32_t(part.size())}));
    } catch (const runtime::Error&) {
        return false;
    }
    return crc != 0 && uint32_t(crc) == storedCRC;
}

bool cPNGparser::PngReadIHDR(std::span<const uint8_t> chunk, uint32_t storedCRC) {
    if (storedCRC != 0 && !PngCheckCRC(chunk.first(4), chunk.subspan(4), storedCRC)) return false;
    const std::span<const uint8_t> d = chunk.subspan(4);
    // Quirk: a header shorter than its 13 bytes is corrupt; a longer one is read as far as
    // its fields go.
    if (d.size() < 13) return false;
    const int32_t width = int32_t(bigEndian32(&d[0]));
    const int32_t height = int32_t(bigEndian32(&d[4]));
    if (width < 1 || height < 1) return false;
    if (d[10] != 0 || d[11] != 0) return false;  // compression method, filter method
    const uint8_t depth = d[8], colour = d[9], interlace = d[12];
    if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16) return false;
    if (colour != 0 && colour != 2 && colour != 3 && colour != 4 && colour != 6) return false;
    if (interlace > 1) return false;
    // PNG forbids these, and they could not be decoded: samples of RGB and alpha images
    // below 8 bits would advance 0 bytes per pixel, and palette indexes have at most 8 bits.
    if ((colour == 2 || colour == 4 || colour == 6) && depth < 8) return false;
    if (colour == 3 && depth == 16) return false;
    // The host's pixel memory counted in bits must stay a signed 32-bit value.
    if (int64_t(width) * 32 > kMaxLong || int64_t(width) * 32 * height > kMaxLong) return false;

    width_ = width;
    height_ = height;
    bitDepth_ = depth;
    colourType_ = colour;
    interlaceMethod_ = interlace;
    headerRead_ = true;
    expectedSize_ = CalcInflatedSize();
    return true;
}

bool cPNGparser::PngReadPLTE(std::span<const uint8_t> chunk, uint32_t storedCRC) {
    if (colourType_ == 0 || colourType_ == 4) return true;  // grey images have no palette
    if (storedCRC != 0 && !PngCheckCRC(chunk.first(4), chunk.subspan(4), storedCRC)) return false;
    const std::span<const uint8_t> d = chunk.subspan(4);
    if (d.size() % 3 != 0) return false;
    palette_.assign(d.begin(), d.end());
    paletteDimensioned_ = true;
    return true;
}

void cPNGparser::PngReadTRNS(std::span<const uint8_t> chunk, uint32_t storedCRC) {
    if (colourType_ == 4 || colourType_ == 6) return;  // they carry alpha of their own
    if (storedCRC != 0 && !PngCheckCRC(chunk.first(4), chunk.subspan(4), storedCRC)) return;
    const std::span<const uint8_t> d = chunk.subspan(4);
    transparency_.assign(d.begin(), d.end());
    transparencyKey_ = -1;
    if (!headerRead_) return;
    switch (colourType_) {
    case 0:
        if (d.size() < 2) return;
        transparencyKey_ = bitDepth_ == 16 ? d[1] : d[1] & (power_[bitDepth_] - 1);
        break;
    case 2:
        if (d.size() < 6) return;
        transparencyKey_ = int32_t(d[1]) << 16 | int32_t(d[3]) << 8 | d[5];
        break;
    case 3:
        if (transparency_.size() < 256) transparency_.resize(256, 255);
        transparencyKey_ = 0;
        break;
    default: break;
    }
}

bool cPNGparser::DecodePngData(std::span<const uint8_t> gathered, uint64_t zeroTail, int32_t expectedSize) {
    if (expectedSize <= 0) return false;  // no valid IHDR came
    // Our own decoder, not zlib's uncompress, which would want the whole inflated data in
    // memory beside the image; it takes every stream uncompress takes, and more. It runs
    // once, handing the rows to the image as they come. Data that fails must leave the
    // host as it was: a host without an image (the loader empties it first) is filled in
    // place and emptied again on failure, which is the same; one that holds an image keeps
    // it until a new image is complete beside it.
    cImage32& host = *host_;
    cImage32 fresh;
    cImage32& target = host.Handle() ? fresh : host;
    struct TargetScope {
        cImage32*& held;
        cImage32* const host;
        ~TargetScope() { held = host; }
    } scope{host_, &host};
    host_ = &target;
    // As when the data is inflated whole before the host is sized: a stream that does not
    // inflate leaves the host as it was, while an image that cannot be made or converted
    // leaves it without one.
    bool converted = false, hostLost = false;
    try {
        PngBuildPalette();
        if (!target.InitializeDIB(width_, height_)) {
            hostLost = true;
        } else {
            sys::faultInPages(target.BitsPointer(), size_t(width_) * size_t(height_) * 4);
            PngBeginRows();
            const bool inflated = flate::inflateZlibStream(
                                      gathered, uint64_t(expectedSize),
                                      [&](std::span<const uint8_t> piece) { PngTakeRows(piece); }, zeroTail)
                                      .ok();
            converted = inflated && PngEndRows();
            hostLost = inflated && !converted;
        }
    } catch (const std::exception&) {
        converted = false;
    }
    if (!converted) {
        target.DestroyDIB();
        if (hostLost) host.DestroyDIB();
        return false;
    }
    if (colourType_ == 4 || colourType_ == 6) target.Alpha(cImage32::AlphaPartial);
    else target.Alpha(transparencyKey_ != -1 ? cImage32::AlphaBinary : cImage32::AlphaOpaque);
    target.ImageType(cImage32::ImageTypePNG);
    if (&target != &host) host.SwapDIBs(&target);
    return true;
}

}  // namespace codecs
