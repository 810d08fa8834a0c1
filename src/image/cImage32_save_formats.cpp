// cImage32: saving as PNG, JPEG, GIF and TGA, to a file or an array, each through its
// writer (GDI+ or our own codec, with the fallbacks between them), and the PNG properties
// that our own PNG writer holds between saves.

#include <memory>

#include "codecs/cGIFparser.h"
#include "codecs/cJPGWriter.h"
#include "codecs/cPNGwriter.h"
#include "codecs/cTGAparser.h"
#include "image/cGDIPlus.h"
#include "image/cImage32.h"
#include "platform/runtime/error.h"

namespace {

// Our own JPEG writer takes its quality as a byte.
uint8_t qualityByte(int32_t Quality) {
    // A quality outside 0..255 raises an overflow error instead of wrapping in the byte cast; for
    // example, 300 raises and 90 passes through as 90.
    if (Quality < 0 || Quality > 255) runtime::raise(runtime::kErrOverflow);
    return uint8_t(Quality);
}

}  // namespace

bool cImage32::SaveToFile_PNG(const std::string& FileName, bool PromptOverwrite) {
    if (!ConfirmOverwrite(FileName, PromptOverwrite)) return false;
    // With a file name given, the vector only fills the writers' array argument.
    std::vector<uint8_t> unused;
    return SaveWithPNGWriters(FileName, unused);
}

bool cImage32::SaveToStream_PNG(std::vector<uint8_t>& outStream) {
    if (!dib_) return false;
    return SaveWithPNGWriters("", outStream);
}

// Writers are tried in turn until one returns true. When a property holder exists (see
// PngPropertySet), it writes first and GDI+ is the only fallback. Otherwise GDI+ goes first and a
// fresh cPNGwriter without properties follows.
bool cImage32::SaveWithPNGWriters(const std::string& FileName, std::vector<uint8_t>& outStream) {
    const auto throughGDIplus = [&] {
        if (!isGDIplusEnabled()) return false;
        std::unique_ptr<cGDIPlus> scratch;
        return useBridge(scratch).SaveToPNG(FileName, outStream, *this, gdiToken_);
    };
    // The holder writes the properties; GDI+ would drop them, so it comes second.
    if (pngPropertyHolder_)
        return pngPropertyHolder_->SaveAsPNG(this, FileName, outStream) || throughGDIplus();
    return throughGDIplus() || codecs::cPNGwriter().SaveAsPNG(this, FileName, outStream);
}

bool cImage32::SaveToFile_JPG(const std::string& FileName, int32_t Quality, int32_t TransparentFillColor,
                              bool PromptOverwrite) {
    if (!ConfirmOverwrite(FileName, PromptOverwrite)) return false;
    std::vector<uint8_t> unused;
    // GDI+ is tried first. The own JPEG writer runs only when GDI+ is disabled or fails, so an
    // out-of-range Quality raises only on that path.
    if (isGDIplusEnabled()) {
        std::unique_ptr<cGDIPlus> scratch;
        if (useBridge(scratch).SaveToJPG(FileName, unused, *this, Quality, TransparentFillColor, gdiToken_))
            return true;
    }
    return codecs::cJPGWriter().SaveAsJPG(FileName, unused, this, qualityByte(Quality), TransparentFillColor);
}

bool cImage32::SaveToStream_JPG(std::vector<uint8_t>& outStream, int32_t Quality) {
    // This path has no fallback to the own JPEG writer, so it returns false whenever GDI+ is
    // disabled. It also passes 0 as the transparent fill colour.
    if (!dib_ || !isGDIplusEnabled()) return false;
    std::unique_ptr<cGDIPlus> scratch;
    return useBridge(scratch).SaveToJPG("", outStream, *this, Quality, 0, gdiToken_);
}

bool cImage32::SaveToFile_GIF(const std::string& FileName, bool UseAdaptivePalette, uint8_t OpaquenessTolerance,
                              bool PromptOverwrite) {
    if (!ConfirmOverwrite(FileName, PromptOverwrite)) return false;
    std::vector<uint8_t> unused;
    // GIF and TGA saves go straight to their own codec, with no GDI+ path.
    return codecs::cGIFparser().SaveAsGIF(this, FileName, unused, UseAdaptivePalette, OpaquenessTolerance);
}

bool cImage32::SaveToStream_GIF(std::vector<uint8_t>& outStream, bool UseAdaptivePalette,
                                uint8_t OpaquenessTolerance, bool /*PromptOverwrite*/) const {
    // Unlike the file variant, the array variant checks for a DIB itself, and PromptOverwrite is
    // ignored.
    if (!dib_) return false;
    return codecs::cGIFparser().SaveAsGIF(this, "", outStream, UseAdaptivePalette, OpaquenessTolerance);
}

bool cImage32::SaveToFile_TGA(const std::string& FileName, bool Compress, bool ReduceBitDepth,
                              bool AllowPreMultipliedPixels, bool PromptOverwrite) {
    if (!ConfirmOverwrite(FileName, PromptOverwrite)) return false;
    std::vector<uint8_t> unused;
    return codecs::cTGAparser().SaveAsTGA(FileName, unused, this, AllowPreMultipliedPixels, Compress,
                                          ReduceBitDepth);
}

bool cImage32::SaveToStream_TGA(std::vector<uint8_t>& outStream, bool Compress, bool ReduceBitDepth,
                                bool AllowPreMultipliedPixels, bool /*PromptOverwrite*/) const {
    if (!dib_) return false;
    return codecs::cTGAparser().SaveAsTGA("", outStream, this, AllowPreMultipliedPixels, Compress,
                                          ReduceBitDepth);
}

bool cImage32::PngPropertySet(int32_t PropertyID, const std::optional<runtime::Variant>& PropertyValue,
                              const std::string& Caption_Misc) {
    // An ID of -1 drops the holder with every property it held, so later PNG saves go back to GDI+
    // first.
    if (PropertyID == -1) {
        pngPropertyHolder_.reset();
        return true;
    }
    // An absent value deletes the property. With no holder there is nothing to delete, and false
    // is returned.
    if (!PropertyValue)
        return pngPropertyHolder_ && pngPropertyHolder_->DeletePngProperty(PropertyID, Caption_Misc);
    // The holder is made on the first property set; from then on, PNG saves go through it.
    if (!pngPropertyHolder_) pngPropertyHolder_ = std::make_unique<codecs::cPNGwriter>();
    return pngPropertyHolder_->SetPngProperty(PropertyID, *PropertyValue, Caption_Misc);
}

runtime::Variant cImage32::PngPropertyGet(int32_t PropertyID, const std::string& Caption_Misc) const {
    // With no holder there are fixed defaults: -1 for 4096, a default DateTime for 2048, and an
    // empty string for any other ID.
    if (pngPropertyHolder_) return pngPropertyHolder_->GetPngProperty(PropertyID, Caption_Misc);
    if (PropertyID == 4096) return runtime::Variant(-1);
    if (PropertyID == 2048) return runtime::Variant(runtime::DateTime{});
    return runtime::Variant("");
}
