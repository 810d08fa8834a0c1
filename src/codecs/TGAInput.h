#pragma once
// The TGA reader's data: the caller's bytes, or a file read a window at a time, so that a
// file of hundreds of megabytes is decoded into its picture without a copy of it beside.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace modParsers {
class FileHandle;
}

namespace codecs::tga {

class TGAInput {
public:
    explicit TGAInput(std::span<const uint8_t> bytes) : bytes_(bytes), size_(bytes.size()) {}
    // The first `length` bytes of an open file (fewer when the file is shorter).
    TGAInput(modParsers::FileHandle& file, uint64_t length);
    TGAInput(const TGAInput&) = delete;
    TGAInput& operator=(const TGAInput&) = delete;

    uint64_t size() const { return size_; }
    // The caller's bytes, there whole: the pixels can go in one pass.
    bool inMemory() const { return file_ == nullptr; }

    // The n bytes at offset; nullptr when they do not all lie within the data, or a file
    // could not be read. A file's bytes stay valid until the next call.
    const uint8_t* at(uint64_t offset, size_t n) {
        if (offset > size_ || n > size_ - offset) return nullptr;
        if (!file_) return bytes_.data() + offset;
        if (offset >= windowStart_ && offset + n <= windowStart_ + windowBytes_)
            return window_.data() + (offset - windowStart_);
        return fill(offset, n);
    }

private:
    const uint8_t* fill(uint64_t offset, size_t n);

    std::span<const uint8_t> bytes_;
    modParsers::FileHandle* file_ = nullptr;
    uint64_t size_ = 0;
    std::vector<uint8_t> window_;
    uint64_t windowStart_ = 0;
    size_t windowBytes_ = 0;
};

}  // namespace codecs::tga
