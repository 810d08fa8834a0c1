// Saving a 12-megapixel photo (four corpus photos scaled up, bench/support), measured the
// way the user meets it, beside each reference library's own encode of the same pixels in
// the same run.
//
// The save dialog's road, from the click on "Save" (FormSaveAs::LabelButtomMenu_Click(0),
// through the form model on the offscreen platform) until the handler returns:
//   dialog_png_catalogue   ".png" and "Save to DataBase": the temporary file through the
//                          GDI+ stand-in's encoder, the new catalogue row, the main window's
//                          list rebuilt (showing its first row, a corpus photo stored before
//                          the run) and the new row shown. The goal: at most 0.5 x one libpng
//                          level-6 encode's wall time, and at most 1.5 x its processor time.
//   dialog_<type>_gallery  each of the five types into the gallery folder: the temporary
//                          file, then the copy (BMP and JPEG go through the platform's
//                          picture save and the picture-format control, as the dialog does).
// The GDI+ stand-in's encoders alone (GdipSaveImageToFile from a bitmap over the picture's
// memory, into a scratch file as the dialog's temporary files are), each beside its library
// (the goal: within 1.2 x):
//   gdiplus_bmp  / plain_write     the same bytes as the BMP file, written by the program's
//                                  own file writer (a temporary file renamed over the
//                                  target); stdio_write, fwrite over the old file, for
//                                  comparison
//   gdiplus_jpeg / libjpeg_q80     libjpeg-turbo at quality 80 from RGB rows (the stand-in
//                                  gets quality 80 as its parameter)
//   gdiplus_gif  / giflib          giflib's quantiser and writer from RGB planes
//   gdiplus_tiff / libtiff_lzw     libtiff, LZW, the stand-in's strip size, from RGB rows
//   gdiplus_png  / libpng_level6   libpng with every default (level 6, adaptive filters),
//                                  from RGB rows: the PNG goal's reference (the goal: within
//                                  0.2 x on a quiet machine, 0.25 x with every core busy)
//   gdiplus_png  / libdeflate_l6_1thread  libdeflate at level 6 on one thread over the same
//                                  filtered scan lines as our file's (made before the
//                                  clock), its zlib stream written with stdio: what a
//                                  single-threaded deflate of the same bytes costs
// The PNG rows again on a noisy photo (the photo with -8..8 on every sample,
// bench/support), *_noisy; a size table after the run gives the PNG files' bytes, ours over
// libpng's (the goal: at most 1.01).
// References get their rows ready-made before the clock starts and write their files
// themselves (stdio), the BMP's excepted.
//
// Each group (a reference and the roads measured against it) takes 5 samples (PNG) or 11: each
// sample runs every member once, in an order that turns round from one sample to the next,
// so that all of them meet the same load on a shared machine. Wall time and the processor
// time of the whole process (all its threads) are taken per run; the table after the run
// gives their medians, ours beside the reference, with the threads each side may use
// (ours: the row-band pool's; the libraries: one) and the load average before and after.

// Figures (Release, the shared 8-core machine, other engineers' builds running; ms of wall
// time, ours over libpng level 6):
//   with stress-ng --cpu 8 over the whole run (no core idle), load 30-36:
//     gdiplus_png 1784 / 18382 = 0.10, noisy 1656 / 10867 = 0.15; dialog_png_catalogue 0.16,
//     dialog_png_gallery 0.14. With the blocks handed out as one band a thread (before), the
//     same conditions gave gdiplus_png 0.38 and the dialog 0.39 and 0.46.
//   without our stress-ng, load 13: gdiplus_png 635 / 3666 = 0.17, noisy 358 / 1575 = 0.23;
//     load 30-37 (another engineer's stress-ng on every core): 0.20 and 0.40.
//   Files: photo 11,021,986 bytes against libpng's 11,006,790 (1.0014), noisy photo
//   21,480,827 against 21,504,979 (0.9989); Paeth on every row had made the noisy file 5.4 %
//   larger.
// Where other sessions keep every core busy, the kernel shares the processor out per session,
// and the wall time follows our processor time (0.35 of libpng's on the photo, 0.46-0.52 on
// the noisy one) more than our threads.

