// The thumbnails window and its hand-overs with the main window: the switch at the
// current record, a page's cells, captions and pictures, paging in fresh windows, the
// return at a clicked or the saved record, and a build interrupted by its window closing.

#include <QBuffer>
#include <QImage>
#include <QTest>
#include <QTimer>

#include "catalogue/main_window.h"
#include "catalogue/thumbnails_window.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/gdi/gdi.h"
#include "platform/sys/files.h"
#include "platform/ui/forms.h"
#include "platform/ui/handlers.h"
#include "platform/ui/input.h"
#include "platform/ui/picture_conversion.h"
#include "shell/module1.h"
#include "support/event_waits.h"
#include "support/png_entry_icon.h"
#include "support/program_folder_test.h"
#include "support/test_environment.h"

namespace {

// Builds small picture catalogues and drives the main window and the thumbnails window through
// their hand-overs. encoded, bmpOf and pngWithTransparency make image bytes with Qt. The
// Thumbnails fixture writes those bytes as Row records with addRows once makeCatalogueWithRows has
// made the catalogue, starts the program with start or startWith, and only then opens the
// thumbnails window with switchAt. captions, formExists and mainPosition read back what the
// windows show, and Module1's shared flags and numbers hold the hand-over state the tests check.
// PaintCounter counts paint events across the whole application for the idle-page test.
std::vector<uint8_t> encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    // The buffer writes straight into bytes, so whatever save produces in the named format ends up
    // there.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    // Copies the encoded bytes into the vector form that Row and the recordset's chunk writer
    // take.
    return {bytes.begin(), bytes.end()};
}

std::vector<uint8_t> bmpOf(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    // The fill colour only needs to be readable as a picture; the size is what the tests measure.
    image.fill(Qt::darkCyan);
    return encoded(image, "BMP");
}

// Left half fully transparent red, right half opaque green.
std::vector<uint8_t> pngWithTransparency() {
    QImage image(20, 10, QImage::Format_ARGB32);
    image.fill(QColor(0, 255, 0));
    // Only the left 10 of the 20 columns get the alpha-0 red, so the PNG has a fully transparent
    // half and an opaque half.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) image.setPixelColor(x, y, QColor(255, 0, 0, 0));
    return encoded(image, "PNG");
}

// One record to add: the description, the extent stored in PhotoXtent, the raw bytes, and a
// category that is written only when it is not empty.
struct Row {
    std::string name, extent;
    std::vector<uint8_t> bytes;
    std::string category;
};

class Thumbnails : public testsupport::ProgramFolderTest {
protected:
    void addRows(const std::vector<Row>& rows) {
        // Opens the fixture's catalogue file for writing the Pictures table.
        db::Connection connection = db::Connection::openFile(catalogue(), "480517362904");
        db::Recordset pictures;
        pictures.open(connection.share(), "Select * from Pictures");
        for (const Row& row : rows) {
            pictures.addNew();
            pictures.field("PhotoDescription").setValue(row.name);
            pictures.field("PhotoXtent").setValue(row.extent);
            // PhotoSize is the byte count of the stored picture, so it always matches what
            // appendChunk writes below.
            pictures.field("PhotoSize").setValue(static_cast<int64_t>(row.bytes.size()));
            // An empty category leaves the field untouched, so such rows have no category for the
            // filter to match.
            if (!row.category.empty()) pictures.field("Category").setValue(row.category);
            pictures.field("Photo").appendChunk(db::Bytes(row.bytes));
            // Each row is committed on its own, in vector order, so the first row becomes record 1
            // of the main window's recordset.
            pictures.update();
        }
    }

    // A catalogue of `count` small bitmaps named "picture 1"... and the main window on it.
    Form1& startWith(int count) {
        // Begins from an empty catalogue, so the records are exactly the count added here.
        makeCatalogueWithRows(0);
        std::vector<Row> rows;
        for (int i = 1; i <= count; ++i) rows.push_back({"picture " + std::to_string(i), "BMP", bmpOf(4, 3), ""});
        addRows(rows);
        return start();
    }
    Form1& start() {
        // Expects runMain to report false before the loaded main window instance is handed back.
        EXPECT_FALSE(runMain());
        return ui::forms<Form1>();
    }

