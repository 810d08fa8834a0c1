/*
 * Encodes a cImage32 as a PNG stream, either to a file handle or to a byte array. SaveAsPNG looks
 * up zlib at run time and builds a Save that holds the state of one save. Save::WriteAll analyses
 * the pixels into a PngReduction, then writes the chunks in a fixed order and stops at the first
 * one that fails. Each chunk is built as its type plus its data in one buffer, so WriteChunk can
 * run the CRC over both and put the length in front. The zlib call bridge and the block deflater
 * exist on the writer only while one SaveAsPNG call runs.
 */
#include "codecs/cPNGwriter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <exception>
#include <span>

#include "platform/deflate/block_deflate.h"
#include "platform/deflate/large_buffer.h"
#include "codecs/PngColourReduction.h"
#include "platform/deflate/scanline_filters.h"
#include "image/cCdeclCall.h"
#include "image/cImage32.h"
#include "image/modParsers.h"

namespace codecs {

namespace {

constexpr uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
constexpr size_t kMaxPalette = 256;
constexpr size_t kMaxUncompressedText = 1024;  // longer custom texts go into zTXt
constexpr int kCompressionLevel = 9;
// libdeflate's first level that parses for the shortest output rather than greedily; below
// it noisy pictures come out larger than zlib's level 9 makes them (bench/png_write/NOTES.md).
constexpr int kLibdeflateLevel = 10;

// Appends the four bytes most significant first, as PNG stores lengths, CRCs and dimensions; for
// example 0x00000280 becomes 00 00 02 80.
void putBigEndian32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

// A chunk's type and data in one buffer, as the CRC covers them.
std::vector<uint8_t> chunkBuffer(const char* type, size_t dataSize = 0) {
    // The first four bytes are the type's letters; callers append the data after them, and
    // WriteChunk later subtracts these 4 to get the stored length.
    std::vector<uint8_t> buffer(type, type + 4);
    buffer.reserve(4 + dataSize);
    return buffer;
}

void append(std::vector<uint8_t>& out, const std::string& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

// Room for zlib's output: a hundredth over the input and a little, and never less than
// zlib's own bound for input that does not compress.
int64_t compressCapacity(int64_t n) {
    // For example, n = 100000 gives 100000 + 1000 + 12 = 101012, which is above the bound term
    // 100000 + 24 + 6 + 0 + 13 = 100043.
    const int64_t capacity = int64_t(std::nearbyint(double(n) + double(n) * 0.01 + 12));
    return std::max(capacity, n + (n >> 12) + (n >> 14) + (n >> 25) + 13);
}

}  // namespace

// One save: where the stream goes, what the analysis chose, the palette's background
// index. Chunks go to the file as they are made, or onto the end of `stream`.
struct cPNGwriter::Save {
    cPNGwriter& writer;
    const cImage32& host;
    modParsers::FileHandle* file;  // nullptr: array mode
    std::vector<uint8_t> stream;
    PngReduction reduction;
    int32_t backgroundIndex = 0;
    bool suppressBackground = false;

    // A start value of 0 makes zlib's crc32 begin a fresh CRC, so the result covers only the
    // chunk's type and data.
    uint32_t Crc32(std::span<const uint8_t> bytes) {
        const int32_t crc = cCdeclCall::LongOf(writer.zlib_->CallFunc(
            writer.zlibLibrary_, cCdeclCall::ReturnLong, "crc32", {0, bytes.data(), uint32_t(bytes.size())}));
        return uint32_t(crc);
    }

    // False when zlib refuses; destination length in, compressed length out.
    bool ZlibCompress(uint8_t* destination, int32_t& length, const uint8_t* source, size_t count) {
        // The cell passes the caller's capacity in, and zlib writes the compressed size back
        // through it.
        const cCdeclCall::LengthCell cell(length);
        const cCdeclCall::Result result =
            writer.compress2_
                ? writer.zlib_->CallFunc(writer.zlibLibrary_, cCdeclCall::ReturnLong, "compress2",
                                         {destination, cell, source, uint32_t(count), kCompressionLevel})
                : writer.zlib_->CallFunc(writer.zlibLibrary_, cCdeclCall::ReturnLong, "compress",
                                         {destination, cell, source, uint32_t(count)});
        return cCdeclCall::LongOf(result) == 0;  // Z_OK
    }

