// A page's photo records read ahead for its thumbnails, without the window: 24 JPEG records
// read ahead as the thumbnails window reads a page, then each drawn at its thumbnail's size
// (100 pixels wide for a 4:3 photo) from its decode. The records are the first 24 *.jpg files
// of the folder the environment's QM_BENCH_PHOTOS names (distinct photos), else the same
// 12 MP JPEG (4000x3000, 4:2:0, quality 90) 24 times.
//   readahead_side_by_side   ThumbnailPictures::readAhead: the records' bytes read on the row
//                            bands' helpers, each over a connection of its own
//   readahead_serial         the road before: record after record on the calling thread
//                            through the record set, each decode handed to the helpers as it
//                            is read
//   one_thread               that road with one row band thread: the plain one-thread run
//   libjpeg_eighth_spread    libjpeg-turbo's 1/8 decodes of the 24 records and a smooth resize
//                            to the thumbnail, spread over the row bands' threads
//   open_reading_connection  opening one helper's connection and reading a record's head
// Each row prints its wall and processor time (medians); the read-ahead rows also the wall
// time of the read ahead alone.
//
// Measured (Release, 8 shared cores, at a load of 1.5; 24 distinct photos of 2.4-4.6 MB;
// medians of 9, two runs; wall / processor ms):
//                             the page              read ahead alone
//   readahead_side_by_side    121-131 /  776-819      49-53
//   readahead_serial          556-576 /  983-1008    519-539
//   one_thread               1005-1101 / 1003-1101   435-511
//   libjpeg_eighth_spread     108-113 /  728-761
// The page side by side takes 1.07-1.16 times libjpeg-turbo's spread decodes and resizes, in
// 0.74-0.82 of the one-thread run's processor time. Reading a record costs some 7 ms of one
// thread (its pages decrypted); in the serial roads, filling the fresh memory of the page's
// bytes, a fault for every 4 KiB page in this virtual machine, costs as much again and more.
// Opening a helper's connection costs 0.4 ms.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <QImage>

#include <benchmark/benchmark.h>

#include "catalogue/record_picture.h"
#include "catalogue/thumbnail_pictures.h"
#include "catalogue/thumbnails_window.h"
#include "goal_rows.h"
#include "platform/db/connection.h"
#include "platform/db/reading_connection.h"
#include "platform/sys/files.h"
#include "platform/sys/row_bands.h"
#include "platform/ui/picture_conversion.h"
#include "platform/ui/units.h"
#include "program_run.h"
#include "resources/resources.h"
#include "show_inputs.h"
#include "show_roads.h"