    // As the tool bar's "Thumbnails" does it, from the main window at `position`.
    Form28& switchAt(long position) {
        Form1& main = ui::forms<Form1>();
        // Position 0 or below leaves the recordset where it is, which the empty-catalogue case
        // relies on.
        if (position > 0) main.Adodc3.recordset().setAbsolutePosition(position);
        // The click runs inside runHandler, so the whole switch has finished when the new
        // thumbnails window is fetched.
        ui::runHandler([&] { main.Image1_Click(7); });
        return ui::forms<Form28>();
    }

    static std::vector<QString> captions(Form28& view) {
        std::vector<QString> shown;
        // Walks the cells in order from 1 to kCells and skips hidden labels, so the result's size
        // is the number of filled cells.
        for (int k = 1; k <= Form28::kCells; ++k)
            if (view.Label1[k]->Visible()) shown.push_back(view.Label1[k]->Caption());
        return shown;
    }
    static bool formExists(const QString& name) {
        // Looks the form up by name among all live forms, which tells a released instance apart
        // from one that is merely hidden.
        for (ui::Form* form : ui::allForms())
            if (form->Name() == name) return true;
        return false;
    }
    static long mainPosition() { return ui::forms<Form1>().Adodc3.recordset().absolutePosition(); }
};

TEST(ThumbnailRules, FittingKeepsSmallPicturesAndScalesLargeOnesIntoTheFrame) {
    // Every picture is fitted into a 1500 by 1500 frame with its aspect ratio kept: 3000 x 1500
    // halves to 1500 x 750, 4500 x 3000 scales by a third to 1500 x 1000, and 600 x 3000 halves to
    // 300 x 1500, while 600 x 900 and 1499 x 1499 already fit and keep their size.
    const struct { float w, h, fittedW, fittedH; } cases[] = {
        {3000, 1500, 1500, 750}, {600, 900, 600, 900},   {1500, 3000, 750, 1500}, {1500, 1500, 1500, 1500},
        {1499, 1499, 1499, 1499}, {4500, 3000, 1500, 1000}, {600, 3000, 300, 1500},
    };
    for (const auto& c : cases) {
        const catalogue::ThumbnailSize fitted = catalogue::FitThumbnail(c.w, c.h, 1500, 1500);
        EXPECT_FLOAT_EQ(fitted.width, c.fittedW) << c.w << " x " << c.h;
        EXPECT_FLOAT_EQ(fitted.height, c.fittedH) << c.w << " x " << c.h;
    }
}

TEST(ThumbnailRules, CaptionIsThePositionAndTheFirstFifteenCharactersOfTheName) {
    // The first fifteen characters of "Harbour at dusk '19" are "Harbour at dusk", so "37-" plus
    // 15 characters gives 18.
    const QString caption = catalogue::ThumbnailCaption(37, "Harbour at dusk '19");  // a name of 19
    EXPECT_EQ(caption, "37-Harbour at dusk");
    EXPECT_EQ(caption.size(), 18);
    EXPECT_EQ(catalogue::ThumbnailCaption(5, "short"), "5-short");
    EXPECT_EQ(catalogue::ThumbnailCaption(12, "exactly fifteen"), "12-exactly fifteen");
    // An empty name still gets the position and the dash.
    EXPECT_EQ(catalogue::ThumbnailCaption(3, ""), "3-");
}

