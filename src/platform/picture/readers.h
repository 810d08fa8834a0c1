#pragma once
// The format readers behind the loader. Each takes the whole input, returns an owning
// picture, and throws InvalidPicture (with "<format>: <reason>") for what it refuses.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/picture/picture.h"
#include "platform/sys/memory.h"

namespace picture::detail {

class SourceByteReader;

Picture readBmp(std::span<const uint8_t> data);
Picture readBmp(SourceByteReader& source);  // read a piece at a time
// A JPEG of one scan keeps its bytes until its pixels are decoded: taken from `owned` when
// given (which then holds the data), else copied.
Picture readJpeg(std::span<const uint8_t> data, sys::UnfilledBytes* owned = nullptr);
Picture readGif(std::span<const uint8_t> data);
Picture readIcon(std::span<const uint8_t> data);  // ICO and CUR
Picture readWmf(std::span<const uint8_t> data);   // with its placeable header
Picture readEmf(std::span<const uint8_t> data);

}  // namespace picture::detail
