#pragma once
// The two ways the TGA reader takes data: the caller's bytes, and a file read a piece at a
// time. The reader tests load through both and expect the same outcome, so every case of
// theirs holds for files too.

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "codecs/cTGAparser.h"
#include "image/cImage32.h"
#include "image/image_support.h"
#include "image/modParsers.h"
#include "support/temp_folder.h"

namespace tgatest {

inline bool loadFromFile(const std::vector<uint8_t>& bytes, cImage32& host) {
    const testsupport::TempFolder folder;
    const std::string path = folder.file("picture.tga");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                std::streamsize(bytes.size()));
    modParsers::FileHandle file = modParsers::OpenImageFileHandle(path, true);
    return codecs::cTGAparser().LoadFile(file, int64_t(bytes.size()), host);
}

// LoadStream's result on the bytes; a file of them must give the same image, or none.
inline bool load(const std::vector<uint8_t>& bytes, cImage32& host) {
    cImage32 fromFile;
    const bool viaFile = loadFromFile(bytes, fromFile);
    const bool viaBytes = codecs::cTGAparser().LoadStream(bytes, host, 0, int64_t(bytes.size()));
    EXPECT_EQ(viaFile, viaBytes) << "read from a file";
    if (!viaBytes) {
        EXPECT_EQ(fromFile.Handle(), 0u) << "read from a file";
    } else {
        EXPECT_EQ(fromFile.Width(), host.Width());
        EXPECT_EQ(fromFile.Height(), host.Height());
        EXPECT_EQ(fromFile.Alpha(), host.Alpha());
        EXPECT_EQ(fromFile.ImageType(), host.ImageType());
        EXPECT_TRUE(imagetest::memoryOf(fromFile) == imagetest::memoryOf(host)) << "read from a file";
    }
    return viaBytes;
}

}  // namespace tgatest