TEST_F(Thumbnails, SwitchReleasesTheMainWindowAndOpensAtItsRecord) {
    startWith(30);
    // At record 5 of 30 the page holds records 5 to 28, 24 cells, with 29 and 30 left for a next
    // page.
    Form28& view = switchAt(5);

    EXPECT_FALSE(formExists("Form1")) << "the main window's instance is released";
    EXPECT_TRUE(view.Visible());
    EXPECT_EQ(view.Caption(), "Thumbnails");
    EXPECT_TRUE(Module1::ThumbnailsWindowOpen);
    EXPECT_FALSE(Module1::QuitOnMainWindowUnload);
    // ThumbPageStart is the first record of the page, and SavedMainPosition is where a close hands
    // back to.
    EXPECT_EQ(Module1::number(Module1::ThumbPageStart), 5);
    EXPECT_EQ(Module1::number(Module1::SavedMainPosition), 5);

    const std::vector<QString> shown = captions(view);
    ASSERT_EQ(shown.size(), 24u);
    EXPECT_EQ(shown.front(), "5-picture 5");
    EXPECT_EQ(shown.back(), "28-picture 28");
    EXPECT_TRUE(view.Command1->Visible()) << "30 - 5 leaves records after the page";
    EXPECT_TRUE(view.Command2->Visible());
    EXPECT_EQ(view.MousePointer(), ui::vbDefault);

    // Six across, four down, captions under the frames.
    const struct { int k; double left, top; } cells[] = {{1, 200, 200}, {6, 8700, 200}, {7, 200, 2000}, {24, 8700, 5600}};
    for (const auto& c : cells) {
        EXPECT_DOUBLE_EQ(view.Shape1[c.k]->Left(), c.left) << c.k;
        EXPECT_DOUBLE_EQ(view.Shape1[c.k]->Top(), c.top) << c.k;
        EXPECT_DOUBLE_EQ(view.Label1[c.k]->Left(), c.left) << c.k;
        // Each caption sits 1500 twips below its frame's top, which is the frame's height.
        EXPECT_DOUBLE_EQ(view.Label1[c.k]->Top(), c.top + 1500) << c.k;
    }
    EXPECT_DOUBLE_EQ(view.Picture1->Height(), 7400);
    EXPECT_EQ(view.Label1[3]->ForeColor(), ui::RGB(176, 176, 187));
    EXPECT_EQ(view.Image1[3]->ToolTipText(), "Click to View Picture");
}

