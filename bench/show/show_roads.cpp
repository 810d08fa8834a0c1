#include "show_roads.h"

#include <filesystem>

#include <QApplication>

#include <benchmark/benchmark.h>

#include "catalogue/main_window.h"
#include "codecs/libpng_memory_io.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/sys/files.h"
#include "platform/ui/forms.h"
#include "resources/resources.h"
#include "shell/module1.h"
#include "photo_mosaic.h"
#include "show_inputs.h"
#include "tools/picture_decoder.h"
#include "program_run.h"
#include "road_process.h"

namespace showbench {

namespace {

constexpr const char* kRoadFolder = "quillmere-bench-show-road";

void addRecord(db::Recordset& pictures, const Record& record) {
    const auto& [name, extent, bytes] = record;
    pictures.addNew();
    pictures.field("PhotoDescription").setValue(name);
    pictures.field("PhotoXtent").setValue(extent);
    pictures.field("PhotoSize").setValue(static_cast<int64_t>(bytes.size()));
    pictures.field("Photo").appendChunk(db::Bytes(bytes));
    pictures.update();
}

struct BigPicture {
    const char* name;
    std::string (*path)();
    const char* extent;
    const char* reference;  // "libpng", "libjpeg" or "read"
    int64_t width, height;
};

// Each format by the road its extension takes: PNG, TGA and TIFF the decoder road
// (TmpFile1.<ext>, the hidden decoder, TmpFile.bmp, the picture box), BMP, JPEG and GIF
// the bound road (the record's bytes through the platform loader).
const BigPicture kBigPictures[] = {
    {"png_16000x4000_zeros", [] { return oversizedPath("png-16000x4000-zeros.png"); }, "PNG", "libpng", 16000, 4000},
    {"png_8000x4000_translucent", [] { return oversizedPath("png-8000x4000-translucent.png"); }, "PNG", "libpng",
     8000, 4000},
    {"tga_rle32_8192sq_runs", [] { return oversizedPath("tga-rle32-8192-squared-runs.tga"); }, "TGA", "read", 8192,
     8192},
    {"tga32_8192sq_plain", [] { return oversizedPath("tga32-8192-squared-plain.tga"); }, "TGA", "read", 8192, 8192},
    {"tiff24_8192sq", [] { return big8192Path("tif"); }, "TIF", "read", 8192, 8192},
    {"bmp24_8192sq", [] { return big8192Path("bmp"); }, "BMP", "read", 8192, 8192},
    {"jpeg_8192sq", [] { return big8192Path("jpg"); }, "JPG", "libjpeg", 8192, 8192},
    {"jpeg_photo_4000x3000", [] { return photo12mpPath(0, Chroma::k420); }, "JPG", "libjpeg", 4000, 3000},
    {"gif_4096sq_plain", [] { return oversizedPath("gif-4096-squared-plain.gif"); }, "GIF", "read", 4096, 4096},
};

// The catalogue of a big picture's showing, made by the parent: its first record is a
// 1920x1080 BMP and its second the file.
std::string catalogueOf(const BigPicture& p) {
    return (std::filesystem::temp_directory_path() / (std::string("quillmere-bench-show-") + p.name + ".mdb"))
        .string();
}

// The child's road "show": the main window over a copy of that catalogue, measured from the
// move to the second record until the pane has painted it.
[[noreturn]] void showRoad(int argc, char** argv, const std::string& catalogue) {
    ProgramRun run(argc, argv, kRoadFolder);
    std::filesystem::copy_file(catalogue, run.folder() + "/Quillmere.mdb");
    Module1::Main();
    QApplication::processEvents();
    Form1& form = ui::forms<Form1>();
    const picture::Picture first = form.PictureCatalogue->Picture();
    // Loaded before, as after the program's first decoder-road showing: loading it decodes
    // once more.
    tools::Decoder();

    const benchsupport::RoadMeter meter;
    form.Adodc3.recordset().setAbsolutePosition(2);
    form.pComboCatalogue_Click();
    QApplication::processEvents();
    form.ImageCatalogue->widget()->repaint();
    const picture::Picture shown = form.PictureCatalogue->Picture();
    meter.finish(shown && !(shown == first) && !(shown == form.PicLogo->Picture()));
}

// The child's reference roads: "libpng" and "libjpeg" decode the file's bytes, "read"
// reads them.
[[noreturn]] void plainRoad(const std::string& kind, const std::string& file) {
    const benchsupport::RoadMeter meter;
    const std::vector<uint8_t> bytes = sys::readFile(file);
    bool read = !bytes.empty();
    std::vector<uint8_t> pixels;
    if (kind == "libpng") read = libpngmemory::decodeToBgra(bytes, pixels);
    if (kind == "libjpeg") decodeJpegBare(bytes, pixels);
    benchmark::DoNotOptimize(pixels.data());
    meter.finish(read);
}

double pictureMb(const BigPicture& p) { return double(p.width) * double(p.height) * 4 / 1e6; }

void bigShow(benchmark::State& state, const BigPicture* p) {
    const std::string catalogue = catalogueOf(*p);
    makeCatalogue(catalogue, {{"first", "BMP", bmp1080p()}, {"big", p->extent, sys::readFile(p->path())}});
    benchsupport::measureRoad(state, {"show", catalogue}, pictureMb(*p));
    std::filesystem::remove_all(std::filesystem::temp_directory_path() / kRoadFolder);
    std::filesystem::remove(catalogue);
}

void bigReference(benchmark::State& state, const BigPicture* p) {
    benchsupport::measureRoad(state, {p->reference, p->path()}, pictureMb(*p));
}

}  // namespace

void makeCatalogue(const std::string& path, const std::vector<Record>& records) {
    sys::writeFile(path, resources::templateCatalogue());
    db::Connection connection =
        db::Connection::openFile(path, resources::loadResString(resources::kDatabasePasswordResource));
    db::Recordset pictures;
    pictures.open(connection.share(), "Select * from Pictures");
    for (const Record& record : records) addRecord(pictures, record);
}

// Five runs each: the peaks that decide the goal are medians of five.
void registerBigPictures() {
    for (const BigPicture& p : kBigPictures) {
        benchmark::RegisterBenchmark((std::string(p.reference) + "_" + p.name).c_str(), bigReference, &p)
            ->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("show_") + p.name).c_str(), bigShow, &p)
            ->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
    }
}

void runRoad(int argc, char** argv) {
    if (argc != 4) return;
    const std::string road = argv[2];
    if (road == "show") showRoad(argc, argv, argv[3]);
    if (road == "libpng" || road == "libjpeg" || road == "read") plainRoad(road, argv[3]);
}

}  // namespace showbench
