#pragma once
// Camera-like photos for the showing benchmarks: 4000 x 3000 JPEGs at quality 90 (3-5 MB,
// as a 12-megapixel camera writes them), each a mosaic of the corpus photos at their own
// resolution, never scaled up, laid out differently for every record, under a fixed grain;
// and a zone plate that shows how a downscale treats detail up to the finest a picture
// holds. Made with libjpeg-turbo at the first run and kept in the build folder.

#include <cstdint>
#include <string>
#include <vector>

namespace showbench {

enum class Chroma { k420, k444 };

// "420" or "444", and "<road>_420" or "<road>_444": the names of the rows of each chroma.
const char* chromaName(Chroma chroma);
std::string withChroma(const std::string& road, Chroma chroma);

// Distinct photos a page of thumbnails and the record benchmarks move through.
constexpr int kPhotoRecords = 24;

// The record-th photo (0 to kPhotoRecords - 1) with its chroma at half the resolution both
// ways (4:2:0) or full (4:4:4). Records differ in which photo fills each tile, the crop
// taken from it, the tiles' offset and the grain.
const std::vector<uint8_t>& photo12mp(int record, Chroma chroma);
std::string photo12mpPath(int record, Chroma chroma);

// A 4000 x 3000 grey zone plate, 128 + 100 cos(k r^2) about the centre, its frequency
// rising to half a cycle a pixel (the finest a picture holds) at the corners; 4:2:0,
// quality 90.
const std::vector<uint8_t>& zonePlate12mp();

}  // namespace showbench