TEST_F(Thumbnails, PageShowsBoundDecodedAndLogoPicturesFittedAndCentred) {
    makeCatalogueWithRows(0);
    const std::vector<uint8_t> png = pngWithTransparency();
    // Bitmaps come out at 15 twips per pixel here, so 200 x 100 pixels is 3000 x 1500 twips.
    addRows({
        {"wide", "BMP", bmpOf(200, 100), ""},     // 3000 x 1500 twips
        {"small", "BMP", bmpOf(40, 60), ""},      // 600 x 900
        {"tall", "BMP", bmpOf(100, 200), ""},     // 1500 x 3000
        {"see-through", "PNG", png, ""},          // the decoder road
        {"notes", "TXT", {'h', 'i'}, ""},         // no picture: the logo
        {"broken", "BMP", std::vector<uint8_t>(80, 0x42), ""},  // bound, unreadable: the logo
        {"too short", "PNG", std::vector<uint8_t>(40, 0x89), ""},  // decoder refuses: the logo
        {"a name longer than fifteen", "BMP", bmpOf(4, 3), ""},
    });
    start();
    Form28& view = switchAt(1);
    const picture::Picture logo = view.PicLogo->Picture();
    ASSERT_TRUE(logo);

    EXPECT_EQ(captions(view), (std::vector<QString>{"1-wide", "2-small", "3-tall", "4-see-through", "5-notes",
                                                    "6-broken", "7-too short", "8-a name longer t"}));
    // Each fitted image is centred in its 1500 frame. The wide one is 750 high, so its top is 200
    // + (1500 − 750) / 2 = 575. The small one is 600 x 900 in the cell at 1900, so its offsets are
    // 450 and 300. The tall one is 750 wide, so it is offset 375 across.
    const struct { int k; double left, top, width, height; } placed[] = {
        {1, 200, 200 + 375, 1500, 750},
        {2, 1900 + 450, 200 + 300, 600, 900},
        {3, 3600 + 375, 200, 750, 1500},
    };
    for (const auto& p : placed) {
        ui::Image* image = view.Image1[p.k];
        EXPECT_DOUBLE_EQ(image->Left(), p.left) << p.k;
        EXPECT_DOUBLE_EQ(image->Top(), p.top) << p.k;
        EXPECT_DOUBLE_EQ(image->Width(), p.width) << p.k;
        EXPECT_DOUBLE_EQ(image->Height(), p.height) << p.k;
        EXPECT_TRUE(image->Stretch());
    }

    const picture::Picture decoded = view.Image1[4]->Picture();
    EXPECT_EQ(decoded.Type(), picture::kPicTypeBitmap);
    EXPECT_FALSE(decoded == logo);
    const QImage pixels = ui::ImageFromPicture(decoded);
    ASSERT_EQ(pixels.size(), QSize(20, 10));
    // Pixel (2, 5) lies in the transparent left half, and pixel (15, 5) in the opaque green right
    // half.
    EXPECT_EQ(pixels.pixelColor(2, 5), QColor(0, 0, 0)) << "transparent pixels are flattened onto black";
    EXPECT_EQ(pixels.pixelColor(15, 5), QColor(0, 255, 0));
    // The decoder's temporary file is left holding the bytes of the last record sent through it,
    // record 7.
    EXPECT_EQ(sys::readFile(temporary("TmpPic2.PNG")), std::vector<uint8_t>(40, 0x89))
        << "the last decoded record's bytes, unchanged";

    // Records 5 to 7 show the logo: one has a text extent, one is unreadable bitmap bytes, and one
    // the decoder refuses.
    for (int k : {5, 6, 7}) EXPECT_TRUE(view.Image1[k]->Picture() == logo) << k;
    EXPECT_FALSE(view.Image1[8]->Picture() == logo);
    for (int k = 9; k <= 24; ++k) {
        // All outlines stay visible past the eighth record; only their images are hidden.
        EXPECT_TRUE(view.Shape1[k]->Visible()) << "every outline stays";
        EXPECT_FALSE(view.Image1[k]->Visible());
    }
    // With 8 records starting at 1 there is nothing after the page and nothing before it.
    EXPECT_FALSE(view.Command1->Visible());
    EXPECT_FALSE(view.Command2->Visible());
}

TEST_F(Thumbnails, JpegAndTiffFilesWithFourLetterExtensionsShowTheirPictures) {
    makeCatalogueWithRows(0);
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    // The extents given are "PEG" and "IFF", and both pictures must still be read rather than fall
    // back to the logo.
    addRows({{"photo", "PEG", encoded(image, "JPEG"), ""}, {"scan", "IFF", encoded(image, "TIFF"), ""}});
    start();
    Form28& view = switchAt(1);
    for (int k : {1, 2}) {
        SCOPED_TRACE(k);
        const picture::Picture shown = view.Image1[k]->Picture();
        EXPECT_FALSE(shown == view.PicLogo->Picture());
        // The full 30 x 20 size shows that the encoded picture itself was decoded.
        EXPECT_EQ(ui::ImageFromPicture(shown).size(), QSize(30, 20));
    }
}

