// cImage32: Render with its choice of painter (AlphaBlend, the GDI+ bridge or its own
// pipeline), the turned drawing, and ScaleImage.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

#include "image/cGDIPlus.h"
#include "image/cImage32.h"
#include "image/compositing.h"
#include "image/modParsers.h"
#include "image/ScopedImageDC.h"
#include "platform/sys/row_bands.h"

namespace {

// Widens to 64 bits first, so that INT_MIN gets its magnitude 2147483648 instead of overflowing.
int64_t magnitude(int32_t v) { return v < 0 ? -int64_t{v} : int64_t{v}; }

// Whether a 64-bit result can go back into an int32_t field; the callers turn an out-of-range
// result into failure or saturation instead.
bool fitsLong(int64_t v) { return v >= INT_MIN && v <= INT_MAX; }

// Whether Render turns the picture: by anything but whole full turns.
bool turnsBy(float Angle) { return !(std::trunc(Angle) == Angle && std::fmod(Angle, 360.0f) == 0); }

// The corner that centres a drawing of that size on (DestX, DestY); false beyond 32 bits.
bool centreOn(int32_t& DestX, int32_t& DestY, int32_t DestWidth, int32_t DestHeight) {
    // Magnitudes, so a negative, mirrored size centres the same way; halves truncate. For example,
    // DestX 100 and DestWidth -51 give 100 - 25 = 75.
    const int64_t x = DestX - magnitude(DestWidth) / 2, y = DestY - magnitude(DestHeight) / 2;
    if (!fitsLong(x) || !fitsLong(y)) return false;
    DestX = int32_t(x), DestY = int32_t(y);
    return true;
}

// Cosine and sine of a turn by whole degrees; quarter turns exact, so that they keep
// every pixel on the grid.
void turn(double degrees, double& c, double& s) {
    // The cosine and sine are those of -degrees. For example, 90 gives c = 0 and s = -1, and so
    // does the general formula below, which negates theta in the same way.
    if (degrees == 0) c = 1, s = 0;
    else if (degrees == 90 || degrees == -270) c = 0, s = -1;
    else if (degrees == 180 || degrees == -180) c = -1, s = 0;
    else if (degrees == 270 || degrees == -90) c = 0, s = 1;
    else {
        // Pi as 4 * atan(1).
        const double pi = 4 * std::atan(1.0);
        const double theta = -(pi * degrees) / 180;
        c = std::cos(theta), s = std::sin(theta);
    }
}

}  // namespace

// Mode 2 stretches to the destination size. Mode 0 fits inside it at the image's aspect ratio and
// may enlarge. Mode 1 does the same but never enlarges. Any other mode keeps the image's size. For
// a 200x100 image and a 300x300 destination, mode 0 takes the smaller ratio 1.5 and gives 300x150;
// mode 1 sees both ratios above 1 and gives 200x100.
void cImage32::ScaleImage(int32_t DestWidth, int32_t DestHeight, int32_t& newWidth, int32_t& newHeight,
                          int32_t ScaleMode) const {
    // Without pixels, newWidth and newHeight are left untouched.
    if (!dib_) return;
    if (ScaleMode == 2) {
        newWidth = DestWidth, newHeight = DestHeight;
        return;
    }
    if (ScaleMode != 0 && ScaleMode != 1) {
        newWidth = width_, newHeight = height_;
        return;
    }
    float xr = float(double(DestWidth) / width_), yr = float(double(DestHeight) / height_);
    if (ScaleMode == 1 && xr > 1 && yr > 1) xr = yr = 1;
    const float s = yr < xr ? yr : xr;
    const double w = std::floor(double(s) * width_), h = std::floor(double(s) * height_);
    // Sizes beyond 32 bits saturate at INT_MIN or INT_MAX.
    newWidth = fitsLong(int64_t(w)) ? int32_t(w) : (w < 0 ? INT_MIN : INT_MAX);
    newHeight = fitsLong(int64_t(h)) ? int32_t(h) : (h < 0 ? INT_MIN : INT_MAX);
}