    // Length, type and data, CRC.
    bool WriteChunk(std::span<const uint8_t> typeAndData) {
        std::vector<uint8_t> length, crc;
        // The stored length counts the data only, not the 4 type bytes; an IEND buffer of just its
        // type gives 0.
        putBigEndian32(length, uint32_t(typeAndData.size() - 4));
        putBigEndian32(crc, Crc32(typeAndData));
        // In file mode each chunk goes out at once, and the && chain stops at the first write that
        // fails.
        if (file) return file->Write(length) && file->Write(typeAndData) && file->Write(crc);
        stream.insert(stream.end(), length.begin(), length.end());
        stream.insert(stream.end(), typeAndData.begin(), typeAndData.end());
        stream.insert(stream.end(), crc.begin(), crc.end());
        return true;
    }

    bool PngWriteIHDR() {
        std::vector<uint8_t> chunk = chunkBuffer("IHDR", 13);
        putBigEndian32(chunk, uint32_t(host.Width()));
        putBigEndian32(chunk, uint32_t(host.Height()));
        // The fields are bit depth 8, the reduction's colour type, then compression, filter and
        // interlace method 0, so the image is never interlaced.
        for (int field : {8, reduction.colourType, 0, 0, 0})  // depth, colour type, methods
            chunk.push_back(uint8_t(field));
        if (file) {
            if (!file->Write(kSignature)) return false;
        } else {
            // In array mode, assign rather than append resets the stream, so the signature always
            // opens it.
            stream.assign(std::begin(kSignature), std::end(kSignature));
        }
        return WriteChunk(chunk);
    }

    bool PngWriteTextChunks(bool firstPass) {
        // The true pass writes the first group of standard texts before PLTE; the false pass
        // writes the rest after tIME.
        for (const PngPropertyStore::Text& t : writer.properties_.StandardTexts(firstPass))
            if (!WriteText(t)) return false;
        return true;
    }

    bool WriteText(const PngPropertyStore::Text& t) {
        std::vector<uint8_t> chunk = chunkBuffer("tEXt", t.keyword.size() + 1 + t.text.size());
        append(chunk, t.keyword);
        chunk.push_back(0);
        append(chunk, t.text);
        return WriteChunk(chunk);
    }

    bool PngWritePLTE() {
        if (reduction.colourType != 3) return true;
        std::vector<uint8_t>& palette = reduction.palette;
        const PngPropertyStore& properties = writer.properties_;
        if (properties.IsSet(PngPropertyBackgroundColor)) {
            const int32_t colour = properties.BackgroundColor();
            // The colour holds red in the low byte, then green, then blue.
            const uint8_t rgb[3] = {uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16)};
            const size_t entries = palette.size() / 3;
            size_t found = 0;
            while (found < entries && !std::equal(rgb, rgb + 3, &palette[found * 3])) ++found;
            // Example: a 200-entry palette without the colour gains it as entry 200, and
            // backgroundIndex becomes 200.
            if (found == entries && entries < kMaxPalette) palette.insert(palette.end(), rgb, rgb + 3);
            // A full 256-entry palette has no room, so found stays 256 and bKGD is skipped;
            // backgroundIndex is then never written.
            if (found == entries && entries == kMaxPalette) suppressBackground = true;
            backgroundIndex = int32_t(found);
        }
        std::vector<uint8_t> chunk = chunkBuffer("PLTE", palette.size());
        chunk.insert(chunk.end(), palette.begin(), palette.end());
        // Frees the palette's memory once it has been copied into the chunk.
        palette = {};
        return WriteChunk(chunk);
    }

    bool PngWriteBKGD() {
        const PngPropertyStore& properties = writer.properties_;
        if (!properties.IsSet(PngPropertyBackgroundColor)) return true;
        const int32_t colour = properties.BackgroundColor();
        const uint8_t red = uint8_t(colour), green = uint8_t(colour >> 8), blue = uint8_t(colour >> 16);
        std::vector<uint8_t> chunk = chunkBuffer("bKGD", 6);
        switch (reduction.colourType) {
            // Greyscale takes one 16-bit sample, and the colour's red byte serves as the grey
            // level.
            case 0: chunk.insert(chunk.end(), {0, red}); break;
            case 3: chunk.push_back(uint8_t(backgroundIndex)); break;
            // Truecolour types take three 16-bit samples, each with a zero high byte.
            default: chunk.insert(chunk.end(), {0, red, 0, green, 0, blue}); break;
        }
        return WriteChunk(chunk);
    }