// A page of photos draws each from a decode at its thumbnail's size: no photo is decoded
// whole to be shown a hundred pixels wide.
TEST_F(Thumbnails, PhotosAreDecodedAtTheirThumbnailsSize) {
    makeCatalogueWithRows(0);
    // The corpus photo decodes to 1536 pixels wide, far larger than its cell.
    const std::vector<uint8_t> jpeg = sys::readFile(std::string(testsupport::corporaFolder()) + "/photos/IMG0003.jpg");
    addRows({{"photo 1", "JPG", jpeg, ""}, {"photo 2", "JPG", jpeg, ""}});
    start();
    Form28& view = switchAt(1);
    for (int k : {1, 2}) {
        SCOPED_TRACE(k);
        const picture::Picture shown = view.Image1[k]->Picture();
        ASSERT_EQ(shown.pixelSize().cx, 1536);
        // The grabbed widget shows the picture at its thumbnail size, at most 100 pixels wide.
        const QImage thumbnail = view.Image1[k]->widget()->grab().toImage();
        EXPECT_LE(thumbnail.width(), 100);
        EXPECT_TRUE(gdi::BitmapPixelsDeferred(shown.Handle()));
    }
    // untaken() counts read-ahead pictures that no cell used, so zero means each record was read
    // once and drawn once.
    EXPECT_EQ(view.pagePictures().untaken(), 0u) << "every record read once, for its cell";
}

// The page's photos are read ahead of its build and decoded at their thumbnails' size
// side by side: each cell still shows its own record's picture, a record the binding does
// not show keeps the logo, and the next page reads its own.
TEST_F(Thumbnails, PhotosReadAheadLandInTheirOwnCells) {
    makeCatalogueWithRows(0);
    std::vector<Row> rows;
    for (int i = 1; i <= 30; ++i) {
        QImage image(800 + i, 600, QImage::Format_RGB32);
        image.fill(QColor(i * 8, 100, 200 - i * 5));
        // Every fifth record is a text entry that must show the logo. The others are JPEGs that
        // are 800 + i pixels wide, so a cell's width tells which record it drew.
        rows.push_back(i % 5 == 0 ? Row{"note " + std::to_string(i), "TXT", std::vector<uint8_t>(300, 'x'), ""}
                                  : Row{"photo " + std::to_string(i), "JPG", encoded(image, "JPEG"), ""});
    }
    addRows(rows);
    start();
    // Starting at 3, the first page holds records 3 to 26 and the next page 27 to 30.
    Form28* view = &switchAt(3);
    for (long first : {3L, 27L}) {
        SCOPED_TRACE(first);
        // The bound on the record number ends the loop at record 30, so a short last page is not
        // read past its final record.
        for (int k = 1; k <= Form28::kCells && first + k - 1 <= 30; ++k) {
            SCOPED_TRACE(k);
            const long position = first + k - 1;
            const picture::Picture shown = view->Image1[k]->Picture();
            if (position % 5 == 0) {
                EXPECT_TRUE(shown == view->PicLogo->Picture());
                continue;
            }
            ASSERT_EQ(shown.pixelSize().cx, 800 + position);
            EXPECT_EQ(view->Image1[k]->widget()->grab().toImage().width(), 100);
            EXPECT_TRUE(gdi::BitmapPixelsDeferred(shown.Handle())) << "drawn from its thumbnail's decode";
        }
        if (first == 3) {
            ui::runHandler([&] { view->Command1_Click(); });
            // Paging builds a new form instance, so the pointer must be fetched again before the
            // second page is checked.
            view = &ui::forms<Form28>();
        }
    }
}

// Counts the paints of every widget of the program while it lives.
class PaintCounter : public QObject {
public:
    // Filtering at the application level sees paint events for every widget, not just this
    // window's.
    PaintCounter() { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        // Returning false lets each event go on to its widget, so counting does not change what is
        // drawn.
        return false;
    }
};

