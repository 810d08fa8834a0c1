/*
 * Builds the camera-like test photos: the six corpus PNGs are decoded once and kept, then each
 * record's 4000 x 3000 picture is filled from 16 crops of them with per-pixel grain and encoded
 * with libjpeg at quality 90. The finished JPEGs are cached on disk and are not made again while
 * the file exists. Files are written under a ".part" name and then renamed, so an interrupted
 * write never leaves a file the exists check would accept. photo12mp also keeps each file's bytes
 * in memory.
 */
#include "photo_mosaic.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <numbers>
#include <utility>

#include "codecs/libpng_memory_io.h"

// Last: jpeglib.h defines TRUE and FALSE as macros.
#include <jpeglib.h>

namespace showbench {

namespace {

// Exactly four tiles across and four down, so the 16 tiles cover the picture with no remainder.
constexpr int kWidth = 4000, kHeight = 3000;
// A 4 x 4 grid of tiles; every corpus photo holds a whole tile at its own resolution.
constexpr int kTileWidth = 1000, kTileHeight = 750;
// The grain's standard deviation in levels: with it the photos come to 3-5 MB at quality
// 90, 4:2:0, as a camera's do; without it the corpus photos (scanned film, softened by the
// scan) compress to half that.
constexpr double kGrainSigma = 5.0;

// Four bytes a pixel in B, G, R, A order, rows of width * 4 bytes; the mosaic reads only the first
// three.
struct Bgra {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

// Decoded on the first call only; any photo that cannot be read, or is smaller than a tile,
// aborts, because the crop range width - kTileWidth + 1 would then be zero or negative.
const std::vector<Bgra>& corpusPhotos() {
    static const std::vector<Bgra> photos = [] {
        std::vector<Bgra> all;
        for (const char* name : {"IMG0003", "IMG0004", "IMG0015", "IMG0022", "IMG0023", "harvesters"}) {
            const std::string path = std::string(QM_CORPORA_DIR) + "/photos/" + name + ".png";
            FILE* file = std::fopen(path.c_str(), "rb");
            Bgra photo;
            if (!file || !libpngmemory::decodeToBgra(file, photo.pixels)) {
                std::fprintf(stderr, "cannot read %s\n", path.c_str());
                std::abort();
            }
            std::fclose(file);
            // decodeToBgra gives no size; the PNG's header does.
            std::ifstream in(path, std::ios::binary);
            // A PNG begins with an 8-byte signature and the IHDR chunk's length and type, so
            // IHDR's big-endian width sits at byte 16 and its height at byte 20.
            std::array<uint8_t, 24> head{};
            in.read(reinterpret_cast<char*>(head.data()), head.size());
            const auto be32 = [&](int at) { return head[at] << 24 | head[at + 1] << 16 | head[at + 2] << 8 | head[at + 3]; };
            photo.width = be32(16), photo.height = be32(20);
            if (photo.width < kTileWidth || photo.height < kTileHeight) std::abort();
            all.push_back(std::move(photo));
        }
        return all;
    }();
    return photos;
}

// A 32-bit integer hash: neighbouring inputs give unrelated outputs, and a given input gives the
// same output on every run.
uint32_t mix(uint32_t x) {
    x ^= x >> 16, x *= 0x7feb352du, x ^= x >> 15, x *= 0x846ca68bu, x ^= x >> 16;
    return x;
}

// Normal samples of kGrainSigma, rounded, looked up by 16 random bits: a table keeps
// 36 million draws a photo cheap, and the same from run to run.
const std::array<int8_t, 65536>& grainTable() {
    static const std::array<int8_t, 65536> table = [] {
        std::array<int8_t, 65536> t{};
        for (size_t i = 0; i < t.size(); ++i) {
            // The + 1 keeps u1 in (0, 1], so the log stays finite; u2 lies in [0, 1). Box-Muller
            // turns the pair into one standard normal sample.
            const double u1 = (double(mix(uint32_t(2 * i + 1))) + 1.0) / 4294967296.0;
            const double u2 = double(mix(uint32_t(2 * i + 2))) / 4294967296.0;
            const double normal = std::sqrt(-2 * std::log(u1)) * std::cos(2 * std::numbers::pi * u2);
            // At a sigma of 5, plus or minus 127 is about 25 sigma, so the clamp only keeps the
            // cast to int8 in range.
            t[i] = int8_t(std::clamp(std::lround(normal * kGrainSigma), -127L, 127L));
        }
        return t;
    }();
    return table;
}

// The record's mosaic with its grain, as BGR rows.
std::vector<uint8_t> mosaic(int record) {
    const std::vector<Bgra>& photos = corpusPhotos();
    // A cyclic shift that moves the tile seams from record to record; for record 3, shiftX = 1167
    // % 1000 = 167 and shiftY = 849 % 750 = 99.
    const int shiftX = record * 389 % kTileWidth, shiftY = record * 283 % kTileHeight;
    struct Tile {
        const Bgra* photo;
        int left, top;
        bool mirrored;
    };
    std::array<Tile, 16> tiles{};
    for (int t = 0; t < 16; ++t) {
        const uint32_t h = mix(uint32_t(record * 16 + t + 1));
        // With six photos, record 0 takes photo 0 for tile 0 and photo 5 for tile 1.
        const Bgra& p = photos[size_t(t * 5 + record) % photos.size()];
        // The low bits give the crop's left edge within [0, width - kTileWidth], bits from 12 up
        // give its top, and the top bit chooses mirroring.
        tiles[size_t(t)] = {&p, int(h % uint32_t(p.width - kTileWidth + 1)),
                            int((h >> 12) % uint32_t(p.height - kTileHeight + 1)), (h >> 31) != 0};
    }
    const std::array<int8_t, 65536>& grain = grainTable();
    // xorshift state must not be zero, and the | 1 ensures that.
    uint32_t state = mix(uint32_t(record) + 0x9e3779b9u) | 1;
    std::vector<uint8_t> bgr(size_t(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y) {
        // The shift wraps around, so the picture is still covered exactly once.
        const int v = (y + shiftY) % kHeight;
        for (int x = 0; x < kWidth; ++x) {
            const int u = (x + shiftX) % kWidth;
            const Tile& tile = tiles[size_t(v / kTileHeight * 4 + u / kTileWidth)];
            const int across = u % kTileWidth;
            const int sx = tile.left + (tile.mirrored ? kTileWidth - 1 - across : across);
            const int sy = tile.top + v % kTileHeight;
            // Each pixel is 4 bytes and each row is width * 4 bytes in the BGRA source.
            const uint8_t* from = &tile.photo->pixels[(size_t(sy) * size_t(tile.photo->width) + size_t(sx)) * 4];
            uint8_t* to = &bgr[(size_t(y) * kWidth + size_t(x)) * 3];
            for (int c = 0; c < 3; ++c) {
                // One xorshift32 step for each channel; its top 16 bits index the grain table.
                state ^= state << 13, state ^= state >> 17, state ^= state << 5;
                to[c] = uint8_t(std::clamp(int(from[c]) + grain[state >> 16], 0, 255));
            }
        }
    }
    return bgr;
}

std::vector<uint8_t> zonePlatePixels() {
    std::vector<uint8_t> bgr(size_t(kWidth) * kHeight * 3);
    // The frequency k r / pi cycles a pixel reaches one half at the corners, r = 2500.
    const double k = std::numbers::pi / 5000;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // The + 0.5 puts the centre between the two middle pixels, so the plate is symmetric.
            const double dx = x - kWidth / 2 + 0.5, dy = y - kHeight / 2 + 0.5;
            // The levels run from 28 to 228 and never clip.
            const auto level = uint8_t(std::lround(128 + 100 * std::cos(k * (dx * dx + dy * dy))));
            std::fill_n(&bgr[(size_t(y) * kWidth + size_t(x)) * 3], 3, level);
        }
    return bgr;
}

void writeJpeg(const std::vector<uint8_t>& bgr, Chroma chroma, const std::string& path) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr error{};
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = kWidth;
    cinfo.image_height = kHeight;
    cinfo.input_components = 3;
    // Set before jpeg_set_defaults, which reads the input colour space to choose its defaults.
    cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    const int factor = chroma == Chroma::k420 ? 2 : 1;
    // Only luma's factors are set and chroma stays at 1 x 1, so a factor of 2 gives 4:2:0 and a
    // factor of 1 gives 4:4:4.
    cinfo.comp_info[0].h_samp_factor = cinfo.comp_info[0].v_samp_factor = factor;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // JSAMPROW is non-const, but compression only reads the row.
        JSAMPROW row = const_cast<uint8_t*>(&bgr[size_t(cinfo.next_scanline) * kWidth * 3]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    const std::string partial = path + ".part";
    std::ofstream(partial, std::ios::binary).write(reinterpret_cast<const char*>(out), std::streamsize(size));
    std::free(out);
    std::filesystem::rename(partial, path);
}

// Returns an empty vector when the file cannot be opened.
std::vector<uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string cachePath(const std::string& name) {
    std::filesystem::create_directories(QM_BENCH_CACHE_DIR);
    return std::string(QM_BENCH_CACHE_DIR) + "/" + name;
}

}  // namespace

const char* chromaName(Chroma chroma) { return chroma == Chroma::k420 ? "420" : "444"; }

std::string withChroma(const std::string& road, Chroma chroma) { return road + "_" + chromaName(chroma); }

// For example, record 7 at 4:2:0 is named "show-photo-4000x3000-420-07.jpg".
std::string photo12mpPath(int record, Chroma chroma) {
    char name[64];
    std::snprintf(name, sizeof name, "show-photo-4000x3000-%s-%02d.jpg", chromaName(chroma), record);
    const std::string path = cachePath(name);
    if (std::filesystem::exists(path)) return path;
    const std::vector<uint8_t> pixels = mosaic(record);
    writeJpeg(pixels, chroma, path);
    return path;
}

// An empty entry counts as not yet read. Map nodes do not move, so returned references stay valid
// as more entries are added.
const std::vector<uint8_t>& photo12mp(int record, Chroma chroma) {
    static std::map<std::pair<int, Chroma>, std::vector<uint8_t>> bytes;
    std::vector<uint8_t>& kept = bytes[{record, chroma}];
    if (kept.empty()) kept = readAll(photo12mpPath(record, chroma));
    return kept;
}

const std::vector<uint8_t>& zonePlate12mp() {
    static const std::vector<uint8_t> bytes = [] {
        const std::string path = cachePath("show-zoneplate-4000x3000-420.jpg");
        if (!std::filesystem::exists(path)) writeJpeg(zonePlatePixels(), Chroma::k420, path);
        return readAll(path);
    }();
    return bytes;
}

}  // namespace showbench
