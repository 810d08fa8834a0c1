// Our metafile player against reference renderings of the corpus under
// tests/fixtures/metafile_corpus: real/ holds files other programs wrote (Inkscape,
// LibreOffice, Wine's implementation of the system's own metafile recording, and the others
// its LICENSES.md names), records/
// small files of our own builder. Each metafile has its reference PNG beside it
// (name.emf.png), rendered by scripts/metafile-reference/render-fixtures, whose size is the
// size we render at. The test prints one line per file and the figures.
//
//   QM_CORPUS_DUMP=/dir   writes /dir/<file>/ours.png, ref.png and diff.png per file
//                         (diff: red where ours adds, blue where ours leaves out)
//   QM_CORPUS_MATCH=text  only the files whose path holds the text; prints, judges nothing

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

#include <QFont>
#include <QFontMetricsF>
#include <QRawFont>
#include <gtest/gtest.h>

#include "image_difference.h"
#include "oracles.h"
#include "platform/gdi/dib_surface.h"
#include "platform/gdi/qt_fonts.h"
#include "platform/picture/metafile/metafile_builder.h"
#include "platform/picture/metafile/record_types.h"
#include "platform/picture/picture.h"
#include "platform/picture/picture_object.h"
#include "png_files.h"

namespace picture::test {
namespace {

namespace fs = std::filesystem;

constexpr double kWithin = 0.02;    // a file this close counts as right
constexpr double kFarthest = 0.05;  // no real file may be farther
constexpr double kShareOfRealFilesWithin = 0.95;  // of each producer's files of each format

// Folders of producers whose files show faults of the player that are being mended: their
// figures are printed but not judged until this is turned on, once those mends are merged.
constexpr bool kJudgeNewFolders = true;
const char* const kNewFolders[] = {"real/office/", "real/recorded/"};

// Files whose reference rendering the format documents show to be wrong, or that differ
// only where the documents leave the choice open, each with why.
// Paths are relative to the corpus folder ("real/clipart/x.inkscape.emf").
struct ReferenceWrong {
    const char* file;
    const char* why;
};
// The reference keeps the current brush or pen where META_RESTOREDC brings back one that was
// deleted while the saved state held it. The system keeps such an object alive until the state
// is restored, and for each of these drawings the reference's own rendering of its EMF export
// agrees with our rendering of the WMF (within 2.3 %).
constexpr const char* kRestoredObject = "the reference drops a brush or pen that META_RESTOREDC restores";

constexpr const char* kTurnedTextDownThePage =
    "the reference moves turned top-aligned text down the page by its ascent, not across its own baseline";
constexpr const char* kInterpolatedHalftone =
    "the reference interpolates two source pixels where HALFTONE averages the block it shrinks";
constexpr const char* kKeepsDefaultPalette = "the reference keeps the default palette after META_SELECTPALETTE";
constexpr const char* kLeadByteTakesItsTrail =
    "the reference reads the byte after a lead byte as its trail even where the pair makes no character of the code page's table";

const std::vector<ReferenceWrong> kReferenceWrong = {
    {"real/charts/donut.libreoffice.wmf", kRestoredObject},
    {"real/clipart/australia_capital_territory.libreoffice.wmf", kRestoredObject},
    {"real/clipart/bus_lane.libreoffice.wmf", kRestoredObject},
    {"real/clipart/do_not_enter_sign_01.libreoffice.wmf", kRestoredObject},
    {"real/clipart/eraser.libreoffice.wmf", kRestoredObject},
    {"real/clipart/fancy_red_button_matt_to_01.libreoffice.wmf", kRestoredObject},
    {"real/clipart/pen_01.libreoffice.wmf", kRestoredObject},
    {"real/clipart/san_marino.libreoffice.wmf", kRestoredObject},
    {"real/clipart/spain.libreoffice.wmf", kRestoredObject},
    {"real/clipart/wizard.libreoffice.wmf", kRestoredObject},
    {"real/clipart/yet_another_chess_game_01.libreoffice.wmf", kRestoredObject},
    {"real/drawings/gradients.libreoffice.wmf", kRestoredObject},
    {"real/drawings/hatches-bitmaps.libreoffice.wmf", kRestoredObject},
    {"real/office/budget-1.libreoffice.wmf", kRestoredObject},
    {"real/office/sales-1.libreoffice.wmf", kRestoredObject},
    {"real/office/sales-2.libreoffice.wmf", kRestoredObject},
    {"real/office/sales-3.libreoffice.wmf", kRestoredObject},
    {"real/office/spending-1.libreoffice.wmf", kRestoredObject},
    {"real/clipart/barcode_ean13.libreoffice.wmf", "the reference drops restored brushes and draws one black block; the drawing's bars are there"},
    {"real/clipart/pattern-puzzle-jigsaw-2.libreoffice.wmf", "the reference drops the restored pen and draws one piece of the drawing's grid"},
    {"real/recorded/mono_pattern.wine.emf", "the reference lays out EMR_CREATEMONOBRUSH's 8 x 8 bits wrongly: a line every 8 rows where they make bricks"},
    {"real/recorded/justified_text.wine.wmf", "the reference plays no META_SETTEXTJUSTIFICATION, which spreads a line's extra room over its spaces"},
    {"real/recorded/ole_icon.wine.wmf", "the reference inverts the icon that META_DIBSTRETCHBLT draws by its mask (SRCAND) and colours (SRCINVERT); it draws the EMF twin's EMR_STRETCHBLTs as we do"},
    {"real/recorded/stretch_halftone.wine.emf", "the reference does not average in HALFTONE, which gives each pixel the average colour of its block of source pixels"},
    {"real/recorded/stretch_halftone.wine.wmf", "the reference does not average in HALFTONE, which gives each pixel the average colour of its block of source pixels"},
    {"real/recorded/text_fan.wine.emf", kTurnedTextDownThePage},
    {"real/recorded/text_sheared.wine.emf", kTurnedTextDownThePage},
    {"real/recorded/symbol_fonts.wine.emf", "the reference has no Wingdings, Webdings or Symbol face and draws boxes for their characters"},
    {"real/recorded/symbol_fonts.wine.wmf", "the reference has no Wingdings, Webdings or Symbol face and draws boxes for their characters"},
    {"real/libemf/metric-mapping.libemf.emf",
     "the reference maps MM_LOMETRIC at its own 96 DPI, not at the header's reference device (1024 pixels in 320 mm), and overflows the frame"},
    {"records/emf_text_small.emf", "the reference plays no EMR_SMALLTEXTOUT"},
    {"records/emf_transparentblt.emf", "the reference plays no EMR_TRANSPARENTBLT"},
    {"records/emf_plgblt.emf", "the reference fills the parallelogram's box black instead of mapping the bitmap"},
    {"records/emf_pattern_brushes.emf", "the reference draws EMR_CREATEMONOBRUSH in its bitmap's colours, not the text and background colours"},
    {"records/emf_text_a_symbol.emf", "the reference has no Symbol font and draws boxes for its characters"},
    {"records/emf_text_a_thai.emf", "the reference decodes Thai text by the Western code page when the face is missing"},
    {"records/wmf_old_bitmap_blits.wmf", "the reference plays no META_BITBLT or META_STRETCHBLT with a device-dependent bitmap"},
    {"records/wmf_pattern_brushes.wmf", "the reference plays no META_CREATEPATTERNBRUSH, so the ellipse keeps the DIB brush"},
    {"records/wmf_region_clip_and_offset.wmf", "the reference plays no META_SELECTCLIPREGION"},
    {"records/wmf_text_spacing.wmf", "the reference plays no META_SETTEXTJUSTIFICATION"},
    {"records/wmf_blits_without_bitmap.wmf", "the reference plays no META_BITBLT or META_DIBSTRETCHBLT without a bitmap"},
    {"records/wmf_palette_indices.wmf", kKeepsDefaultPalette},
    {"records/wmf_palette_colours.wmf", kKeepsDefaultPalette},
    {"records/wmf_palette_changes.wmf", kKeepsDefaultPalette},
    {"records/emf_stretch_mode_halftone.emf", kInterpolatedHalftone},
    {"records/wmf_stretch_mode_halftone.wmf", kInterpolatedHalftone},
    {"records/emf_text_a_double_byte_edges.emf", kLeadByteTakesItsTrail},
    {"records/wmf_text_double_byte_edges.wmf", kLeadByteTakesItsTrail},
    {"records/emf_text_office_faces.emf", "the reference lacks Century Gothic, Book Antiqua and Arial Narrow and draws them in one sans face"},
    {"records/emf_text_wingdings_webdings.emf", "the reference has no Wingdings or Webdings face and draws boxes for their characters"},
    {"records/emf_text_world_sheared.emf",
     "the reference fills and clips to the box of the rectangle's two mapped corners, not to the parallelogram the world transform makes of it"},
    {"records/emf_text_world_top_bottom_and_position.emf",
     "the reference moves turned text to its top or bottom down the page, not across its own baseline, and leaves the current position at the text's start"},
};

const char* referenceWrong(const std::string& relative) {
    for (const ReferenceWrong& r : kReferenceWrong)
        if (relative == r.file) return r.why;
    return nullptr;
}

std::string corpusFolder() { return fixture("metafile_corpus"); }

// Every .emf and .wmf under the folder, relative to the corpus folder, sorted.
std::vector<std::string> metafilesUnder(const std::string& sub) {
    std::vector<std::string> out;
    const fs::path root = corpusFolder();
    std::error_code error;
    if (!fs::is_directory(root / sub, error)) return out;
    for (const auto& e : fs::recursive_directory_iterator(root / sub)) {
        const std::string ext = e.path().extension().string();
        if (e.is_regular_file() && (ext == ".emf" || ext == ".wmf"))
            out.push_back(fs::relative(e.path(), root).generic_string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

Rgba white(int width, int height) {
    return Rgba{width, height, std::vector<uint8_t>(size_t(width) * height * 4, 255)};
}

// The picture played upright into a 32-bpp DIB of the size, prefilled with white; a
// playback that did not reach the end says why in `trouble`.
Rgba render(const Picture& picture, int width, int height, std::string& trouble) {
    gdi::DibSurface surface(width, height, 32);
    if (!surface.valid()) {
        trouble = "no DIB section";
        return white(width, height);
    }
    for (int y = 0; y < height; ++y) std::fill_n(reinterpret_cast<uint32_t*>(surface.row(y)), width, 0xFFFFFFFFu);
    std::string stopped;
    if (!detail::renderMetafile(*detail::PictureAccess::object(picture), surface.dc(), 0, 0, width, height, 0,
                                picture.Height(), picture.Width(), -picture.Height(), &stopped))
        trouble = "Render returned false";
    else if (!stopped.empty())
        trouble = "playback stopped: " + stopped;
    Rgba out{width, height, std::vector<uint8_t>(size_t(width) * height * 4)};
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = surface.row(y);  // B, G, R, A
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &out.pixels[(size_t(y) * width + x) * 4];
            p[0] = row[x * 4 + 2], p[1] = row[x * 4 + 1], p[2] = row[x * 4], p[3] = 255;
        }
    }
    return out;
}

struct FileResult {
    std::string file;  // relative to the corpus folder
    int width = 0, height = 0;
    double share = 1.0;
    std::string trouble;  // why nothing or not all was drawn
    bool cutByBudget() const { return trouble.find(detail::kWorkBudgetSpent) != std::string::npos; }
};

void dump(const std::string& file, const Rgba& ours, const Rgba& reference, const ImageDifference& difference) {
    const char* folder = std::getenv("QM_CORPUS_DUMP");
    if (!folder || !*folder) return;
    const fs::path target = fs::path(folder) / file;
    std::error_code error;
    fs::create_directories(target, error);
    writePng((target / "ours.png").string(), ours);
    writePng((target / "ref.png").string(), reference);
    writePng((target / "diff.png").string(), differenceImage(difference, reference));
}

FileResult compareWithReference(const std::string& file) {
    FileResult result;
    result.file = file;
    const std::string path = corpusFolder() + "/" + file;
    const std::optional<Rgba> reference = readPng(path + ".png");
    if (!reference) {
        result.trouble = "no reference PNG (scripts/metafile-reference/render-fixtures)";
        return result;
    }
    result.width = reference->width;
    result.height = reference->height;
    std::string reason;
    const Picture picture = TryLoadPictureFromBytes(readBytes(path), &reason);
    Rgba ours = white(reference->width, reference->height);
    if (!picture)
        result.trouble = "not loaded: " + reason;
    else
        ours = render(picture, reference->width, reference->height, result.trouble);
    const ImageDifference difference = compareImages(ours, *reference);
    result.share = difference.share();
    dump(file, ours, *reference, difference);
    return result;
}

std::vector<FileResult> compareAll(const std::string& sub) {
    const char* match = std::getenv("QM_CORPUS_MATCH");
    std::vector<FileResult> results;
    for (const std::string& file : metafilesUnder(sub)) {
        if (match && *match && file.find(match) == std::string::npos) continue;
        results.push_back(compareWithReference(file));
        const FileResult& r = results.back();
        const char* wrong = referenceWrong(file);
        std::printf("%7.2f %%  %4dx%-4d %s%s%s%s%s\n", r.share * 100, r.width, r.height, file.c_str(),
                    r.trouble.empty() ? "" : "  [", r.trouble.c_str(), r.trouble.empty() ? "" : "]",
                    wrong ? "  (reference wrong)" : "");
    }
    std::fflush(stdout);
    return results;
}

bool judging() {
    const char* match = std::getenv("QM_CORPUS_MATCH");
    return !match || !*match;
}

struct Tally {
    int within = 0, total = 0;
    void add(bool ok) { within += ok, total += 1; }
    double share() const { return total ? double(within) / total : 1.0; }
};

// "real/clipart/x.inkscape.emf" -> "inkscape", "emf": the program is the name's middle part.
std::string programOf(const std::string& file) {
    const std::string stem = fs::path(file).stem().string();
    const size_t dot = stem.rfind('.');
    return dot == std::string::npos ? "other" : stem.substr(dot + 1);
}
std::string formatOf(const std::string& file) { return fs::path(file).extension().string().substr(1); }

// No file that a program wrote, nor one of ours, asks for more work than the budget
// allows: the budget is for hostile files.
void expectNoneCutByTheBudget(const std::vector<FileResult>& results) {
    int cut = 0;
    for (const FileResult& r : results)
        if (r.cutByBudget()) ++cut, ADD_FAILURE() << r.file << " was cut short by the work budget";
    std::printf("files cut short by the work budget: %d of %zu\n", cut, results.size());
}


bool judged(const std::string& file) {
    if (kJudgeNewFolders) return true;
    for (const char* folder : kNewFolders)
        if (file.rfind(folder, 0) == 0) return false;
    return true;
}

// A producer's files of one format, judged apart so that no producer's faults hide in the
// average; the new folders' files form groups of their own until they are judged.
std::string groupOf(const std::string& file) {
    return programOf(file) + " " + formatOf(file) + (judged(file) ? "" : " (not yet judged)");
}

struct Group {
    Tally tally;
    bool judged = true;
};

TEST(MetafileCorpus, RealFilesMatchTheReferenceRenderer) {
    const std::vector<FileResult> results = compareAll("real");
    ASSERT_FALSE(results.empty()) << "no metafiles under " << corpusFolder() << "/real";
    Tally all;
    std::map<std::string, Group> groups;
    std::map<std::string, Tally> folders;
    std::vector<const FileResult*> farthest, awaiting;
    for (const FileResult& r : results) {
        if (referenceWrong(r.file)) continue;
        const bool ok = r.share <= kWithin;
        all.add(ok);
        Group& group = groups[groupOf(r.file)];
        group.tally.add(ok);
        group.judged = judged(r.file);
        folders[fs::path(r.file).parent_path().filename().string() + "/"].add(ok);
        if (!group.judged && !ok) awaiting.push_back(&r);
        if (group.judged && r.share > kFarthest) farthest.push_back(&r);
    }
    int everyWithin = 0;
    for (const FileResult& r : results) everyWithin += r.share <= kWithin;
    std::printf("real files within 2 %%: %d of %d (%.1f %%); of all %zu, the reference wrong in %zu too: %d (%.1f %%)\n",
                all.within, all.total, all.share() * 100, results.size(), results.size() - size_t(all.total),
                everyWithin, 100.0 * everyWithin / double(results.size()));
    const auto print = [](const std::string& name, const Tally& tally) {
        std::printf("  %-34s within 2 %%: %d of %d (%.1f %%)\n", name.c_str(), tally.within, tally.total,
                    tally.share() * 100);
    };
    for (const auto& [name, group] : groups) print(name, group.tally);
    for (const auto& [name, tally] : folders) print(name, tally);
    for (const FileResult* r : awaiting)
        std::printf("  not yet judged, %.2f %% off: %s\n", r->share * 100, r->file.c_str());
    std::fflush(stdout);
    if (!judging()) return;
    for (const auto& [name, group] : groups) {
        if (!group.judged) continue;
        EXPECT_GE(group.tally.share(), kShareOfRealFilesWithin)
            << "fewer than 95 % of the " << name << " files are within 2 %";
    }
    std::sort(farthest.begin(), farthest.end(), [](auto* a, auto* b) { return a->share > b->share; });
    for (const FileResult* r : farthest)
        ADD_FAILURE() << r->file << " differs in " << r->share * 100 << " % of its pixels (at most 5 %)"
                      << (r->trouble.empty() ? "" : ": " + r->trouble);
    expectNoneCutByTheBudget(results);
}

TEST(MetafileCorpus, RecordFilesMatchTheReferenceRenderer) {
    const std::vector<FileResult> results = compareAll("records");
    if (results.empty()) GTEST_SKIP() << "no metafiles under " << corpusFolder() << "/records yet";
    Tally all;
    for (const FileResult& r : results) {
        if (referenceWrong(r.file)) continue;
        all.add(r.share <= kWithin);
        if (judging() && r.share > kWithin)
            ADD_FAILURE() << r.file << " differs in " << r.share * 100 << " % of its pixels (at most 2 %)"
                          << (r.trouble.empty() ? "" : ": " + r.trouble);
    }
    std::printf("record files within 2 %%: %d of %d (%.1f %%)\n", all.within, all.total, all.share() * 100);
    if (judging()) expectNoneCutByTheBudget(results);
}

// A WMF's twin: the same drawing saved as an EMF by the same program ("x.libreoffice.wmf"
// and "x.libreoffice.emf"), or by our builder ("records/wmf_x.wmf" and "records/emf_x.emf").
std::string twinOf(const std::string& wmf) {
    fs::path twin = fs::path(wmf).replace_extension(".emf");
    const std::string name = twin.filename().string();
    if (name.rfind("wmf_", 0) == 0) twin.replace_filename("emf_" + name.substr(4));
    return twin.generic_string();
}

constexpr double kWithinTwin = 0.03;  // a WMF this close to its twin's reference draws as the twin

// WMFs whose reference is wrong and whose twin's reference cannot vouch for them either,
// each with why; besides these, a twin whose own reference is wrong vouches for nothing.
// LibreOffice writes an EMF's reference device in whole millimetres, so that the EMF maps
// its drawing into a frame a few per cent larger than the drawing, where the WMF's drawing
// fills its box: the twin's reference is that much smaller.
const std::vector<ReferenceWrong> kTwinCannotVouch = {
    {"real/clipart/barcode_ean13.libreoffice.wmf",
     "the twin's device of 195 pixels in 51 mm draws it 1.1 % smaller than its 51.7 mm frame; bars two pixels "
     "wide each land a pixel apart"},
    {"real/clipart/pattern-puzzle-jigsaw-2.libreoffice.wmf",
     "the twin's device of 185 pixels in 48 mm draws it 1.9 % smaller than its 48.9 mm frame; the grid's thin lines land apart"},
};

const char* twinCannotVouch(const std::string& wmf, const std::string& twin) {
    for (const ReferenceWrong& r : kTwinCannotVouch)
        if (wmf == r.file) return r.why;
    return referenceWrong(twin) ? "the twin's reference is wrong too" : nullptr;
}

// A WMF whose reference is wrong is held to its EMF twin's reference instead, so that the
// list of wrong references cannot hide a fault of ours.
TEST(MetafileCorpus, WmfFilesWhoseReferenceIsWrongDrawAsTheirEmfTwinsReference) {
    const char* match = std::getenv("QM_CORPUS_MATCH");
    int proven = 0, listed = 0, unvouched = 0;
    for (const ReferenceWrong& wrong : kReferenceWrong) {
        const std::string file = wrong.file;
        if (formatOf(file) != "wmf" || (match && *match && file.find(match) == std::string::npos)) continue;
        const std::string twin = twinOf(file);
        std::error_code error;
        if (!fs::exists(corpusFolder() + "/" + twin, error)) continue;
        ++listed;
        const std::optional<Rgba> reference = readPng(corpusFolder() + "/" + twin + ".png");
        ASSERT_TRUE(reference) << twin;
        const Picture picture = TryLoadPictureFromBytes(readBytes(corpusFolder() + "/" + file));
        ASSERT_TRUE(picture) << file;
        std::string trouble;
        const Rgba ours = render(picture, reference->width, reference->height, trouble);
        const ImageDifference difference = compareImages(ours, *reference);
        dump(file + ".twin", ours, *reference, difference);
        const char* cannot = twinCannotVouch(file, twin);
        std::printf("%7.2f %%  %s against %s%s%s\n", difference.share() * 100, file.c_str(), twin.c_str(),
                    cannot ? "  (cannot vouch: " : "", cannot ? (std::string(cannot) + ")").c_str() : "");
        if (cannot) {
            ++unvouched;
            continue;
        }
        proven += difference.share() <= kWithinTwin;
        if (judging())
            EXPECT_LE(difference.share(), kWithinTwin)
                << file << " differs from its twin's reference in " << difference.share() * 100 << " % of its pixels";
    }
    std::printf("listed WMFs with an EMF twin: %d, within 3 %% of the twin's reference: %d, the twin cannot vouch: %d\n",
                listed, proven, unvouched);
    std::fflush(stdout);
    for (const ReferenceWrong& r : kTwinCannotVouch) EXPECT_TRUE(referenceWrong(r.file)) << r.file << " is not listed";
}

// The record files whose reference is wrong are held to what the format documents say
// instead: a few pixels each, from the coordinates the files were made with.
struct Probe {
    int x, y;
    uint32_t rgb;  // 0xRRGGBB
};
struct OwnCheck {
    const char* file;
    std::vector<Probe> probes;
};

uint32_t rgbAt(const Rgba& image, int x, int y) {
    const uint8_t* p = image.at(x, y);
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

// The pixels of [l, r) x [t, b) that are none of the colours.
int othersIn(const Rgba& image, int l, int t, int r, int b, std::initializer_list<uint32_t> colours) {
    int n = 0;
    for (int y = t; y < b; ++y)
        for (int x = l; x < r; ++x)
            n += std::find(colours.begin(), colours.end(), rgbAt(image, x, y)) == colours.end();
    return n;
}

// The mean of the green channel over [l, r) x [t, b).
double meanGreen(const Rgba& image, int l, int t, int r, int b) {
    double sum = 0;
    for (int y = t; y < b; ++y)
        for (int x = l; x < r; ++x) sum += image.at(x, y)[1];
    return sum / (double(r - l) * (b - t));
}

Rgba renderRecordFile(const std::string& name) {
    const Picture picture = TryLoadPictureFromBytes(readBytes(corpusFolder() + "/records/" + name));
    std::string trouble;
    EXPECT_TRUE(picture) << name;
    return picture ? render(picture, 200, 150, trouble) : white(200, 150);
}

// A real file played at its reference's size.
Rgba renderRealFile(const std::string& relative) {
    const std::string path = corpusFolder() + "/" + relative;
    const std::optional<Rgba> reference = readPng(path + ".png");
    const Picture picture = TryLoadPictureFromBytes(readBytes(path));
    EXPECT_TRUE(reference && picture) << relative;
    if (!reference || !picture) return white(8, 8);
    std::string trouble;
    return render(picture, reference->width, reference->height, trouble);
}

TEST(MetafileCorpus, RealFilesWhoseReferenceIsWrongDrawAsTheFormatsSay) {
    // The bricks' brush, aligned to the device's origin: row 0 of its 8 x 8 bits is all 1
    // (the background colour), row 1 is 1 only in its first column; the 0 bits take the text
    // colour. The rectangle is filled with text colour 150,40,20 on background 240,220,200.
    const std::string bricks = "real/recorded/mono_pattern.wine.emf";
    ASSERT_TRUE(referenceWrong(bricks));
    const Rgba pattern = renderRealFile(bricks);
    EXPECT_EQ(othersIn(pattern, 20, 20, 180, 130, {0x962814, 0xF0DCC8}), 0);
    for (const Probe& p : {Probe{50, 16, 0xF0DCC8}, Probe{51, 16, 0xF0DCC8}, Probe{48, 17, 0xF0DCC8},
                           Probe{51, 17, 0x962814}, Probe{52, 21, 0xF0DCC8}, Probe{49, 21, 0x962814}})
        EXPECT_EQ(rgbAt(pattern, p.x, p.y), p.rgb) << bricks << " at " << p.x << "," << p.y;
    // The icon's mask ANDed, then its colours XORed: a white page with blue lines, drawn twice
    // the icon's size at (150, 6).
    const std::string icon = "real/recorded/ole_icon.wine.wmf";
    ASSERT_TRUE(referenceWrong(icon));
    const Rgba icons = renderRealFile(icon);
    for (const Probe& p : {Probe{170, 16, 0xFFFFFF}, Probe{174, 26, 0x3C78C8}, Probe{145, 40, 0xFFFAE6}})
        EXPECT_EQ(rgbAt(icons, p.x, p.y), p.rgb) << icon << " at " << p.x << "," << p.y;
    // Shrunk eightfold in HALFTONE, the page's one-pixel black lines on white average to greys.
    for (const char* file : {"real/recorded/stretch_halftone.wine.emf", "real/recorded/stretch_halftone.wine.wmf"}) {
        ASSERT_TRUE(referenceWrong(file));
        const Rgba page = renderRealFile(file);
        EXPECT_GT(othersIn(page, 12, 22, 68, 58, {0xFFFFFF, 0x000000}), 500) << file;
    }
    // Tenths of a millimetre at the reference device's 3.2 pixels a millimetre, its 90 x 80 mm
    // frame on 340 x 302 pixels: the first bar spans x 15-64, y 23-57, the fifth x 257-306,
    // y 23-192; nothing of them lies below or beside.
    const std::string metric = "real/libemf/metric-mapping.libemf.emf";
    ASSERT_TRUE(referenceWrong(metric));
    const Rgba bars = renderRealFile(metric);
    for (const Probe& p : {Probe{40, 40, 0x4E79A7}, Probe{40, 64, 0xFFFFFF}, Probe{300, 185, 0x59A14F},
                           Probe{300, 200, 0xFFFFFF}, Probe{320, 100, 0xFFFFFF}})
        EXPECT_EQ(rgbAt(bars, p.x, p.y), p.rgb) << metric << " at " << p.x << "," << p.y;
}

TEST(MetafileCorpus, RecordsWhoseReferenceIsWrongDrawAsTheFormatsSay) {
    constexpr uint32_t kWhite = 0xFFFFFF;
    const OwnCheck checks[] = {
        // The opaque rectangle of the third small text, beside its letters.
        {"emf_text_small.emf", {{140, 135, 0xFFFF00}}},
        // The blue quarter of the bitmap is the transparent colour: the page shows there.
        {"emf_transparentblt.emf", {{30, 50, 0xFF0000}, {160, 40, 0xFFD000}, {40, 120, 0x7878FF}, {150, 100, 0x00C000}}},
        // The bitmap's quarters at their places in the parallelogram (60,10) (180,50) (20,110).
        {"emf_plgblt.emf", {{82, 43, 0xFF0000}, {140, 64, 0xFFD000}, {60, 97, 0x0000FF}, {5, 5, kWhite}}},
        // The old monochrome bitmap: yellow (the background) for its 1 bits, blue (the text
        // colour) for its 0 bits.
        {"wmf_old_bitmap_blits.wmf", {{12, 22, 0xFFFF00}, {16, 22, 0x0000C0}}},
        // The region clips the ellipse; moved by (30, -5) it clips the rectangle.
        {"wmf_region_clip_and_offset.wmf", {{50, 30, 0x009650}, {150, 20, kWhite}, {150, 80, 0xC800C8}, {140, 20, kWhite}}},
        // Each of META_DIBBITBLT, BITBLT, DIBSTRETCHBLT and STRETCHBLT without a bitmap (at
        // x = 10, 60, 110, 160): the brush, then the destination inverted.
        {"wmf_blits_without_bitmap.wmf",
         {{30, 15, 0x0078DC}, {30, 30, 0xFF8723}, {30, 45, 0x000000}, {80, 15, 0x0078DC}, {80, 30, 0xFF8723},
          {130, 15, 0x0078DC}, {130, 30, 0xFF8723}, {130, 45, 0x000000}, {180, 15, 0x0078DC}, {180, 45, 0x000000}}},
        // Palette indices 0 and 2 through the default palette above; 0 and 1 through the
        // file's own below, by STRETCHDIB (8 and 1 bpp) and the pattern brushes (16 pixels
        // a side from the page's corner).
        {"wmf_palette_indices.wmf",
         {{10, 10, 0x000000}, {25, 10, 0x008000}, {10, 65, 0x00FF00}, {55, 65, 0x00FF00}, {65, 65, 0x10EF50},
          {97, 65, 0x00FF00}, {100, 65, 0x10EF50}, {145, 65, 0x00FF00}, {150, 65, 0x10EF50}}},
        // Wingdings' round, square and small square bullets, solid where letters would be
        // thin strokes, and the inside of Webdings' white square.
        {"emf_text_wingdings_webdings.emf", {{24, 32, 0}, {68, 32, 0}, {17, 81, 0}, {72, 127, kWhite}}},
    };
    for (const OwnCheck& c : checks) {
        ASSERT_TRUE(referenceWrong(std::string("records/") + c.file)) << c.file;
        const Rgba image = renderRecordFile(c.file);
        for (const Probe& p : c.probes)
            EXPECT_EQ(rgbAt(image, p.x, p.y), p.rgb) << c.file << " at " << p.x << "," << p.y;
    }
    // Monochrome patterns take the text and background colours of the moment they fill.
    const Rgba emfPatterns = renderRecordFile("emf_pattern_brushes.emf");
    EXPECT_EQ(othersIn(emfPatterns, 110, 85, 190, 140, {0xC80000, 0xFFF096}), 0);
    EXPECT_GT(othersIn(emfPatterns, 110, 85, 190, 140, {0xC80000}), 1000);
    const Rgba wmfPatterns = renderRecordFile("wmf_pattern_brushes.wmf");
    EXPECT_EQ(othersIn(wmfPatterns, 130, 100, 170, 125, {0xC80000, 0xFFFFA0}), 0);
    EXPECT_GT(othersIn(wmfPatterns, 130, 100, 170, 125, {0xC80000}), 300);
    // The scans shrunk to 23 x 23 (1 bpp above, 24 bpp below): HALFTONE keeps their mean
    // grey, the ink (black or 0x202020) covering 2419 of 9216 pixels.
    for (const char* format : {"emf", "wmf"}) {
        const Rgba averaged = renderRecordFile(std::string(format) + "_stretch_mode_halftone." + format);
        EXPECT_NEAR(meanGreen(averaged, 5, 5, 28, 28), 255 - 255 * 2419 / 9216.0, 1.0) << format;
        EXPECT_NEAR(meanGreen(averaged, 5, 80, 28, 103), 255 - (255 - 32) * 2419 / 9216.0, 1.0) << format;
    }
    const Rgba symbols = renderRecordFile("emf_text_wingdings_webdings.emf");
    EXPECT_GT(othersIn(symbols, 100, 62, 135, 100, {kWhite}), 50) << "the ballot box, beyond the first plane";
    EXPECT_GT(othersIn(symbols, 55, 105, 95, 148, {kWhite}), 40) << "the white square's edges";

    // Text kept as bytes in a double-byte page draws as its decoding by the pages' tables,
    // written as UTF-16 text: a lead byte whose pair makes no character stands alone for the
    // page's default character, and the byte after it is read on its own.
    const auto decoded = [](const std::vector<std::pair<int32_t, std::u16string>>& lines) {
        testing::EmfBuilder b(200, 150, 4);
        b.record(detail::emf::kSetBkMode, {1});
        for (const auto& [y, text] : lines) {
            testing::emfFont(b, -22);
            testing::emfText(b, 10, y, text);
        }
        std::string trouble;
        return render(TryLoadPictureFromBytes(b.bytes()), 200, 150, trouble);
    };
    EXPECT_EQ(renderRecordFile("emf_text_a_double_byte_edges.emf").pixels,
              decoded({{10, u"\u30FB EF \u30FB@GH"}, {45, u"\uD55CIJ ?IJ"}, {80, u"?AB \uAC00"},
                       {115, u"MN \u4E2D\u4E59 ?"}})
                  .pixels);
    EXPECT_EQ(renderRecordFile("wmf_text_double_byte_edges.wmf").pixels,
              decoded({{10, u"\u30FB EF \u30FB@GH"}, {55, u"\u4E2DCD ? GH"}, {100, u"?IJ \uD55C"}}).pixels);

    // Faces the platform lacks are drawn in their metric twins: each line ends where its
    // twin's advances end it, as the system's face ends it, each as the hints fit it.
    ASSERT_TRUE(gdi::detail::fontSystemReady());
    const Rgba faces = renderRecordFile("emf_text_office_faces.emf");
    const char* twins[] = {"Carlito", "Caladea", "URW Gothic", "P052", "Liberation Sans Narrow"};
    for (int k = 0; k < 5; ++k) {
        QFont twin(QString::fromLatin1(twins[k]));
        twin.setPixelSize(18);
        twin.setHintingPreference(QFont::PreferFullHinting);
        const QRawFont raw = QRawFont::fromFont(twin);
        double advance = 0;
        for (const QPointF& a :
             raw.advancesForGlyphIndexes(raw.glyphIndexesForString(QStringLiteral("Widths of the line %1").arg(k + 1))))
            advance += std::lround(a.x());
        int right = 0;
        for (int y = 3 + 24 * k; y < 3 + 24 * k + 22; ++y)
            for (int x = 0; x < faces.width; ++x)
                if (rgbAt(faces, x, y) != kWhite) right = std::max(right, x);
        EXPECT_NEAR(right, 5 + advance, 3) << twins[k];
    }

    // Turned text: its opaque box and clip are the parallelogram the transform makes of the
    // rectangle; its top, bottom and current position go with the turned baseline.
    const Rgba sheared = renderRecordFile("emf_text_world_sheared.emf");
    for (const Probe& p : {Probe{165, 25, 0xFFE600}, Probe{112, 98, 0xFFE600}, Probe{40, 60, kWhite},
                           Probe{140, 8, kWhite}, Probe{118, 99, kWhite}})
        EXPECT_EQ(rgbAt(sheared, p.x, p.y), p.rgb) << "emf_text_world_sheared.emf at " << p.x << "," << p.y;
    const Rgba turned = renderRecordFile("emf_text_world_top_bottom_and_position.emf");
    const auto count = [&](int l, int t, int r, int b, uint32_t colour) {
        return othersIn(turned, l, t, r, b, {}) - othersIn(turned, l, t, r, b, {colour});
    };
    const auto ink = [&](int l, int t, int r, int b) { return othersIn(turned, l, t, r, b, {kWhite}); };
    EXPECT_GT(ink(31, 95, 56, 140), 20) << "a turned top-aligned text hangs to the right of its point";
    EXPECT_EQ(ink(5, 95, 29, 140), 0);
    EXPECT_GT(ink(66, 75, 90, 140), 20) << "a turned bottom-aligned text stands to the left of its point";
    EXPECT_EQ(ink(92, 75, 116, 140), 0);
    EXPECT_GE(count(149, 85, 152, 106, 0xFF0000), 15) << "the line starts where the turned text ended";
    EXPECT_EQ(count(148, 115, 153, 140, 0xFF0000), 0);

    // Justification spreads the line's 60 extra units over its two spaces.
    const Rgba spacing = renderRecordFile("wmf_text_spacing.wmf");
    EXPECT_LT(othersIn(spacing, 150, 88, 200, 120, {kWhite}), othersIn(spacing, 150, 88, 200, 120, {}));
    EXPECT_GT(othersIn(spacing, 180, 88, 200, 120, {kWhite}), 0);
}

// Files of rectangles (their pens thin or of even widths), clip rectangles, regions and
// hatches, which the reference and we must draw alike to the pixel: the comparison above
// forgives an edge one pixel off.
TEST(MetafileCorpus, RecordFilesOfRectanglesMatchTheReferencePixelForPixel) {
    for (const char* file :
         {"emf_box_edges.emf", "emf_hatch_cells.emf", "emf_rop2_wide_pens.emf", "emf_rop2_wide_pen_paths.emf",
          "wmf_rop2_wide_pens.wmf", "emf_lines_within_a_pixel.emf"}) {
        const std::optional<Rgba> reference = readPng(corpusFolder() + "/records/" + file + ".png");
        ASSERT_TRUE(reference) << file;
        const Rgba ours = renderRecordFile(file);
        int differing = 0;
        for (int y = 0; y < reference->height; ++y)
            for (int x = 0; x < reference->width; ++x)
                if (rgbAt(ours, x, y) != rgbAt(*reference, x, y) && differing++ < 3)
                    ADD_FAILURE() << file << " at " << x << "," << y << ": ours " << std::hex << rgbAt(ours, x, y)
                                  << ", the reference's " << rgbAt(*reference, x, y);
        EXPECT_EQ(differing, 0) << file;
    }
}

// The comparison itself: what it must forgive and what it must count.
struct DifferenceCase {
    const char* what;
    void (*draw)(Rgba& ours, Rgba& reference);
    int64_t differing;
};

void paint(Rgba& image, int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    uint8_t* p = &image.pixels[(size_t(y) * image.width + x) * 4];
    p[0] = r, p[1] = g, p[2] = b;
}

const DifferenceCase kDifferenceCases[] = {
    {"the same", [](Rgba& o, Rgba& r) { for (int y = 0; y < 10; ++y) paint(o, 5, y, 0, 0, 0), paint(r, 5, y, 0, 0, 0); }, 0},
    {"a line one pixel to the side",
     [](Rgba& o, Rgba& r) { for (int y = 0; y < 10; ++y) paint(o, 5, y, 0, 0, 0), paint(r, 6, y, 0, 0, 0); }, 0},
    {"a line two pixels to the side: both lines count",
     [](Rgba& o, Rgba& r) { for (int y = 0; y < 10; ++y) paint(o, 4, y, 0, 0, 0), paint(r, 6, y, 0, 0, 0); }, 20},
    {"a thin line we leave out", [](Rgba&, Rgba& r) { for (int y = 0; y < 10; ++y) paint(r, 5, y, 0, 0, 0); }, 10},
    {"a thin line we add", [](Rgba& o, Rgba&) { for (int y = 0; y < 10; ++y) paint(o, 5, y, 0, 0, 0); }, 10},
    {"a colour 64 off in one channel", [](Rgba& o, Rgba& r) { paint(o, 3, 3, 100, 100, 100), paint(r, 3, 3, 164, 100, 100); }, 0},
    {"a colour 65 off in one channel", [](Rgba& o, Rgba& r) { paint(o, 3, 3, 100, 100, 100), paint(r, 3, 3, 100, 100, 165); }, 1},
    {"a filled box of the wrong colour",
     [](Rgba& o, Rgba& r) {
         for (int y = 2; y < 8; ++y)
             for (int x = 2; x < 8; ++x) paint(o, x, y, 255, 0, 0), paint(r, x, y, 0, 0, 255);
     }, 36},
};

TEST(ImageDifference, ForgivesAPixelOfShiftAndSmallColourChangesButNotMore) {
    for (const DifferenceCase& c : kDifferenceCases) {
        Rgba ours = white(10, 10), reference = white(10, 10);
        c.draw(ours, reference);
        EXPECT_EQ(compareImages(ours, reference).differing, c.differing) << c.what;
    }
}

TEST(ImageDifference, ImagesOfDifferentSizesDifferEverywhere) {
    const ImageDifference d = compareImages(white(10, 10), white(10, 11));
    EXPECT_EQ(d.differing, 110);
    EXPECT_DOUBLE_EQ(d.share(), 1.0);
}

TEST(ImageDifference, MarksTellWhatWeAddFromWhatWeLeaveOut) {
    Rgba ours = white(10, 10), reference = white(10, 10);
    paint(ours, 2, 2, 0, 0, 0);
    paint(reference, 7, 7, 0, 0, 0);
    const ImageDifference d = compareImages(ours, reference);
    EXPECT_EQ(d.marks[2 * 10 + 2], ImageDifference::kExtra);
    EXPECT_EQ(d.marks[7 * 10 + 7], ImageDifference::kMissing);
    const Rgba image = differenceImage(d, reference);
    EXPECT_EQ(image.at(2, 2)[0], 255);  // red: added
    EXPECT_EQ(image.at(7, 7)[2], 255);  // blue: left out
    EXPECT_EQ(image.at(7, 7)[0], 0);
}

}  // namespace
}  // namespace picture::test