TEST_F(Thumbnails, AnIdlePageDoesNotPaint) {
    startWith(12);
    Form28& view = switchAt(1);
    ASSERT_TRUE(view.Visible());
    // The page's first paints: it is on the screen, and rounds of the event loop no longer
    // paint anything, however long a loaded machine took to get there. A paint that asks
    // for another never settles.
    ASSERT_TRUE(testsupport::waitForExposure(view.window()));
    {
        PaintCounter settling;
        int quietRounds = 0, seen = -1;
        // Three polls in a row with no new paint count as settled. Any new paint resets
        // quietRounds to 0.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            quietRounds = settling.paints == seen ? quietRounds + 1 : 0;
            seen = settling.paints;
            return quietRounds >= 3;
        })) << "the page went on painting";
    }

    // Nothing that repaints on its own may run: rounds in which every running timer fires
    // as if it had come due (a repaint asked for by one is painted by the next) and the
    // event loop runs paint nothing.
    PaintCounter counter;
    for (int round = 0; round < 3; ++round) {
        // Firing every running timer at once stands in for any amount of waiting, so a repaint
        // scheduled by a timer would show in the count.
        testsupport::fireRunningTimers();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(counter.paints, 0);

    // A change still shows.
    view.Label1[1]->setCaption("renamed");
    // This proves the window can still paint, so the zero above means it was idle, not frozen.
    EXPECT_TRUE(testsupport::waitUntil([&] { return counter.paints > 0; }));
}

TEST_F(Thumbnails, IconsOfPngEntriesShowTheirPictures) {
    makeCatalogueWithRows(0);
    // The first entry is an icon holding a PNG image. The second is bytes that are not an icon.
    addRows({{"png icon", "ICO", testsupport::pngEntryIcon(), ""}, {"not an icon", "ICO", std::vector<uint8_t>(100, 0xEE), ""}});
    start();
    Form28& view = switchAt(1);
    const QImage image = ui::ImageFromPicture(view.Image1[1]->Picture());
    // The 24 x 20 size and the two sampled colours show the embedded PNG image was the one drawn.
    ASSERT_EQ(image.size(), QSize(24, 20));
    EXPECT_EQ(image.pixel(3, 10), qRgb(200, 0, 0));
    EXPECT_EQ(image.pixel(20, 10), qRgb(0, 160, 0));
    EXPECT_TRUE(view.Image1[2]->Picture() == view.PicLogo->Picture()) << "nothing reads it: the logo";
    EXPECT_EQ(captions(view), (std::vector<QString>{"1-png icon", "2-not an icon"}));
}

TEST_F(Thumbnails, NextAndPreviousPagesAreBuiltInFreshWindows) {
    startWith(49);
    // At record 25 of 49 the page holds 25 to 48, and 49 follows.
    Form28* page = &switchAt(25);
    EXPECT_EQ(captions(*page).front(), "25-picture 25");
    EXPECT_EQ(captions(*page).back(), "48-picture 48");
    ASSERT_TRUE(page->Command1->Visible()) << "49 - 25 = 24: one record follows";

    ui::runHandler([&] { page->Command1_Click(); });
    Form28& next = ui::forms<Form28>();
    EXPECT_NE(&next, page) << "a new instance";
    // The last page holds only record 49, so it has a previous button and no next one.
    EXPECT_EQ(captions(next), std::vector<QString>{"49-picture 49"});
    EXPECT_FALSE(next.Command1->Visible());
    EXPECT_TRUE(next.Command2->Visible());
    EXPECT_FALSE(ui::isLoaded<Form1>()) << "paging does not hand back";
    EXPECT_FALSE(Module1::ThumbPageReopening);
    EXPECT_TRUE(Module1::ThumbnailsWindowOpen);

    // Back from 49 by 24 each step, never below 1.
    const struct { long start; bool previous; } back[] = {{25, true}, {1, false}};
    for (const auto& b : back) {
        Form28& from = ui::forms<Form28>();
        ui::runHandler([&] { from.Command2_Click(); });
        Form28& view = ui::forms<Form28>();
        EXPECT_EQ(Module1::number(Module1::ThumbPageStart), b.start);
        EXPECT_EQ(captions(view).front(), QString("%1-picture %1").arg(b.start));
        EXPECT_EQ(view.Command2->Visible(), b.previous);
        // Any page that starts before 49 of 49 has records after it.
        EXPECT_TRUE(view.Command1->Visible());
    }
}