#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QImage>
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <libdeflate.h>
#include <png.h>

#include "catalogue/main_window.h"
#include "platform/db/recordset.h"
#include "image/cImage32.h"
#include "photo_picture.h"
#include "platform/deflate/scanline_filters.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/sys/files.h"
#include "platform/sys/memory.h"
#include "platform/sys/row_bands.h"
#include "platform/ui/forms.h"
#include "platform/ui/picture_conversion.h"
#include "platform/ui/recording_services.h"
#include "program_run.h"
#include "shell/module1.h"
#include "thread_use.h"
#include "tools/save_dialog.h"

// Last: jpeglib.h defines TRUE and FALSE, which gdi.h declares as constants.
#include <jpeglib.h>

namespace {

// Samples of the PNG group, whose reference takes seconds, and of the others, whose
// figures the file system's moods move more.
constexpr int kPngSamples = 5, kSamples = 11;
constexpr int kWidth = benchsupport::kPhotoWidth, kHeight = benchsupport::kPhotoHeight;
constexpr int kJpegQuality = 80;
std::string g_folder;

// The references' pictures and files lie in huge pages, as our encoders' buffers do: on a
// virtual machine, reading tens of megabytes through 4 KB pages cost some writes several
// times their time.
using Bytes = std::vector<uint8_t, sys::BlockAllocator<uint8_t>>;

Bytes bytes(size_t n) {
    Bytes b;
    b.reserve(sys::hugePageCapacity(n));
    b.resize(n);
    return b;
}

// ---- the pictures ---------------------------------------------------------------------------

enum class Shot { Photo, Noisy };

// The photo (or its noisy copy) top row first, as the dialog's picture box and the GDI+
// bitmap hold it.
const QImage& photo(Shot shot = Shot::Photo) {
    static const auto make = [](const cImage32& p) {
        QImage q(kWidth, kHeight, QImage::Format_RGB32);
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(q.scanLine(y), p.BitsPointer() + size_t(kHeight - 1 - y) * kWidth * 4, size_t(kWidth) * 4);
        return q;
    };
    static const QImage photo = make(benchsupport::photoPicture());
    static const QImage noisy = make(benchsupport::noisyPhotoPicture());
    return shot == Shot::Photo ? photo : noisy;
}

const Bytes& rgbRows(Shot shot = Shot::Photo) {
    static const auto make = [](Shot s) {
        Bytes out = bytes(size_t(kWidth) * kHeight * 3);
        for (int y = 0; y < kHeight; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(photo(s).constScanLine(y));
            for (int x = 0; x < kWidth; ++x) {
                uint8_t* p = &out[(size_t(y) * kWidth + x) * 3];
                p[0] = uint8_t(qRed(row[x])), p[1] = uint8_t(qGreen(row[x])), p[2] = uint8_t(qBlue(row[x]));
            }
        }
        return out;
    };
    static const Bytes photoRows = make(Shot::Photo), noisyRows = make(Shot::Noisy);
    return shot == Shot::Photo ? photoRows : noisyRows;
}

const uint8_t* rgbRow(int y, Shot shot = Shot::Photo) { return &rgbRows(shot)[size_t(y) * kWidth * 3]; }

// The scan lines of our PNG file: each row's filter chosen as the GDI+ stand-in chooses it.
const flate::LargeBuffer& scanLines(Shot shot) {
    static const auto make = [](Shot s) {
        return flate::PngFilterScanlines(rgbRows(s).data(), size_t(kWidth) * 3, kHeight, 3,
                                         flate::PngFilterChoiceLeastSignedSum);
    };
    static const flate::LargeBuffer photoLines = make(Shot::Photo), noisyLines = make(Shot::Noisy);
    return shot == Shot::Photo ? photoLines : noisyLines;
}

std::string suffix(Shot shot) { return shot == Shot::Photo ? "" : "_noisy"; }

// ---- samples and the table ------------------------------------------------------------------

double nowMs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Figures {
    double wallMs = -1, cpuMs = -1;
    int threads = 0;     // the most the road may use
    double ran = 0;      // the threads that ran during a run, median
    int64_t bytes = -1;  // the file's size after the last run, where the road names its file
    int samples = 0;
};

std::map<std::string, Figures>& figures() {
    static std::map<std::string, Figures> f;
    return f;
}

// One road measured: its name, the threads it may use, one run of it (false: it failed),
// and the file it writes, whose size the table gives ("": none).
struct Road {
    std::string name;
    int threads;
    std::function<bool()> once;
    std::string file = "";
};

// A reference and the roads measured against it. Each iteration runs every one of them once,
// in an order that turns round from one iteration to the next, so that all of them meet the
// same load on a shared machine; wall time and the processor time of the whole process are
// taken per run. Medians go to the counters and the table.
void measureGroup(benchmark::State& state, const std::vector<Road>& roads) {
    std::vector<std::vector<double>> wall(roads.size()), cpu(roads.size()), ran(roads.size());
    size_t turn = 0;
    for (auto _ : state) {
        double total = 0;
        for (size_t k = 0; k < roads.size(); ++k) {
            const size_t r = (k + turn) % roads.size();
            const ThreadUse use;
            const double w0 = nowMs(CLOCK_MONOTONIC), c0 = nowMs(CLOCK_PROCESS_CPUTIME_ID);
            const bool ok = roads[r].once();
            const double w1 = nowMs(CLOCK_MONOTONIC), c1 = nowMs(CLOCK_PROCESS_CPUTIME_ID);
            ran[r].push_back(use.threadsThatRan());
            if (!ok) {
                state.SkipWithError((roads[r].name + " failed").c_str());
                return;
            }
            wall[r].push_back(w1 - w0);
            cpu[r].push_back(c1 - c0);
            total += w1 - w0;
        }
        state.SetIterationTime(total / 1e3);
        ++turn;
    }
    for (size_t r = 0; r < roads.size(); ++r) {
        Figures& f = figures()[roads[r].name];
        const int64_t size = roads[r].file.empty() ? -1 : int64_t(sys::fileSize(roads[r].file));
        f = {median(wall[r]), median(cpu[r]), roads[r].threads, median(ran[r]), size, int(wall[r].size())};
        state.counters[roads[r].name + "_ms"] = f.wallMs;
        state.counters[roads[r].name + "_cpu"] = f.cpuMs;
    }
}

std::string loadAverage() {
    double load[3] = {-1, -1, -1};
    getloadavg(load, 3);
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", load[0], load[1], load[2]);
    return text;
}

std::string g_loadBefore;

void printTable() {
    std::printf("\nMedians of %d samples (PNG: %d), 12-megapixel photo (and noisy photo); load before %s, after %s; %d cores\n",
                kSamples, kPngSamples, g_loadBefore.c_str(), loadAverage().c_str(), sys::rowBandThreads());
    std::printf("%-22s %-27s %9s %9s %7s %9s %9s %7s %13s\n", "ours", "reference", "ours_ms", "ref_ms", "wall",
                "ours_cpu", "ref_cpu", "cpu", "threads");
    const struct {
        const char* ours;
        const char* reference;
        const char* goal;
    } rows[] = {
        {"dialog_png_catalogue", "libpng_level6", "goal: wall <= 0.5, cpu <= 1.5"},
        {"dialog_png_gallery", "libpng_level6", ""},
        {"gdiplus_png", "libpng_level6", "goal: wall <= 0.2 (0.25 on a busy machine)"},
        {"gdiplus_png", "libdeflate_l6_1thread", ""},
        {"gdiplus_png_noisy", "libpng_level6_noisy", "goal: wall <= 0.2 (0.25 on a busy machine)"},
        {"gdiplus_png_noisy", "libdeflate_l6_1thread_noisy", ""},
        {"gdiplus_bmp", "plain_write", "goal: wall <= 1.2"},
        {"gdiplus_bmp", "stdio_write", ""},
        {"gdiplus_jpeg", "libjpeg_q80", "goal: wall <= 1.2"},
        {"gdiplus_gif", "giflib", "goal: wall <= 1.2"},
        {"gdiplus_tiff", "libtiff_lzw", "goal: wall <= 1.2"},
        {"dialog_bmp_gallery", "plain_write", ""},
        {"dialog_jpg_gallery", "libjpeg_q80", ""},
        {"dialog_gif_gallery", "giflib", ""},
        {"dialog_tif_gallery", "libtiff_lzw", ""},
    };
    const auto ms = [](double v) {
        char text[32];
        if (v < 0) return std::string("missing");
        std::snprintf(text, sizeof text, "%.0f", v);
        return std::string(text);
    };
    const auto ratio = [](double a, double b) {
        char text[32];
        if (a < 0 || b <= 0) return std::string("missing");
        std::snprintf(text, sizeof text, "%.2f", a / b);
        return std::string(text);
    };
    for (const auto& r : rows) {
        const Figures ours = figures().count(r.ours) ? figures()[r.ours] : Figures{};
        const Figures ref = figures().count(r.reference) ? figures()[r.reference] : Figures{};
        if (ours.samples == 0 && ref.samples == 0) continue;  // filtered out
        char threads[48];
        std::snprintf(threads, sizeof threads, "%d (%.0f)/%d (%.0f)", ours.threads, ours.ran, ref.threads, ref.ran);
        std::printf("%-22s %-27s %9s %9s %7s %9s %9s %7s %13s  %s\n", r.ours, r.reference, ms(ours.wallMs).c_str(),
                    ms(ref.wallMs).c_str(), ratio(ours.wallMs, ref.wallMs).c_str(), ms(ours.cpuMs).c_str(),
                    ms(ref.cpuMs).c_str(), ratio(ours.cpuMs, ref.cpuMs).c_str(), threads, r.goal);
    }
    std::printf("(wall and cpu: ours over the reference; threads: ours/reference, each the most it may use "
                "and, in brackets, the median of those that ran)\n");
    std::printf("\nPNG files (bytes)\n%-8s %12s %12s %12s %8s\n", "picture", "gdiplus_png", "libpng_level6",
                "libdeflate_1t", "ours/L6");
    for (const Shot shot : {Shot::Photo, Shot::Noisy}) {
        const std::string end = suffix(shot);
        const Figures ours = figures()["gdiplus_png" + end], l6 = figures()["libpng_level6" + end],
                      one = figures()["libdeflate_l6_1thread" + end];
        if (ours.bytes <= 0 || l6.bytes <= 0) continue;
        std::printf("%-8s %12lld %12lld %12lld %8.4f  goal: <= 1.01\n", shot == Shot::Photo ? "photo" : "noisy",
                    (long long)ours.bytes, (long long)l6.bytes, (long long)one.bytes,
                    double(ours.bytes) / double(l6.bytes));
    }
}

// ---- the dialog -------------------------------------------------------------------------------

// The click on "Save" with the type box `type` ticked and the destination chosen, under a
// name of its own; a message (a failure, or the name taken) counts as a failed road.
Road dialogRoad(const std::string& name, int type, bool catalogue) {
    return {name, sys::rowBandThreads(), [type, catalogue] {
                static int saves = 0;
                FormSaveAs& dialog = ui::loaded<FormSaveAs>();
                for (int i = 0; i < 5; ++i) dialog.CheckFileExt[i]->setValue(i == type ? 1 : 0);
                dialog.OptionSave[catalogue ? 0 : 1]->setValue(true);
                dialog.TxtFileName->setText(QString("bench %1").arg(++saves));
                const size_t told = ui::RecordingServices::shared().msgBoxes.size();
                dialog.LabelButtomMenu_Click(0);
                return ui::RecordingServices::shared().msgBoxes.size() == told;
            }};
}

// The dialog holds the photo, as an edit window hands its result over; the catalogue holds
// one corpus photo as its first row, which the main window shows when the dialog has it
// rebuild its list.
void prepareDialog() {
    FormSaveAs& dialog = ui::loaded<FormSaveAs>();
    dialog.PictureSave->setPicture(ui::PictureFromImage(photo()));
    const std::string first = std::string(QM_CORPORA_DIR) + "/photos/IMG0003.jpg";
    db::Recordset& rs = ui::loaded<Form1>().Adodc3.recordset();
    rs.addNew();
    rs.field("PhotoDescription").setValue(std::string("Corpus photo"));
    rs.field("PhotoXtent").setValue(std::string("JPG"));
    rs.field("PhotoSize").setValue(static_cast<int64_t>(sys::fileSize(first)));
    rs.field("Date").setValue(db::Date{2026, 1, 1});
    rs.field("Photo").appendChunkFromFile(first);
    rs.update();
    ui::loaded<Form1>().CmdPictures_Click();
}

// ---- the GDI+ stand-in's encoders ---------------------------------------------------------------

gdiplus::CLSID encoderFor(const std::u16string& mime) {
    gdiplus::UINT count = 0, size = 0;
    gdiplus::GdipGetImageEncodersSize(&count, &size);
    std::vector<gdiplus::ImageCodecInfo> list(size / sizeof(gdiplus::ImageCodecInfo) + 1);
    gdiplus::GdipGetImageEncoders(count, size, list.data());
    for (gdiplus::UINT i = 0; i < count; ++i)
        if (list[i].MimeType == mime) return list[i].Clsid;
    std::fprintf(stderr, "bench_save: no encoder for a MIME type\n");
    std::exit(1);
}

// A GDI+ bitmap over the photo's memory (opaque RGB32 is premultiplied as it stands), in a
// session of its own that lasts the run.
gdiplus::GpBitmap* photoBitmap(Shot shot = Shot::Photo) {
    static const auto make = [](Shot s) {
        static gdiplus::Token token = 0;
        if (!token) {
            gdiplus::GdiplusStartupInput input{};
            input.GdiplusVersion = 1;
            gdiplus::GdiplusStartup(&token, &input, nullptr);
        }
        static QImage pixels[2];
        pixels[int(s)] = photo(s).copy();
        gdiplus::GpBitmap* made = nullptr;
        gdiplus::GdipCreateBitmapFromScan0(kWidth, kHeight, int(pixels[int(s)].bytesPerLine()),
                                           gdiplus::PixelFormat32bppPARGB, pixels[int(s)].bits(), &made);
        return made;
    };
    static gdiplus::GpBitmap* const photoMap = make(Shot::Photo);
    static gdiplus::GpBitmap* const noisyMap = make(Shot::Noisy);
    return shot == Shot::Photo ? photoMap : noisyMap;
}

// GdipSaveImageToFile into a scratch file, as the dialog's temporary files are written.
Road gdiplusRoad(const std::string& name, const std::u16string& mime, const std::string& file,
                 Shot shot = Shot::Photo) {
    const std::string path = g_folder + "/" + file;
    sys::markScratchFile(path);
    return {name, sys::rowBandThreads(), [mime, shot, wide = QString::fromStdString(path).toStdU16String()] {
                const gdiplus::CLSID clsid = encoderFor(mime);
                int32_t quality = kJpegQuality;
                gdiplus::EncoderParameters params{
                    1, {{gdiplus::EncoderQuality, 1, gdiplus::EncoderParameterValueTypeLong, &quality}}};
                return gdiplus::GdipSaveImageToFile(photoBitmap(shot), wide.c_str(), &clsid,
                                                    mime == u"image/jpeg" ? &params : nullptr) == gdiplus::Ok;
            },
            path};
}

// ---- references ---------------------------------------------------------------------------------

bool writeWithStdio(const std::string& path, const uint8_t* data, size_t size) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    const bool ok = std::fwrite(data, 1, size, out) == size;
    return std::fclose(out) == 0 && ok;
}