    bool PngWriteTRNS() {
        const int32_t key = reduction.transparentKey;
        std::vector<uint8_t> chunk = chunkBuffer("tRNS", 6);
        switch (reduction.colourType) {
            case 0:
                // A key of -1 means the reduction found no single transparent colour, so no tRNS
                // is written.
                if (key == -1) return true;
                chunk.insert(chunk.end(), {0, uint8_t(key)});
                break;
            case 2:
                if (key == -1) return true;
                // Like the background colour, the key packs red, green and blue from the low byte
                // upward.
                chunk.insert(chunk.end(), {0, uint8_t(key), 0, uint8_t(key >> 8), 0, uint8_t(key >> 16)});
                break;
            case 3:
                if (reduction.alphaTable.empty()) return true;
                chunk.insert(chunk.end(), reduction.alphaTable.begin(), reduction.alphaTable.end());
                reduction.alphaTable = {};
                break;
            // Colour types that carry their own alpha channel write no tRNS.
            default:
                return true;
        }
        return WriteChunk(chunk);
    }

    bool PngBuildIDAT() {
        const size_t rowBytes = reduction.rowBytes, height = size_t(host.Height());
        // zlib's lengths are 32 bits wide here.
        if (height * (rowBytes + 1) > size_t(INT32_MAX)) return false;
        const int32_t choice =
            flate::PngEffectiveFilterChoice(writer.properties_.FilterChoice(), reduction.colourType);
        const flate::LargeBuffer filtered = flate::PngFilterScanlines(reduction.samples.data(), rowBytes, height,
                                                        reduction.bytesPerPixel, choice);
        reduction.samples = {};  // at most two copies of the image at a time

        // Blocks side by side where the library has deflate's own functions; otherwise, or
        // for data too near the 2 GB limit, one call.
        const size_t rowsPerBlock = std::max<size_t>(1, kPngDeflateBlockBytes / (rowBytes + 1));
        const size_t blockBytes = rowsPerBlock * (rowBytes + 1);
        // Blocks are used only when a library was bound; otherwise a single zlib call compresses
        // everything.
        const flate::BlockDeflate* blocks = writer.blocks_ && writer.blocks_->Bound() ? writer.blocks_.get() : nullptr;
        const flate::BlockDeflate::Engine engine = blocks ? blocks->Fastest() : flate::BlockDeflate::Engine::Zlib;
        const int level = engine == flate::BlockDeflate::Engine::Libdeflate ? kLibdeflateLevel : kCompressionLevel;
        int64_t capacity = blocks ? blocks->Capacity(filtered.size(), blockBytes, engine, level) : -1;
        // If there is no block capacity, or it does not fit zlib's 32-bit length together with the
        // IDAT type, the code falls back to one zlib call sized by compressCapacity.
        if (capacity <= 0 || capacity > INT32_MAX - 4) {
            blocks = nullptr;
            capacity = std::min<int64_t>(compressCapacity(int64_t(filtered.size())), INT32_MAX - 4);
        }
        // The buffer starts with the type, so the compressed data lands right after it and
        // WriteChunk can run the CRC over both without copying.
        flate::LargeBuffer chunk(size_t(4 + capacity));
        std::memcpy(chunk.data(), "IDAT", 4);
        int64_t length = -1;
        if (blocks)
            length = blocks->Compress(filtered.data(), filtered.size(), blockBytes, engine, level, chunk.data() + 4,
                                      size_t(capacity));
        if (length < 0) {
            // No blocks, or a block that failed (memory in a worker, a stream that would not
            // join): the scan lines in one call, which needs no more than zlib's own room.
            const int64_t room = std::min<int64_t>(compressCapacity(int64_t(filtered.size())), INT32_MAX - 4);
            // The buffer is rebuilt only when the block path reserved less room than zlib needs,
            // and the type is written again into the new buffer.
            if (chunk.size() < size_t(4 + room)) {
                chunk = flate::LargeBuffer(size_t(4 + room));
                std::memcpy(chunk.data(), "IDAT", 4);
            }
            int32_t compressed = int32_t(room);
            if (ZlibCompress(chunk.data() + 4, compressed, filtered.data(), filtered.size())) length = compressed;
        }
        // A length still at -1 means both paths failed, and no IDAT is written.
        return length >= 0 && WriteChunk({chunk.data(), size_t(4 + length)});
    }

    bool PngWriteTIME() {
        const PngPropertyStore& properties = writer.properties_;
        if (!properties.IsSet(PngPropertyTimeStamp)) return true;
        const runtime::DateTime& t = properties.TimeStamp();
        std::vector<uint8_t> chunk = chunkBuffer("tIME", 7);
        // The year takes two bytes, high byte first; month, day, hour, minute and second take one
        // byte each.
        for (int field : {t.year() >> 8, t.year(), t.month(), t.day(), t.hour(), t.minute(), t.second()})
            chunk.push_back(uint8_t(field));
        return WriteChunk(chunk);
    }