namespace {

constexpr int kPage = Form28::kCells;
constexpr float kFrameTwips = 1500;  // a thumbnail's frame
constexpr int kSamples = 9;

db::Recordset* records = nullptr;
std::vector<std::vector<uint8_t>> photos;
std::vector<gdi::SIZE> photoSizes;
std::map<std::string, std::vector<double>> readAheadMs;

QSize thumbnailSize(gdi::SIZE own) {
    const catalogue::ThumbnailSize f = catalogue::FitThumbnail(float(ui::pixelsToTwips(own.cx)),
                                                               float(ui::pixelsToTwips(own.cy)), kFrameTwips, kFrameTwips);
    return {ui::twipsToPixels(f.width), ui::twipsToPixels(f.height)};
}

// The page as the window read it before: record by record through the record set.
void readSerially(std::map<long, picture::Picture>& pictures) {
    for (long position = 1; position <= kPage; ++position) {
        picture::Picture& p = pictures[position] = catalogue::StoredPhotoPicture(*records, position);
        if (!p) continue;
        const QSize size = thumbnailSize(p.pixelSize());
        picture::DrawAhead(p, size.width(), size.height());
    }
}

void page(benchmark::State& state, const char* name, bool sideBySide, int threads) {
    sys::setRowBandThreads(threads);
    showbench::sampled(state, name, [&] {
        const auto start = std::chrono::steady_clock::now();
        catalogue::ThumbnailPictures ahead;
        std::map<long, picture::Picture> serial;
        if (sideBySide) ahead.readAhead(*records, 1, kPage, kFrameTwips);
        else readSerially(serial);
        readAheadMs[name].push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        for (long position = 1; position <= kPage; ++position) {
            records->setAbsolutePosition(position);
            const picture::Picture p = sideBySide ? ahead.take(*records) : serial[position];
            benchmark::DoNotOptimize(ui::ImageFromPicture(p, thumbnailSize(p.pixelSize())).constBits());
        }
    });
    sys::setRowBandThreads(0);
}

void BM_readahead_side_by_side(benchmark::State& state) { page(state, "readahead_side_by_side", true, 0); }
void BM_readahead_serial(benchmark::State& state) { page(state, "readahead_serial", false, 0); }
void BM_one_thread(benchmark::State& state) { page(state, "one_thread", false, 1); }

void BM_libjpeg_eighth_spread(benchmark::State& state) {
    showbench::sampled(state, "libjpeg_eighth_spread", [&] {
        sys::forEachRowBand(kPage, 1, [&](int64_t first, int64_t count) {
            std::vector<uint8_t> pixels;
            for (size_t i = size_t(first); i < size_t(first + count); ++i) {
                showbench::decodeJpegBare(photos[i], pixels, 8);
                const int width = (photoSizes[i].cx + 7) / 8, height = (photoSizes[i].cy + 7) / 8;
                const QImage eighth(pixels.data(), width, height, width * 3, QImage::Format_BGR888);
                benchmark::DoNotOptimize(
                    eighth.scaled(thumbnailSize(photoSizes[i]), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                        .constBits());
            }
        });
    });
}

void BM_open_reading_connection(benchmark::State& state) {
    showbench::sampled(state, "open_reading_connection", [&] {
        db::ReadingConnection connection(records->connection());
        db::FieldReader reader = connection.reader(*records->storedPlaceAt(1, "Photo"));
        uint8_t head[64];
        benchmark::DoNotOptimize(reader.readAt(0, head, sizeof head));
    });
}

BENCHMARK(BM_readahead_side_by_side)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kSamples);
BENCHMARK(BM_readahead_serial)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kSamples);
BENCHMARK(BM_one_thread)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kSamples);
BENCHMARK(BM_libjpeg_eighth_spread)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kSamples);
BENCHMARK(BM_open_reading_connection)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);

double medianOf(std::vector<double> values) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void printSummary() {
    std::printf("\n24 photo records read ahead and drawn as thumbnails, medians (load %s):\n",
                showbench::machineLoad().c_str());
    for (const char* row : {"readahead_side_by_side", "readahead_serial", "one_thread", "libjpeg_eighth_spread",
                            "open_reading_connection"})
        showbench::printRow(row, row);
    for (const char* row : {"readahead_side_by_side", "readahead_serial", "one_thread"})
        std::printf("  read ahead alone, %-24s %.1f ms\n", row, medianOf(readAheadMs[row]));
}

}  // namespace

int main(int argc, char** argv) {
    ProgramRun run(argc, argv, "quillmere-bench-read-ahead");
    if (const char* folder = std::getenv("QM_BENCH_PHOTOS")) {
        std::vector<std::string> paths;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().extension() == ".jpg") paths.push_back(entry.path());
        std::sort(paths.begin(), paths.end());
        for (size_t i = 0; i < paths.size() && photos.size() < size_t(kPage); ++i)
            photos.push_back(sys::readFile(paths[i]));
    }
    while (photos.size() < size_t(kPage)) photos.push_back(showbench::jpeg12mp());
    std::vector<showbench::Record> rows;
    for (size_t i = 0; i < photos.size(); ++i) {
        rows.push_back({"photo " + std::to_string(i + 1), "JPG", photos[i]});
        photoSizes.push_back(picture::LoadPictureFromBytes(photos[i]).pixelSize());
    }
    const std::string path = run.folder() + "/Quillmere.mdb";
    showbench::makeCatalogue(path, rows);
    db::Recordset rs;
    rs.open(db::Connection::openFile(path, resources::loadResString(resources::kDatabasePasswordResource)),
            "Select * from Pictures");
    records = &rs;
    run.runBenchmarks(argc, argv, printSummary);
}