// The bytes of the BMP file the stand-in writes of the opaque photo: 24 bits, bottom-up.
const Bytes& bmpFile() {
    static const Bytes file = [] {
        const size_t rowBytes = size_t(kWidth) * 3;  // a multiple of 4
        Bytes file = bytes(54 + rowBytes * kHeight);
        for (int y = 0; y < kHeight; ++y) {
            uint8_t* d = &file[54 + size_t(kHeight - 1 - y) * rowBytes];
            const uint8_t* s = rgbRow(y);
            for (int x = 0; x < kWidth; ++x)
                d[3 * x] = s[3 * x + 2], d[3 * x + 1] = s[3 * x + 1], d[3 * x + 2] = s[3 * x];
        }
        return file;
    }();
    return file;
}

// The same bytes written as every file of the program is (sys::writeFile: a temporary file
// renamed over the target; a scratch file, as the stand-in's here, is not flushed to disk).
Road plainWrite() {
    const std::string path = g_folder + "/reference.bmp";
    sys::markScratchFile(path);
    return {"plain_write", 1, [path] {
                sys::writeFile(path, bmpFile());
                return true;
            }};
}

// And with stdio over the old file, which costs the file system less than a new file and a
// rename.
Road stdioWrite() {
    return {"stdio_write", 1,
            [] { return writeWithStdio(g_folder + "/reference_stdio.bmp", bmpFile().data(), bmpFile().size()); }};
}