// Normalises the arguments into a positive source rectangle inside the image, with any mirroring
// carried by the signs of the destination size. It then picks one painter: the turned drawing for
// any turn, else AlphaBlend, else the GDI+ bridge when enabled, else the image's own pipeline.
bool cImage32::Render(gdi::HDC destinationDC, int32_t DestX, int32_t DestY, int32_t DestWidth,
                      int32_t DestHeight, int32_t srcx, int32_t srcy, int32_t srcwidth,
                      int32_t srcheight, int32_t Opacity, bool /*Blend*/, bool SetHalfTone,
                      cImage32* destHostDIB, int32_t grayScale, float LightAdjustment, float Angle,
                      bool CenterOnDestXY) {
    // Nothing to draw at zero or negative opacity: this counts as success whenever the image has
    // pixels.
    if (Opacity < 1) return dib_ != 0;
    if (!dib_ || (destinationDC == 0 && !destHostDIB)) return false;
    // Sizes whose magnitude has no 32-bit value cannot be drawn.
    if (DestWidth == INT_MIN || DestHeight == INT_MIN || srcwidth == INT_MIN || srcheight == INT_MIN)
        return false;

    // A zero size stands for the image's own size, for both destination and source.
    if (DestWidth == 0) DestWidth = width_;
    if (DestHeight == 0) DestHeight = height_;
    if (srcx < 0) srcx = 0;
    if (srcy < 0) srcy = 0;
    // A negative source size moves its sign to the destination. For example, srcwidth -50 with
    // DestWidth 100 becomes srcwidth 50 with DestWidth -100, a mirrored drawing.
    if (srcwidth == 0) srcwidth = width_;
    else if (srcwidth < 0) srcwidth = -srcwidth, DestWidth = -DestWidth;
    if (srcheight == 0) srcheight = height_;
    else if (srcheight < 0) srcheight = -srcheight, DestHeight = -DestHeight;
    // The sum is taken in 64 bits so it cannot overflow. For example, a width_ of 100 with srcx 80
    // and srcwidth 50 clips srcwidth to 20.
    if (int64_t{srcx} + srcwidth > width_) srcwidth = width_ - srcx;
    if (int64_t{srcy} + srcheight > height_) srcheight = height_ - srcy;
    // A rectangle starting at or beyond the right or bottom edge holds nothing to draw.
    if (srcwidth < 1 || srcheight < 1) return false;

    const bool rotated = turnsBy(Angle);
    // Opacity above 100 wraps, and multiples of 100 mean full: 100 and 200 give 100, 150 gives 50,
    // and 30 stays 30.
    const int32_t percent = Opacity % 100 == 0 ? 100 : Opacity % 100;
    // The negated test also catches NaN, so a NaN adjustment becomes 0 along with out-of-range
    // ones.
    if (!(LightAdjustment >= -100 && LightAdjustment <= 100)) LightAdjustment = 0;
    // Centring uses the magnitudes, so it happens before the mirroring signs are used anywhere
    // else.
    if (CenterOnDestXY && !centreOn(DestX, DestY, DestWidth, DestHeight)) return false;

    // A destination image is drawn on through its own DC, except by the image's own pipeline.
    std::optional<ScopedImageDC> destinationLoan;
    // The destination image's DC is borrowed only once a painter asks for it, and it is held until
    // Render returns.
    auto destination = [&] {
        if (!destHostDIB) return destinationDC;
        if (!destinationLoan) destinationLoan.emplace(*destHostDIB);
        return destinationLoan->dc();
    };
    // The turned drawing decides for itself whether the bridge or its own rotation draws.
    if (rotated)
        return RenderDIBRotated(destination(), Angle, DestX, DestY, DestWidth, DestHeight, srcx, srcy,
                                srcwidth, srcheight, percent, destHostDIB, grayScale, LightAdjustment);

    const bool mirrored = DestWidth < 0 || DestHeight < 0;
    const bool scaled = magnitude(DestWidth) != srcwidth || magnitude(DestHeight) != srcheight;
    // Decides with the light adjustment after the range check above, so an out-of-range value,
    // already reset to 0, does not exclude AlphaBlend.
    const bool alphaBlend = paintsWithAlphaBlend(mirrored, scaled, grayScale, LightAdjustment);
    // The percent becomes a byte, truncating: 50 gives 127.
    const int32_t opacityByte = percent * 255 / 100;
    if (alphaBlend)
        return RenderWithAlphaBlend(destination(), DestX, DestY, DestWidth, DestHeight, srcx, srcy,
                                    srcwidth, srcheight, uint8_t(opacityByte), SetHalfTone);
    if (isGDIplusEnabled())
        return RenderThroughBridge(destination(), 0, percent, DestX, DestY, DestWidth, DestHeight, srcx,
                                   srcy, srcwidth, srcheight, grayScale, LightAdjustment,
                                   keepGDIplusActive_);
    // The pipeline gets the caller's DC and the destination image itself, and writes the image's
    // pixels directly.
    return RenderWithPipeline(destinationDC, DestX, DestY, DestWidth, DestHeight, srcx, srcy, srcwidth,
                              srcheight, opacityByte, destHostDIB, grayScale, LightAdjustment);
}

