// cImage32: copies into another image object, resizing in place and trimming to the
// visible pixels. The pixels are moved by GDI+ or by the image's own pipeline's mirror and
// resampler.

#include <cstring>
#include <limits>

#include "image/cGDIPlus.h"
#include "image/cImage32.h"
#include "image/modParsers.h"
#include "image/ScopedImageDC.h"
#include "platform/runtime/error.h"

namespace {

// Widens before negating, so INT32_MIN gives 2147483648 instead of overflowing; callers pass
// signed sizes whose sign means mirroring.
int64_t magnitude(int32_t v) { return v < 0 ? -int64_t{v} : int64_t{v}; }

// A blank width x height image in `image`, or Out of memory (7).
void initializeOrRaise(cImage32& image, int64_t width, int64_t height) {
    constexpr int64_t kLong = std::numeric_limits<int32_t>::max();
    // A size above the 32-bit maximum raises instead of wrapping: magnitude(INT32_MIN) = 2^31
    // exceeds kLong and ends in error 7.
    if (width > kLong || height > kLong || !image.InitializeDIB(int32_t(width), int32_t(height)))
        runtime::raise(runtime::kErrOutOfMemory);
}

}  // namespace

std::unique_ptr<cImage32> cImage32::newImageLikeThis(int64_t width, int64_t height) const {
    auto made = std::make_unique<cImage32>();
    made->gdiToken(gdiToken_);
    initializeOrRaise(*made, width, height);
    // Type and alpha are set after initializing because InitializeDIB resets them to blank and
    // binary.
    made->imageType_ = imageType_;
    made->alpha_ = alpha_;
    made->SetDIBOriginalFormat(originalFormat_);
    return made;
}

bool cImage32::drawIntoWithGDIplus(cImage32& target, int32_t newWidth, int32_t newHeight) {
    const ScopedImageDC targetDC(target);
    const ScopedImageDC sourceDC(*this);
    std::unique_ptr<cGDIPlus> scratch;
    // The whole source rectangle (0, 0, width_, height_) goes to (0, 0, newWidth, newHeight) of
    // the target's DC, with the signs of the sizes passed through unchanged.
    return useBridge(scratch).RenderWithGDIplus(*this, targetDC.dc(), 0, 100, 0, 0, newWidth, newHeight, 0, 0,
                                                width_, height_, true, -1, gdiToken_, 0);
}

void cImage32::copyIntoWithPipeline(cImage32& target, int32_t newWidth, int32_t newHeight) {
    int32_t x = 0, y = 0;
    float noLight = 0;
    PixelBlock mirrored, unused;
    const bool sameSize = target.width_ == width_ && target.height_ == height_;
    // Negative sizes mirror first; without mirroring `mirrored` stays empty and the resampler
    // reads the image itself.
    if (newWidth < 0 || newHeight < 0) {
        // The mirror copies pixel for pixel; at another size it goes through a block of the
        // image's own size that the resampler then scales to the target.
        if (!MirrorDIBRegion(x, y, width_, height_, newWidth, newHeight, mirrored, sameSize ? &target : nullptr,
                             noLight))
            runtime::raise(runtime::kErrOutOfMemory);
        // A mirrored copy at the target's own size is already complete, so there is nothing to
        // resample.
        if (sameSize) return;
    }
    // The target is already sized |newWidth| x |newHeight|, so the resampler fills all of it.
    int32_t producedWidth = target.width_, producedHeight = target.height_;
    if (!ResampleDIBRegion(unused, mirrored, &target, 0, 0, width_, height_, 0, 0, producedWidth, producedHeight,
                           noLight))
        runtime::raise(runtime::kErrOutOfMemory);
}

void cImage32::CopyImageTo(std::unique_ptr<cImage32>& target, int32_t newWidth, int32_t newHeight,
                           bool CopyOriginalFormat) {
    // Nothing happens without pixels or when copying onto itself; a zero size keeps this image's
    // size for that side.
    if (!dib_ || target.get() == this) return;
    if (newWidth == 0) newWidth = width_;
    if (newHeight == 0) newHeight = height_;
    // Sign means mirroring and magnitude means size: newWidth -200 gives a 200-pixel-wide mirrored
    // copy.
    const int64_t w = magnitude(newWidth), h = magnitude(newHeight);

    std::unique_ptr<cImage32> made;
    // Only a newly made target inherits the GDI+ and interpolation settings; an existing target
    // keeps its own.
    if (!target) {
        made = std::make_unique<cImage32>();
        made->isGDIplusEnabled(isGDIplusEnabled());
        made->HighQualityInterpolation(highQualityInterpolation_);
    }
    cImage32& copy = made ? *made : *target;
    copy.gdiToken(gdiToken_);
    // A target already of the right size keeps its DIB; any other target is reinitialized, which
    // resets its type and alpha.
    const bool keptPixels = copy.dib_ && copy.width_ == w && copy.height_ == h;
    if (!keptPixels) initializeOrRaise(copy, w, h);
    // The new image reaches the caller only after initialization succeeded; if it raised, a null
    // target stays null.
    if (made) target = std::move(made);
    copy.alpha_ = alpha_;
    copy.imageType_ = imageType_;

    // Only an unmirrored copy at this image's own size is a plain copy of width*height*4 bytes.
    if (newWidth == width_ && newHeight == height_) {
        std::memcpy(copy.bits_, bits_, size_t(width_) * size_t(height_) * 4);
    } else {
        // GDI+ draws over what is there: the copy must not show the target's old pixels.
        if (keptPixels) std::memset(copy.bits_, 0, size_t(w) * size_t(h) * 4);
        // The pipeline serves when GDI+ is off or fails to draw.
        if (!isGDIplusEnabled() || !drawIntoWithGDIplus(copy, newWidth, newHeight))
            copyIntoWithPipeline(copy, newWidth, newHeight);
    }
    // Without this request the target keeps whatever original-format bytes it already had.
    if (CopyOriginalFormat) copy.SetDIBOriginalFormat(originalFormat_);
}