Road libjpeg() {
    return {"libjpeg_q80", 1, [] {
                jpeg_compress_struct info{};
                jpeg_error_mgr errors{};
                info.err = jpeg_std_error(&errors);
                jpeg_create_compress(&info);
                unsigned char* buffer = nullptr;
                unsigned long size = 0;
                jpeg_mem_dest(&info, &buffer, &size);
                info.image_width = kWidth, info.image_height = kHeight, info.input_components = 3;
                info.in_color_space = JCS_RGB;
                jpeg_set_defaults(&info);
                jpeg_set_quality(&info, kJpegQuality, TRUE);
                jpeg_start_compress(&info, TRUE);
                while (info.next_scanline < info.image_height) {
                    JSAMPROW row = const_cast<uint8_t*>(rgbRow(int(info.next_scanline)));
                    jpeg_write_scanlines(&info, &row, 1);
                }
                jpeg_finish_compress(&info);
                jpeg_destroy_compress(&info);
                const bool ok = writeWithStdio(g_folder + "/reference.jpg", buffer, size);
                std::free(buffer);
                return ok;
            }};
}

Road giflib() {
    struct Planes {
        Bytes red, green, blue;
    };
    static const Planes planes = [] {
        const Bytes& rgb = rgbRows();
        const size_t n = size_t(kWidth) * kHeight;
        Planes p{bytes(n), bytes(n), bytes(n)};
        for (size_t i = 0; i < p.red.size(); ++i)
            p.red[i] = rgb[3 * i], p.green[i] = rgb[3 * i + 1], p.blue[i] = rgb[3 * i + 2];
        return p;
    }();
    return {"giflib", 1, [] {
                int colours = 256;
                GifColorType palette[256];
                Bytes indices = bytes(planes.red.size());
                if (GifQuantizeBuffer(kWidth, kHeight, &colours, const_cast<uint8_t*>(planes.red.data()),
                                      const_cast<uint8_t*>(planes.green.data()), const_cast<uint8_t*>(planes.blue.data()),
                                      indices.data(), palette) != GIF_OK)
                    return false;
                int error = 0;
                GifFileType* gif = EGifOpenFileName((g_folder + "/reference.gif").c_str(), false, &error);
                if (!gif) return false;
                ColorMapObject* map = GifMakeMapObject(256, palette);
                bool ok = EGifPutScreenDesc(gif, kWidth, kHeight, 8, 0, map) == GIF_OK &&
                          EGifPutImageDesc(gif, 0, 0, kWidth, kHeight, false, nullptr) == GIF_OK;
                for (int y = 0; ok && y < kHeight; ++y)
                    ok = EGifPutLine(gif, &indices[size_t(y) * kWidth], kWidth) == GIF_OK;
                GifFreeMapObject(map);
                return EGifCloseFile(gif, &error) == GIF_OK && ok;
            }};
}