// AlphaBlend is chosen only when GDI+ is neither kept nor active, the image suits it, nothing is
// mirrored, greyed or lightened, and no high-quality resampling is needed.
bool cImage32::paintsWithAlphaBlend(bool mirrored, bool scaled, int32_t grayScale, float LightAdjustment) const {
    return !keepGDIplusActive_ && !(gdiToken_ != 0 && isGDIplusEnabled()) && isAlphaBlendFriendly() && !mirrored &&
           grayScale == -1 && LightAdjustment == 0 && (!scaled || !highQualityInterpolation_);
}

// When Render would hand this drawing, unscaled and at full opacity, straight to AlphaBlend, this
// returns where its corner lands; otherwise it returns nullopt.
std::optional<std::pair<int32_t, int32_t>> cImage32::blendsAsItIsAt(int32_t width, int32_t height, int32_t DestX,
                                                                    int32_t DestY, int32_t DestWidth,
                                                                    int32_t DestHeight, int32_t Opacity,
                                                                    int32_t grayScale, float Angle,
                                                                    bool CenterOnDestXY) const {
    // Only multiples of 100 are accepted, which Render turns into full opacity.
    if (Opacity < 1 || Opacity % 100 != 0 || turnsBy(Angle)) return std::nullopt;
    // A zero size matches, as Render reads zero as the image's own size.
    if ((DestWidth != 0 && DestWidth != width) || (DestHeight != 0 && DestHeight != height)) return std::nullopt;
    if (!paintsWithAlphaBlend(false, false, grayScale, 0)) return std::nullopt;
    if (CenterOnDestXY && !centreOn(DestX, DestY, width, height)) return std::nullopt;
    return std::pair{DestX, DestY};
}

// The constant opacityByte scales every pixel. Per-pixel alpha is used only when alpha_ is above
// AlphaOpaque. Halftone stretching is set only with the PlatformNT flag, and the previous mode is
// put back afterwards.
bool cImage32::RenderWithAlphaBlend(gdi::HDC destinationDC, int32_t DestX, int32_t DestY,
                                    int32_t DestWidth, int32_t DestHeight, int32_t srcx, int32_t srcy,
                                    int32_t srcwidth, int32_t srcheight, uint8_t opacityByte,
                                    bool SetHalfTone) {
    const ScopedImageDC source(*this);
    const bool halftone = SetHalfTone && (flags_ & PlatformNT);
    const int previousMode = halftone ? gdi::SetStretchBltMode(destinationDC, gdi::HALFTONE) : 0;
    const gdi::BLENDFUNCTION blend{gdi::AC_SRC_OVER, 0, opacityByte,
                                   alpha_ > AlphaOpaque ? gdi::AC_SRC_ALPHA : gdi::BYTE(0)};
    const bool drawn = gdi::AlphaBlend(destinationDC, DestX, DestY, DestWidth, DestHeight, source.dc(),
                                       srcx, srcy, srcwidth, srcheight, blend);
    // A zero previous mode, meaning the mode was not set, is not restored.
    if (previousMode) gdi::SetStretchBltMode(destinationDC, previousMode);
    return drawn;
}

// The cached bridge is created here only when keepNewBridge asks for it; useBridge is handed an
// empty scratch pointer either way.
bool cImage32::RenderThroughBridge(gdi::HDC destinationDC, float Angle, int32_t Opacity, int32_t DestX,
                                   int32_t DestY, int32_t DestWidth, int32_t DestHeight, int32_t srcx,
                                   int32_t srcy, int32_t srcwidth, int32_t srcheight, int32_t grayScale,
                                   float LightAdjustment, bool keepNewBridge) {
    std::unique_ptr<cGDIPlus> scratch;
    if (!cachedBridge_ && keepNewBridge) cachedBridge_ = std::make_unique<cGDIPlus>();
    return useBridge(scratch).RenderWithGDIplus(*this, destinationDC, Angle, Opacity, DestX, DestY,
                                                DestWidth, DestHeight, srcx, srcy, srcwidth, srcheight,
                                                highQualityInterpolation_, grayScale, gdiToken_,
                                                LightAdjustment);
}