    bool PngWriteCustomText() {
        const PngPropertyStore& properties = writer.properties_;
        if (!properties.IsSet(PngPropertyCustomText)) return true;
        for (const PngPropertyStore::Text& t : properties.CustomTexts()) {
            // Texts over 1024 characters are tried as zTXt; if zlib refuses, control falls through
            // to a plain tEXt below.
            if (t.text.size() > kMaxUncompressedText) {
                const int64_t capacity = compressCapacity(int64_t(t.text.size()));
                std::vector<uint8_t> chunk = chunkBuffer("zTXt", t.keyword.size() + 2 + size_t(capacity));
                append(chunk, t.keyword);
                chunk.insert(chunk.end(), {0, 0});  // separator, compression method 0
                // header is the keyword plus its two zero bytes, which is where the compressed
                // text begins.
                const size_t header = chunk.size();
                chunk.resize(header + size_t(capacity));
                int32_t length = int32_t(capacity);
                if (ZlibCompress(chunk.data() + header, length, reinterpret_cast<const uint8_t*>(t.text.data()),
                                 t.text.size())) {
                    // Shrinks the buffer to the size zlib actually produced, so the chunk's stored
                    // length is right.
                    chunk.resize(header + size_t(length));
                    if (!WriteChunk(chunk)) return false;
                    continue;
                }
            }
            if (!WriteText(t)) return false;
        }
        return true;
    }

    bool PngWriteIEND() { return WriteChunk(chunkBuffer("IEND")); }

    bool WriteAll() {
        const ByteView2D pixels = modParsers::OverlayDIBBits(host);
        // A palette reduction is tried first; when the pixels do not fit one, a truecolour type is
        // chosen.
        if (!PngReducePalette(pixels, host.Alpha(), reduction)) PngChooseTrueColor(pixels, host.Alpha(), reduction);
        // The && chain keeps the PNG chunk order and stops at the first failure;
        // suppressBackground skips bKGD without failing the save.
        return PngWriteIHDR() && PngWriteTextChunks(true) && PngWritePLTE() &&
               (suppressBackground || PngWriteBKGD()) && PngWriteTRNS() && PngBuildIDAT() && PngWriteTIME() &&
               PngWriteTextChunks(false) && PngWriteCustomText() && PngWriteIEND();
    }
};

cPNGwriter::cPNGwriter() = default;
cPNGwriter::~cPNGwriter() = default;

bool cPNGwriter::FindZlibCompress() {
    // The outer loop runs over the functions, so compress2 in either library wins over compress in
    // any library.
    for (const char* function : {"compress2", "compress"})
        for (const char* library : {"zlib1.dll", "zlib.dll"})
            if (modParsers::IsDllFunctionAvailable(library, function)) {
                zlibLibrary_ = library;
                compress2_ = std::strcmp(function, "compress2") == 0;
                zlib_ = std::make_unique<cCdeclCall>();
                // Level 9 in blocks side by side, where the library has deflate itself;
                // libdeflate's where it is installed.
                blocks_ = std::make_unique<flate::BlockDeflate>();
                // Block deflate is bound only to a library that has compress2; with plain
                // compress, blocks_ stays unbound and Bound() rules it out.
                if (compress2_) blocks_->Bind(library);
                return true;
            }
    return false;
}

bool cPNGwriter::SaveAsPNG(const cImage32* cHost, const std::string& FileName, std::vector<uint8_t>& outStream) {
    // These early returns leave outStream as it was.
    if (!cHost || !cHost->Handle()) return false;
    if (!FindZlibCompress()) return false;
    modParsers::FileHandle file;
    if (!FileName.empty()) {
        file = modParsers::OpenImageFileHandle(FileName, false);
        if (!file) {
            // The zlib bridge created by FindZlibCompress is released here, because no save will
            // follow.
            zlib_.reset();
            blocks_.reset();
            return false;
        }
    }
    bool saved = false;
    try {
        // The file pointer is passed only when a name was given; otherwise Save builds the stream
        // in memory.
        Save save{*this, *cHost, FileName.empty() ? nullptr : &file, {}, {}};
        saved = save.WriteAll();
        if (saved && FileName.empty()) outStream = std::move(save.stream);
    } catch (const std::exception&) {
        // Any std::exception thrown during the save ends in a plain false, not a raised error.
        saved = false;  // memory, an overflow, a zlib function missing
    }
    // The bridge and the deflater are released before the file is closed or abandoned.
    zlib_.reset();
    blocks_.reset();
    if (!FileName.empty()) {
        // Close can still fail after the chunks are written, and that failure becomes the result.
        if (saved) saved = file.Close();
        else file.Abandon();
    } else if (!saved) {
        // A failed save to the array leaves it empty and never holds a partial stream.
        outStream = {};
    }
    return saved;
}

}  // namespace codecs
