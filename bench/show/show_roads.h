#pragma once
// The catalogues the showing benchmarks move through, and big pictures of every format the
// main window shows, each shown in a process of its own (road_process.h), so that its peak
// memory is its own.

#include <string>
#include <tuple>
#include <vector>

namespace showbench {

// A catalogue at `path` with the records each given as (name, extent, bytes).
using Record = std::tuple<std::string, std::string, std::vector<uint8_t>>;
void makeCatalogue(const std::string& path, const std::vector<Record>& records);

// Registers one benchmark per big picture and one per its reference.
void registerBigPictures();

// In a child started by a big picture's benchmark ("--road <kind> <file>"): runs that road
// and ends the process. Returns only for arguments it does not know.
void runRoad(int argc, char** argv);

}  // namespace showbench
