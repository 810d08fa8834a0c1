#include "codecs/TGAInput.h"

#include <algorithm>

#include "image/modParsers.h"

namespace codecs::tga {

namespace {

// A window of a megabyte: a few reads for a whole picture, little memory beside it.
constexpr size_t kWindowBytes = size_t{1} << 20;

}  // namespace

TGAInput::TGAInput(modParsers::FileHandle& file, uint64_t length) : file_(&file) {
    const int64_t fileSize = file.Size();
    size_ = fileSize < 0 ? 0 : std::min(length, uint64_t(fileSize));
}

const uint8_t* TGAInput::fill(uint64_t offset, size_t n) {
    const size_t bytes = size_t(std::min<uint64_t>(std::max(n, kWindowBytes), size_ - offset));
    if (window_.size() < bytes) window_.resize(bytes);
    windowStart_ = offset;
    windowBytes_ = 0;
    if (!file_->Seek(int64_t(offset))) return nullptr;
    const int64_t got = file_->Read(std::span(window_).first(bytes));
    if (got < 0) return nullptr;
    windowBytes_ = size_t(got);
    return windowBytes_ >= n ? window_.data() : nullptr;
}

}  // namespace codecs::tga
