#pragma once
// PNG files read and written through libpng, for reference renderings kept as fixtures.

#include <optional>
#include <string>

#include "oracles.h"

namespace picture::test {

// Any PNG as 8-bit RGBA, top row first; nothing when libpng cannot read it.
std::optional<Rgba> readPng(const std::string& path);
// False when the file cannot be written.
bool writePng(const std::string& path, const Rgba& image);

}  // namespace picture::test