// Mirroring comes first. It copies the rectangle into mirroredBlock, applies any light adjustment
// and resets LightAdjustment to 0, then sets srcx and srcy to 0 and makes the destination sizes
// positive. When nothing is mirrored, the block stays empty and the later steps read the image
// itself.
bool cImage32::RenderWithPipeline(gdi::HDC destinationDC, int32_t DestX, int32_t DestY,
                                  int32_t DestWidth, int32_t DestHeight, int32_t srcx, int32_t srcy,
                                  int32_t srcwidth, int32_t srcheight, int32_t opacityByte,
                                  cImage32* destHostDIB, int32_t grayScale, float LightAdjustment) {
    PixelBlock mirroredBlock;
    if ((DestWidth < 0 || DestHeight < 0) &&
        !MirrorDIBRegion(srcx, srcy, srcwidth, srcheight, DestWidth, DestHeight, mirroredBlock, nullptr,
                         LightAdjustment))
        return false;
    // The sizes are compared only after mirroring has made them positive; any difference means
    // resampling.
    if (DestWidth != srcwidth || DestHeight != srcheight)
        return ResampleAndBlend(destinationDC, mirroredBlock, srcx, srcy, srcwidth, srcheight, DestX, DestY,
                                DestWidth, DestHeight, opacityByte, destHostDIB, grayScale, LightAdjustment);
    return BlendDIBOntoDestination(destinationDC, mirroredBlock, srcx, srcy, DestX, DestY, DestWidth,
                                   DestHeight, opacityByte, destHostDIB, grayScale, LightAdjustment);
}