Road libtiff() {
    return {"libtiff_lzw", 1, [] {
                TIFF* tif = TIFFOpen((g_folder + "/reference.tif").c_str(), "w");
                if (!tif) return false;
                TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kWidth);
                TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kHeight);
                TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
                TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
                TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
                TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
                TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
                TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
                TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));  // as the stand-in
                bool ok = true;
                for (int y = 0; ok && y < kHeight; ++y)
                    ok = TIFFWriteScanline(tif, const_cast<uint8_t*>(rgbRow(y)), y, 0) >= 0;
                TIFFClose(tif);
                return ok;
            }};
}

Road libpng(Shot shot = Shot::Photo) {
    const std::string path = g_folder + "/reference" + suffix(shot) + ".png";
    return {"libpng_level6" + suffix(shot), 1, [path, shot] {
                FILE* out = std::fopen(path.c_str(), "wb");
                if (!out) return false;
                png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
                png_infop info = png_create_info_struct(png);
                if (setjmp(png_jmpbuf(png))) {
                    png_destroy_write_struct(&png, &info);
                    std::fclose(out);
                    return false;
                }
                png_init_io(png, out);
                png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                             PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
                png_write_info(png, info);
                for (int y = 0; y < kHeight; ++y) png_write_row(png, rgbRow(y, shot));
                png_write_end(png, nullptr);
                png_destroy_write_struct(&png, &info);
                return std::fclose(out) == 0;
            },
            path};
}

