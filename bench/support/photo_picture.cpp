/*
 * Builds the benchmark pictures in cImage32's bottom-up rows. makePhotoPicture reads four corpus
 * photos and scales each bilinearly into one quarter of the target. Each getter keeps its picture
 * in a function-local static and makes it on the first call, which it detects by a missing Handle.
 * noisyPhotoPicture starts from photoPicture's picture; noisyFieldPicture is a gradient. Both use
 * fixed seeds, so every run gets the same samples. A photo that cannot be read ends the program.
 */
#include "photo_picture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "image/cImage32.h"

namespace benchsupport {

namespace {

// One photo scaled bilinearly into the quarter of the picture at (left, top) of its
// bottom-up rows.
void scaleInto(const cImage32& photo, cImage32& picture, int left, int top) {
    const int width = picture.Width(), height = picture.Height();
    const int tileWidth = width / 2, tileHeight = height / 2;
    const int sw = photo.Width(), sh = photo.Height();
    // The photo's rows are stored bottom-up at 4 bytes a pixel, so row y counted from the top sits
    // at index sh - 1 - y.
    const auto source = [&](int x, int y) {
        return photo.BitsPointer() + size_t(sh - 1 - y) * size_t(sw) * 4 + size_t(x) * 4;
    };
    for (int y = 0; y < tileHeight; ++y) {
        // Maps the centre of each target pixel to source coordinates. With sh = 1000 and
        // tileHeight = 1500, y = 0 gives fy = -0.167; int() truncates it to 0 and wy clamps to 0,
        // so the top edge repeats the first row.
        const double fy = (y + 0.5) * sh / tileHeight - 0.5;
        // y1 is clamped so the last source row pairs with itself instead of reading past the
        // photo.
        const int y0 = std::clamp(int(fy), 0, sh - 1), y1 = std::min(y0 + 1, sh - 1);
        const double wy = std::clamp(fy - y0, 0.0, 1.0);
        // top + y counts from the picture's top, turned into its bottom-up row; left is a pixel
        // offset within that row.
        uint8_t* out = picture.BitsPointer() + size_t(height - 1 - (top + y)) * width * 4 + size_t(left) * 4;
        for (int x = 0; x < tileWidth; ++x, out += 4) {
            const double fx = (x + 0.5) * sw / tileWidth - 0.5;
            const int x0 = std::clamp(int(fx), 0, sw - 1), x1 = std::min(x0 + 1, sw - 1);
            const double wx = std::clamp(fx - x0, 0.0, 1.0);
            for (int c = 0; c < 3; ++c) {
                const double top0 = source(x0, y0)[c] * (1 - wx) + source(x1, y0)[c] * wx;
                const double bottom = source(x0, y1)[c] * (1 - wx) + source(x1, y1)[c] * wx;
                // A weighted mean of byte values stays within 0..255, and +0.5 rounds it to the
                // nearest value.
                out[c] = uint8_t(top0 * (1 - wy) + bottom * wy + 0.5);
            }
            out[3] = 255;
        }
    }
}

}  // namespace

void makePhotoPicture(cImage32& image, int width, int height) {
    image.InitializeDIB(width, height);
    const std::string folder = std::string(QM_CORPORA_DIR) + "/photos/";
    // Quarter i goes to column i % 2 and row i / 2: 0 top-left, 1 top-right, 2 bottom-left, 3
    // bottom-right. Each tile is width / 2 wide, so an odd size leaves the last column or row
    // unwritten.
    const char* names[] = {"IMG0003.png", "IMG0015.png", "IMG0022.png", "IMG0023.png"};
    for (int i = 0; i < 4; ++i) {
        cImage32 photo;
        if (!photo.LoadPicture_File(folder + names[i]) || !photo.Handle()) {
            std::fprintf(stderr, "photoPicture: cannot read %s%s\n", folder.c_str(), names[i]);
            std::exit(1);
        }
        scaleInto(photo, image, (i % 2) * (width / 2), (i / 2) * (height / 2));
    }
    image.Alpha(cImage32::AlphaOpaque);
}

const cImage32& photoPicture() {
    static cImage32 image;
    if (!image.Handle()) makePhotoPicture(image, kPhotoWidth, kPhotoHeight);
    return image;
}

const cImage32& noisyPhotoPicture() {
    static cImage32 image;
    if (!image.Handle()) {
        const cImage32& photo = photoPicture();
        image.InitializeDIB(kPhotoWidth, kPhotoHeight);
        std::mt19937 random(5);
        for (int y = 0; y < kPhotoHeight; ++y) {
            // Both pictures have the same size, so one offset serves the source row and the target
            // row.
            const size_t row = size_t(kPhotoHeight - 1 - y) * kPhotoWidth * 4;
            const uint8_t* in = photo.BitsPointer() + row;
            uint8_t* out = image.BitsPointer() + row;
            for (int x = 0; x < kPhotoWidth; ++x, in += 4, out += 4) {
                // Each sample takes its own draw, bytes 2, 1, 0 in turn, so the order fixes which
                // noise each sample gets. random() % 17 - 8 spans -8..8; a draw leaving 3 gives
                // -5, and 250 + 8 clamps to 255.
                for (int c = 2; c >= 0; --c) out[c] = uint8_t(std::clamp(int(in[c]) + int(random() % 17) - 8, 0, 255));
                out[3] = 255;
            }
        }
        image.Alpha(cImage32::AlphaOpaque);
    }
    return image;
}

const cImage32& noisyFieldPicture() {
    static cImage32 image;
    if (!image.Handle()) {
        image.InitializeDIB(kPhotoWidth, kPhotoHeight);
        std::mt19937 random(7);
        for (int y = 0; y < kPhotoHeight; ++y) {
            uint8_t* out = image.BitsPointer() + size_t(kPhotoHeight - 1 - y) * kPhotoWidth * 4;
            for (int x = 0; x < kPhotoWidth; ++x, out += 4) {
                const int n = int(random() % 16);
                // At x = 2000, this is 2000 * 255 / 4000 = 127, plus the pixel's draw n.
                out[2] = uint8_t(x * 255 / kPhotoWidth + n);
                out[1] = uint8_t(y * 255 / kPhotoHeight + n);
                // The diagonal term reaches at most (3999 + 2999) / 28 = 249 before n is added.
                out[0] = uint8_t((x + y) / 28 + n);
                out[3] = 255;
            }
        }
        image.Alpha(cImage32::AlphaOpaque);
    }
    return image;
}

}  // namespace benchsupport