bool cImage32::Resize(int32_t newWidth, int32_t newHeight) {
    if (!dib_) return false;
    if (newWidth == 0) newWidth = width_;
    if (newHeight == 0) newHeight = height_;
    // Same size returns true without work; false means only that there were no pixels.
    if (newWidth == width_ && newHeight == height_) return true;

    std::unique_ptr<cImage32> made = newImageLikeThis(magnitude(newWidth), magnitude(newHeight));
    const bool mirrored = newWidth < 0 || newHeight < 0;
    // GDI+ is used only for smooth scaling; mirroring, images AlphaBlend does not suit and smooth
    // scaling that GDI+ did not draw go to the pipeline.
    if (isGDIplusEnabled() && highQualityInterpolation_ && drawIntoWithGDIplus(*made, newWidth, newHeight)) {
        // drawn smoothly by GDI+
    } else if (mirrored || !isAlphaBlendFriendly() || highQualityInterpolation_) {
        copyIntoWithPipeline(*made, newWidth, newHeight);
    } else {
        // Nearest neighbour through Render, with AlphaBlend (which would blend, not copy)
        // kept out of it.
        isAlphaBlendFriendly(false);
        // The flag is restored on both the normal and the exception path, so a failed Render
        // cannot leave it off.
        bool drawn = false;
        try {
            drawn = Render(0, 0, 0, made->width_, made->height_, 0, 0, 0, 0, 100, true, false, made.get());
        } catch (...) {
            isAlphaBlendFriendly(true);
            throw;
        }
        isAlphaBlendFriendly(true);
        if (!drawn) copyIntoWithPipeline(*made, newWidth, newHeight);
    }
    // This object takes the new pixels; its old ones go to `made` and are freed with it.
    SwapDIBs(made.get());
    return true;
}

bool cImage32::TrimImage(bool UpdateDIB, int32_t Method, int32_t& x, int32_t& y, int32_t& Width,
                         int32_t& Height) {
    if (!dib_ || Method < 0) return false;
    // Bits 1, 2, 4 and 8 select left, top, right and bottom; 0 selects all four, and a negative
    // Method fails.
    if (Method == 0) Method = 15;
    const ByteView2D pixels = modParsers::OverlayDIBBits(*this);
    const int64_t lastColumn = width_ - 1;
    auto visible = [&](int64_t column, int64_t row) {
        // A pixel is visible when its fourth byte is nonzero; rows are stored bottom-up, so row r
        // from the top lies at stored row height_-1-r.
        return pixels(size_t(column) * 4 + 3, size_t(height_ - 1 - row)) != 0;
    };
    auto rowHasVisible = [&](int64_t row) {
        for (int64_t c = 0; c <= lastColumn; ++c)
            if (visible(c, row)) return true;
        return false;
    };

    // Sides that are not searched stay at the image's edges.
    int64_t top = 0, bottom = height_ - 1, left = 0, right = lastColumn;
    bool found = true;
    if (Method & 2) {
        while (top < height_ && !rowHasVisible(top)) ++top;
        found = top < height_;
    }
    if (found && (Method & 8)) {
        while (bottom >= top && !rowHasVisible(bottom)) --bottom;
        found = bottom >= top;
    }
    if (found && (Method & 1)) {
        // Only columns left of the last one are searched; none visible leaves the last.
        left = lastColumn;
        // Each row scans only the columns left of the best found so far: a hit at column 5 in one
        // row limits later rows to columns 0-4.
        for (int64_t row = top; row <= bottom && left > 0; ++row)
            for (int64_t c = 0; c < left; ++c)
                if (visible(c, row)) {
                    left = c;
                    break;
                }
    }
    if (found && (Method & 4)) {
        right = -1;
        // Mirrors the left search: each row scans from the last column down to the current right+1
        // and no lower than left.
        for (int64_t row = top; row <= bottom && right < lastColumn; ++row)
            for (int64_t c = lastColumn; c >= left && c > right; --c)
                if (visible(c, row)) {
                    right = c;
                    break;
                }
        found = right >= left;
    }
    // A fully transparent image reports a zero rectangle and false.
    if (!found) {
        x = y = Width = Height = 0;
        return false;
    }

    x = int32_t(left);
    y = int32_t(top);
    Width = int32_t(right - left + 1);
    Height = int32_t(bottom - top + 1);
    if (UpdateDIB && (Width < width_ || Height < height_)) {
        std::unique_ptr<cImage32> made = newImageLikeThis(Width, Height);
        const ByteView2D box = modParsers::OverlayDIBBits(*made);
        // Source and box are both bottom-up: for height_ 10 and top 2, box row k = 0 is read from
        // stored source row 7.
        for (int64_t k = 0; k < Height; ++k)
            std::memcpy(box.row(size_t(Height - 1 - k)).data(), &pixels(size_t(left) * 4, size_t(height_ - 1 - top - k)),
                        size_t(Width) * 4);
        SwapDIBs(made.get());
        // The cropped image now starts at the origin.
        x = y = 0;
    }
    return true;
}