bool cImage32::RenderDIBRotated(gdi::HDC destinationDC, float Angle, int32_t DestX, int32_t DestY,
                                int32_t DestWidth, int32_t DestHeight, int32_t srcx, int32_t srcy,
                                int32_t srcwidth, int32_t srcheight, int32_t Opacity,
                                cImage32* destHostDIB, int32_t grayScale, float LightAdjustment) {
    // A GDI+ failure is not final: the image's own rotation draws instead.
    if (isGDIplusEnabled() &&
        RenderThroughBridge(destinationDC, Angle, Opacity, DestX, DestY, DestWidth, DestHeight, srcx, srcy,
                            srcwidth, srcheight, grayScale, LightAdjustment, false))
        return true;
    // Reached only when the bridge is disabled or has failed.
    if (!std::isfinite(Angle) || !dib_ || DestWidth == INT_MIN || DestHeight == INT_MIN) return false;

    PixelBlock source;
    if (DestWidth < 0 || DestHeight < 0) {
        if (!MirrorDIBRegion(srcx, srcy, srcwidth, srcheight, DestWidth, DestHeight, source, nullptr,
                             LightAdjustment))
            return false;
    } else if (LightAdjustment != 0) {
        // The lightened copy starts at 0, 0, so the call resets srcx and srcy to match the block.
        AdjustDIBLightness(this, LightAdjustment, source, srcx, srcy, srcwidth, srcheight);
        if (!source.dimensioned()) return false;
    }
    const ByteView2D pixels = source.dimensioned() ? source.view() : modParsers::OverlayDIBBits(*this);
    const int64_t rows = int64_t(pixels.rows());
    if (srcx < 0 || srcy < 0 || srcwidth < 1 || srcheight < 1 || int64_t{srcx} + srcwidth > int64_t(pixels.rowLength() / 4) ||
        int64_t{srcy} + srcheight > rows || DestWidth < 1 || DestHeight < 1)
        return false;

    // The square holding the turned picture at any angle: the destination's diagonal. Only
    // the part of it on the destination is made.
    const int64_t diagonalSquared = int64_t{DestWidth} * DestWidth + int64_t{DestHeight} * DestHeight;
    // The square's side is the destination's diagonal. For 300x400 that is 500, so x = DestX + 150
    // - 250 = DestX - 100.
    const int64_t side = std::llrint(std::sqrt(double(diagonalSquared)));
    const int64_t x = int64_t{DestX} + DestWidth / 2 - side / 2, y = int64_t{DestY} + DestHeight / 2 - side / 2;
    Visible v;
    if (side < 1 || !VisiblePart(destinationDC, destHostDIB, x, y, side, side, v)) return false;
    // Nothing on the destination counts as success.
    if (v.columns < 1 || v.rows < 1) return true;

    // Angles count whole degrees, halves to the even one.
    double c, s;
    // The angle is rounded to the nearest whole degree, and fmod keeps its sign. For example, -450
    // becomes -90, giving c = 0 and s = 1.
    turn(std::fmod(std::nearbyint(double(Angle)), 360.0), c, s);
    // Destination pixels per source pixel; the map divides by these ratios to step through the
    // source.
    const double xr = double(DestWidth) / srcwidth, yr = double(DestHeight) / srcheight;
    compositing::RotationMap map{};
    map.cX = c / xr, map.sX = s / xr, map.cY = c / yr, map.sY = s / yr;
    map.srcX = srcx, map.xEnd = int64_t{srcx} + srcwidth;
    // Memory rows count from the bottom. For example, 100 rows with srcy 10 and srcheight 30 give
    // sy0 = 60 and yEnd = 90.
    map.sy0 = rows - srcy - srcheight, map.yEnd = map.sy0 + srcheight;
    map.cx = srcwidth / 2 + int64_t{srcx}, map.cy = srcheight / 2 + map.sy0;
    // The offsets put the source rectangle's centre on the square's centre.
    map.offX = (side - srcwidth) / 2 - srcx, map.offY = (side - srcheight) / 2 - map.sy0;
    // The visible part's memory rows from the bottom are the square's from v0.
    const int64_t u0 = v.column, v0 = side - v.row - v.rows;

    // Drawing onto the pixels the turn reads from: the whole visible part is made first.
    const bool ontoItself = !source.dimensioned() &&
        (destHostDIB == this || (!destHostDIB && gdi::GetCurrentObject(destinationDC, gdi::OBJ_BITMAP) == dib_));
    // Here the source is the destination's own pixels, so the whole visible part is turned into a
    // block before any pixel is written.
    if (ontoItself) {
        PixelBlock turned;
        if (!compositing::dimensionBlock(turned, v.columns, v.rows)) return false;
        compositing::rotateBackward(pixels, map, highQualityInterpolation_, u0, v0, turned.view());
        // The percent opacity becomes a byte here.
        return BlendDIBOntoDestination(destinationDC, turned, 0, 0, int32_t(v.x), int32_t(v.y), int32_t(v.columns),
                                       int32_t(v.rows), Opacity * 255 / 100, destHostDIB, grayScale, 0);
    }
    // Otherwise the rows are made a few at a time as the blender takes them (from the
    // bottom), in bands side by side where the destination is an image.
    try {
        const int64_t rowBytes = v.columns * 4;
        // Each row band gets its own cache of up to four rows. The blender asks for rows from the
        // bottom up, so a miss at row k turns rows k - 3 to k in one call, and the next three
        // requests are served from the cache. For example, k = 10 gives first = 7 and count = 4,
        // while k = 2 gives first = 0 and count = 3.
        return BlendRowsOntoDestination(destinationDC, v, Opacity * 255 / 100, destHostDIB, grayScale, [&] {
            constexpr int kRows = 4;
            return RowAt([&, lines = std::vector<uint8_t>(size_t(rowBytes) * kRows), first = int64_t{-1},
                          count = int64_t{0}](int64_t k) mutable {  // `lines` holds rows first.. from the top
                if (k < first || k >= first + count) {
                    first = std::max<int64_t>(0, k - kRows + 1), count = k - first + 1;
                    // Cleared first, so whatever rotateRows leaves unwritten reads as zero bytes.
                    std::fill(lines.begin(), lines.end(), uint8_t(0));
                    // rows[j] receives the visible part's memory row v.rows - 1 - k + j: its row
                    // k - j from the top.
                    uint8_t* rows[kRows];
                    // rows[j] is the line holding row k - j from the top, which is the cache line
                    // count - 1 - j.
                    for (int64_t j = 0; j < count; ++j) rows[j] = lines.data() + size_t(count - 1 - j) * size_t(rowBytes);
                    compositing::rotateRows(pixels, map, highQualityInterpolation_, v0 + v.rows - 1 - k, int(count), u0,
                                            v.columns, rows);
                }
                return lines.data() + size_t(k - first) * size_t(rowBytes);
            });
        }, sys::minimumBandRows(v.columns));
    } catch (const std::bad_alloc&) {
        // The row caches are allocated inside the try, so an allocation failure ends the drawing
        // with false.
        return false;
    }
}