TEST_F(Thumbnails, NextPageButtonShowsOnlyWhenRecordsFollowThePage) {
    const struct { int count; long start; bool next, previous; } cases[] = {
        {48, 25, false, true}, {24, 1, false, false}, {0, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " records from " << c.start);
        // Each case starts the program afresh, so Module1's state does not carry over from the
        // last case.
        restartProgram();
        startWith(c.count);
        Form28& view = switchAt(c.start);
        EXPECT_EQ(view.Command1->Visible(), c.next);
        EXPECT_EQ(view.Command2->Visible(), c.previous);
        EXPECT_EQ(captions(view).size(), static_cast<size_t>(std::min(24L, c.count - std::max(c.start, 1L) + 1)));
    }
}

TEST_F(Thumbnails, ClickReturnsTheMainWindowAtThatRecord) {
    startWith(40);
    switchAt(5);
    // 40 records from 5: the first page ends at 28, so the next holds 29 to 40.
    ui::runHandler([] { ui::forms<Form28>().Command1_Click(); });  // 29 to 40
    Form28& view = ui::forms<Form28>();
    // Cell 9 of a page starting at 29 is record 29 + 8 = 37.
    ASSERT_EQ(view.Label1[9]->Caption(), "37-picture 37");

    ui::runHandler([&] { view.Image1_Click(9); });
    ASSERT_TRUE(ui::isLoaded<Form1>());
    Form1& main = ui::forms<Form1>();
    EXPECT_TRUE(main.Visible());
    EXPECT_EQ(mainPosition(), 37);
    // Text2 shows the position over the record count.
    EXPECT_EQ(main.Text2->Text(), "37/40");
    EXPECT_FALSE(formExists("Form28"));
    EXPECT_FALSE(Module1::ThumbnailsWindowOpen);
    EXPECT_EQ(Module1::text(Module1::ThumbReturnAction), "");
    EXPECT_TRUE(Module1::QuitOnMainWindowUnload);
    EXPECT_EQ(Module1::number(Module1::SavedMainPosition), 5) << "kept after a click";

    // A later reload (a sort change) shows the record once more and clears it.
    Module1::QuitOnMainWindowUnload = false;
    ui::runHandler([] { Module1::ReloadMainWindow(); });
    // The saved record is used once by the reload and then reset to 0.
    EXPECT_EQ(Module1::number(Module1::SavedMainPosition), 0);
}

TEST_F(Thumbnails, ClosingReturnsToTheSavedRecord) {
    startWith(12);
    Form28& view = switchAt(5);
    // Closing without a click hands back at SavedMainPosition and then clears it to 0, unlike a
    // click, which keeps it.
    ui::runHandler([&] { view.Unload(); });
    ASSERT_TRUE(ui::isLoaded<Form1>());
    EXPECT_TRUE(ui::forms<Form1>().Visible());
    EXPECT_EQ(mainPosition(), 5);
    EXPECT_EQ(ui::forms<Form1>().Text2->Text(), "5/12");
    EXPECT_EQ(Module1::number(Module1::SavedMainPosition), 0);
    EXPECT_FALSE(Module1::ThumbnailsWindowOpen);
    EXPECT_FALSE(formExists("Form28"));
    EXPECT_TRUE(services.msgBoxes.empty());
}

// A failed return still leaves the main window shown and the hand-over finished, so a
// later load of the main window shows itself.
TEST_F(Thumbnails, FailedReturnIsReportedAndEndsTheHandOver) {
    startWith(3);
    Form28& view = switchAt(1);
    // The return reads the record number from the caption's prefix, and the catalogue has only 3
    // records.
    view.Label1[2]->setCaption("99-gone");  // a number the main window does not have
    ui::runHandler([&] { view.Image1_Click(2); });
    ASSERT_EQ(services.msgBoxes.size(), 1u);
    // The reported box must carry the critical style bit.
    EXPECT_EQ(services.msgBoxes[0].style & runtime::vbCritical, runtime::vbCritical);
    EXPECT_FALSE(formExists("Form28"));
    ASSERT_TRUE(ui::isLoaded<Form1>());
    EXPECT_TRUE(ui::forms<Form1>().Visible());
    EXPECT_FALSE(Module1::ThumbnailsWindowOpen);
    EXPECT_EQ(Module1::text(Module1::ThumbReturnAction), "");
}