Road libdeflateOneThread(Shot shot) {
    const std::string path = g_folder + "/reference" + suffix(shot) + ".zlib";
    return {"libdeflate_l6_1thread" + suffix(shot), 1, [path, shot] {
                const flate::LargeBuffer& lines = scanLines(shot);
                libdeflate_compressor* compressor = libdeflate_alloc_compressor(6);
                if (!compressor) return false;
                Bytes stream = bytes(libdeflate_zlib_compress_bound(compressor, lines.size()));
                const size_t size =
                    libdeflate_zlib_compress(compressor, lines.data(), lines.size(), stream.data(), stream.size());
                libdeflate_free_compressor(compressor);
                return size > 0 && writeWithStdio(path, stream.data(), size);
            },
            path};
}

void registerAll() {
    const auto add = [](const char* name, std::vector<Road> (*roads)()) {
        benchmark::RegisterBenchmark(name, [roads](benchmark::State& state) { measureGroup(state, roads()); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(std::string(name).starts_with("png") ? kPngSamples : kSamples);
    };
    add("png", [] {
        return std::vector<Road>{libpng(), libdeflateOneThread(Shot::Photo), dialogRoad("dialog_png_catalogue", 3, true),
                                 dialogRoad("dialog_png_gallery", 3, false),
                                 gdiplusRoad("gdiplus_png", u"image/png", "gdiplus.png")};
    });
    add("png_noisy", [] {
        return std::vector<Road>{libpng(Shot::Noisy), libdeflateOneThread(Shot::Noisy),
                                 gdiplusRoad("gdiplus_png_noisy", u"image/png", "gdiplus_noisy.png", Shot::Noisy)};
    });
    add("bmp", [] {
        return std::vector<Road>{plainWrite(), stdioWrite(), gdiplusRoad("gdiplus_bmp", u"image/bmp", "gdiplus.bmp"),
                                 dialogRoad("dialog_bmp_gallery", 0, false)};
    });
    add("jpeg", [] {
        return std::vector<Road>{libjpeg(), gdiplusRoad("gdiplus_jpeg", u"image/jpeg", "gdiplus.jpg"),
                                 dialogRoad("dialog_jpg_gallery", 1, false)};
    });
    add("gif", [] {
        return std::vector<Road>{giflib(), gdiplusRoad("gdiplus_gif", u"image/gif", "gdiplus.gif"),
                                 dialogRoad("dialog_gif_gallery", 2, false)};
    });
    add("tiff", [] {
        return std::vector<Road>{libtiff(), gdiplusRoad("gdiplus_tiff", u"image/tiff", "gdiplus.tif"),
                                 dialogRoad("dialog_tif_gallery", 4, false)};
    });
}

}  // namespace

int main(int argc, char** argv) {
    sys::keepFreedPictureMemory();  // as the program does
    ProgramRun run(argc, argv, "quillmere-bench-save");
    g_folder = run.folder();
    run.writeTemplateCatalogue();
    Module1::Main();
    for (const Shot shot : {Shot::Photo, Shot::Noisy})  // made before any clock starts
        photo(shot), rgbRows(shot), scanLines(shot), photoBitmap(shot);
    bmpFile();
    prepareDialog();
    registerAll();
    g_loadBefore = loadAverage();
    run.runBenchmarks(argc, argv, printTable);
}