TEST_F(Thumbnails, CategoryFilterNumbersWithinTheFilteredSetAndTheClickLandsOnTheSameRecord) {
    makeCatalogueWithRows(0);
    std::vector<Row> rows;
    // Even photos go to Harbour and odd ones to Garden. With the long-named row, 4 of the 7
    // records pass the filter.
    for (int i = 1; i <= 6; ++i)
        rows.push_back({"photo " + std::to_string(i), "BMP", bmpOf(4, 3), i % 2 == 0 ? "Harbour" : "Garden"});
    rows.push_back({"pier-north-side-at-dawn", "BMP", bmpOf(4, 3), "Harbour"});
    addRows(rows);
    Module1::CategoryFilterOn = true;
    Module1::CategoryFilterName = "Harbour";
    start();

    Form28& view = switchAt(1);
    // Numbering counts within the filtered set, and the long name is cut to "pier-north-side", its
    // first fifteen characters.
    EXPECT_EQ(captions(view), (std::vector<QString>{"1-photo 2", "2-photo 4", "3-photo 6", "4-pier-north-side"}));
    ui::runHandler([&] { view.Image1_Click(4); });
    Form1& main = ui::forms<Form1>();
    EXPECT_EQ(mainPosition(), 4);
    EXPECT_EQ(main.Adodc3.recordset().field("PhotoDescription").value().text(), "pier-north-side-at-dawn");
    // Record 4 of a filtered set of 4 gives "4/4".
    EXPECT_EQ(main.Text2->Text(), "4/4");
}

// The window closes while its page is still being built: the build stops at once and
// leaves the main window where the hand-back put it.
TEST_F(Thumbnails, ClickDuringTheBuildStopsItAndHandsBack) {
    startWith(30);
    Form1& main = ui::forms<Form1>();
    main.Adodc3.recordset().setAbsolutePosition(3);

    // QPointer turns null if the label is deleted, so the check below can tell a destroyed caption
    // apart from an empty one.
    QPointer<ui::Label> thirdCaption;
    QTimer clicker;
    // A zero interval fires on each round of the event loop that the build runs, so the click
    // comes as soon as cell 2 is filled.
    clicker.setInterval(0);
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        if (!ui::isLoaded<Form28>()) return;
        Form28& view = ui::forms<Form28>();
        if (view.Label1[2]->Caption().isEmpty()) return;  // the second thumbnail is not done yet
        clicker.stop();
        thirdCaption = view.Label1[3];
        // The page starts at record 3, so cell 2 is record 4, where the main window is expected to
        // land.
        ui::runHandler([&] { view.Image1_Click(2); });
    });
    clicker.start();
    ui::runHandler([&] {
        main.Image1_Click(7);
        // Still inside the outermost handler: the closed window's controls exist.
        ASSERT_TRUE(thirdCaption);
        EXPECT_EQ(thirdCaption->Caption(), "") << "nothing filled after the close";
        EXPECT_FALSE(thirdCaption->Visible());
    });
    // The timer must have stopped itself, which shows that the click was made.
    EXPECT_FALSE(clicker.isActive());
    ASSERT_TRUE(ui::isLoaded<Form1>());
    EXPECT_EQ(mainPosition(), 4);
    EXPECT_EQ(ui::forms<Form1>().Text2->Text(), "4/30");
    EXPECT_FALSE(ui::isLoaded<Form28>());
    EXPECT_FALSE(Module1::ThumbnailsWindowOpen);
    EXPECT_TRUE(services.msgBoxes.empty());
}

}  // namespace
