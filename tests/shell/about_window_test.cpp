// The About window: what it takes from the main window at load, the logo's place and
// animation, the hand-made scroll bar, and the links.

#include <deque>
#include <optional>

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QUrl>

#include "catalogue/main_window.h"
#include "platform/picture/picture.h"
#include "platform/sys/files.h"
#include "platform/ui/forms.h"
#include "platform/ui/input.h"
#include "platform/ui/picture_conversion.h"
#include "platform/ui/testing.h"
#include "shell/about_window.h"
#include "support/program_folder_test.h"

namespace {

// Picture1's height, the thumb's range: the drag cases pull a thumb at kViewport - 40 or lower
// back to kViewport - 60.
constexpr double kViewport = 5910;       // Picture1's height
// 6500 + 1500 + 100 makes 8100, the height Load gives Picture2, so the panel is taller than the
// 5910 it is seen through.
constexpr double kPanel = 6500 + 1500 + 100;  // Text1's bottom and a margin
// About 1.3706 units of panel per unit of thumb. The expectations put Picture2's top at minus the
// thumb's top times this, so a thumb at 250 puts the panel near -342.6.
constexpr double kPanelPerThumb = kPanel / kViewport;

// Recording services whose random numbers come from a script.
class ScriptedRandom : public ui::RecordingServices {
public:
    // Taken from the front, one per Rnd call. Each tick's script holds exactly what that tick
    // should draw.
    std::deque<float> numbers;
    // The argument is not used: the scripted value comes back as it stands, whatever n asks for.
    // An empty script records a failure and answers 0, so the test goes on to report the rest.
    float Rnd(float n) override {
        if (numbers.empty()) {
            ADD_FAILURE() << "random number not scripted";
            return 0;
        }
        const float next = numbers.front();
        numbers.pop_front();
        return next;
    }
};

// Passes the QByteArray's chars to sys::writeFile as unsigned bytes, as they are, with nothing
// added or translated.
void writeText(const std::string& path, const QByteArray& text) {
    sys::writeFile(path, std::span(reinterpret_cast<const uint8_t*>(text.constData()), static_cast<size_t>(text.size())));
}

// Each test starts from the program folder the base fixture prepares; the helpers bring up the
// main window and the About window.
class AboutWindow : public testsupport::ProgramFolderTest {
protected:
    // One catalogue row is enough for the main window to load. The program is run here, so a test
    // that already holds Form1 must not call this again.
    Form1& startProgram() {
        makeCatalogueWithRows(1);
        EXPECT_FALSE(runMain());
        return ui::forms<Form1>();
    }
    // Loaded hidden, without its own ticks: tests drive Timer1_Timer themselves.
    Form38& open() {
        // A test that has already started the program skips a second start.
        if (!ui::isLoaded<Form1>()) startProgram();
        // loaded<Form38> gives the window loaded but not visible, as the first test checks, so
        // Load has run and no modal loop is waiting.
        Form38& w = ui::loaded<Form38>();
        // With the timer stopped, the logo changes only when a test calls Timer1_Timer, so each
        // case sees exactly one tick.
        w.Timer1->setEnabled(false);
        return w;
    }
};

// Load copies the main window's colours, so they are changed before the About window is loaded for
// the first time.
TEST_F(AboutWindow, LoadTakesTheMainWindowsColoursAndShowsVersionAndNotice) {
    Form1& main = startProgram();
    const ui::COLORREF back = ui::RGB(10, 20, 30), field = ui::RGB(200, 100, 50), caption = ui::RGB(90, 180, 60);
    main.setBackColor(back);
    main.TextField[0]->setForeColor(field);
    main.TextLabelField[0]->setForeColor(caption);

    Form38& w = ui::loaded<Form38>();
    EXPECT_FALSE(w.Visible());
    EXPECT_EQ(w.Timer1->Interval(), 1);
    EXPECT_TRUE(w.Timer1->running());
    EXPECT_EQ(w.Timer1->period(), 10) << "the platform's floor, not a busy core";
    EXPECT_EQ(w.BackColor(), back);
    // The panel, its frames, the button strip and the notice box all take the main window's back
    // colour; the object name in a failure tells which control differs.
    for (ui::Control* c : std::initializer_list<ui::Control*>{w.Picture1, w.Picture2, w.Picture6, w.Picture11,
                                                             w.TextAbout[2], w.PictureButtonsBack, w.Text1})
        EXPECT_EQ(c->BackColor(), back) << c->widget()->objectName().toStdString();
    for (ui::Control* c : std::initializer_list<ui::Control*>{w.Text1, w.Label3[0], w.LabelAboutHyperLink[1],
                                                             w.LabelAboutHyperLink[2], w.LabelAboutHyperLink[3]})
        EXPECT_EQ(c->ForeColor(), field) << c->widget()->objectName().toStdString();
    // Every caption label takes the colour of the main window's first field label, not the field
    // colour.
    for (ui::Label* label : w.LabelAbout.elements()) EXPECT_EQ(label->ForeColor(), caption) << label->Caption().toStdString();

    // The button strip is a copy of the main window's toolbar picture, checked by size and by the
    // pixel at (5, 5).
    const QImage strip = ui::ImageFromPicture(w.PictureButtonsBack->Picture());
    const QImage mainStrip = ui::ImageFromPicture(main.picToolBar->Image());
    ASSERT_FALSE(strip.isNull());
    EXPECT_EQ(strip.size(), mainStrip.size());
    EXPECT_EQ(strip.pixel(5, 5), mainStrip.pixel(5, 5));

    EXPECT_EQ(w.LabelAbout[4]->Caption(), "V1.0.0");
    EXPECT_EQ(w.Label3[0]->Caption(), "Quillmere Picture Catalogue");
    EXPECT_EQ(w.TextAbout[2]->Text(), "Quillmere");
    EXPECT_EQ(w.LabelAboutHyperLink[3]->Caption(), "View Offline");
    EXPECT_EQ(w.Text1->Text(), AboutNoticeText());
    // One line with exactly two full stops followed by a space and a closing one, so the box shows
    // three sentences and wraps them itself.
    EXPECT_FALSE(AboutNoticeText().contains('\n') || AboutNoticeText().contains('\r'));
    EXPECT_EQ(AboutNoticeText().count(". "), 2);
    EXPECT_TRUE(AboutNoticeText().endsWith('.'));

    // Picture2 gets the full panel height, larger than the viewport, so the scroll bar has
    // something to move.
    EXPECT_DOUBLE_EQ(w.Picture2->Height(), kPanel);
    // The animation's first cycle starts at the clock reading taken during Load.
    EXPECT_DOUBLE_EQ(w.LogoCycleStart, services.Timer());
}

// Menu item 0 shows the About window modally; the handler stands in for the modal loop and closes
// the window itself.
TEST_F(AboutWindow, MenuItemShowsItModalWithTheLogoCentredAndClosingStopsTheAnimation) {
    Form1& main = startProgram();
    bool shown = false;
    QPointer<ui::Timer> timer;
    // Runs while the window is shown, so every check inside sees it as the user would.
    ui::testing::setModalHandler([&](ui::Form& form) {
        auto* w = dynamic_cast<Form38*>(&form);
        ASSERT_NE(w, nullptr);
        shown = w->Visible();
        EXPECT_EQ(w->PicLogo->Picture().pixelSize().cx, 80);
        EXPECT_EQ(w->PicLogo->Picture().pixelSize().cy, 81);
        // Centred in a 3528 by 1980 frame. 1200 by 1215 is 15 times the 80 by 81 pixels, which
        // gives Left 1164 and Top 382.5.
        EXPECT_DOUBLE_EQ(w->PicLogo->Left(), 3528 / 2.0 - 1200 / 2.0);
        EXPECT_DOUBLE_EQ(w->PicLogo->Top(), (1980 - 1215) / 2.0);
        EXPECT_TRUE(w->Timer1->running());
        // A QPointer turns null when its object is destroyed, so the check after the unload
        // accepts a deleted timer as well as a stopped one.
        timer = w->Timer1;
        w->Unload();
    });
    main.Label7_Click(0);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(ui::isLoaded<Form38>());
    EXPECT_TRUE(timer.isNull() || !timer->running());
}

// The logo is read before any tick, so it must not be the same object as any of the five frames or
// the main window's logo.
TEST_F(AboutWindow, LogoReadWhileHiddenIsItsOwnObjectAndOutlivesTheUnload) {
    Form1& main = startProgram();
    Form38& w = ui::loaded<Form38>();
    const picture::Picture logo = w.PicLogo->Picture();
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(logo == w.Picture7[i]->Picture()) << "no tick yet";
    // Reading the copy after Unload shows that it still holds its image once the window that
    // produced it is gone.
    w.Unload();
    ASSERT_EQ(logo.Type(), picture::kPicTypeBitmap);
    EXPECT_FALSE(logo == main.PicLogo->Picture()) << "the main window tells its own logo from this one";
    // AboutLogoFrame(-1) is compared at the centre pixel (40, 40) of the 80 by 81 image.
    EXPECT_EQ(ui::ImageFromPicture(logo).pixel(40, 40), AboutLogoFrame(-1).pixel(40, 40));
}

// Each case restores the resting logo and the cycle start, moves the clock, scripts one random
// number and ticks once.
TEST_F(AboutWindow, EachTickShowsTheFrameThatTheRandomNumberAndTheClockChoose) {
    Form38& w = open();
    ScriptedRandom clock;
    // The scripted services also serve as the clock, so setNow sets the time the tick reads.
    ui::setServices(&clock);
    const QDateTime start = clock.Now();
    const double cycleStart = clock.Timer();
    const picture::Picture rest = w.PicLogo->Picture();

    struct Case {
        float r;
        int elapsedMs;
        std::optional<int> frame;  // none: the logo is left as it was
        bool newCycle;
    };
    // Read from the cases: frames begin 1000 × r ms into the cycle and advance every 50 ms from 0
    // to 4. Before that, frame 0 shows. From 250 ms after that point, the logo is left alone. Past
    // that point plus 300 ms, a new cycle starts. With r 0.5, 599 ms is 99 ms past 500, so frame
    // 1; 801 ms passes 800 and resets.
    const Case cases[] = {
        {0.0f, 0, 0, false},     {0.0f, 49, 0, false},    {0.0f, 51, 1, false},    {0.0f, 99, 1, false},
        {0.0f, 101, 2, false},   {0.0f, 151, 3, false},   {0.0f, 201, 4, false},   {0.0f, 249, 4, false},
        {0.0f, 251, {}, false},  {0.0f, 299, {}, false},  {0.0f, 301, {}, true},   {0.5f, 301, 0, false},
        {0.5f, 599, 1, false},   {0.5f, 701, 4, false},   {0.5f, 780, {}, false},  {0.5f, 801, {}, true},
        {0.25f, 1000, {}, true}, {0.75f, -100, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "r " << c.r << ", " << c.elapsedMs << " ms");
        // Reset each time, so a case that expects no frame shows the tick left the logo alone
        // rather than an earlier case having set it.
        w.PicLogo->setPicture(rest);
        w.LogoCycleStart = cycleStart;
        clock.setNow(start.addMSecs(c.elapsedMs));
        // A tick that drew a second number would find the script empty and fail.
        clock.numbers = {c.r};
        w.Timer1_Timer();
        EXPECT_TRUE(clock.numbers.empty()) << "one number per tick";
        EXPECT_TRUE(w.PicLogo->Picture() == (c.frame ? w.Picture7[*c.frame]->Picture() : rest));
        EXPECT_DOUBLE_EQ(w.LogoCycleStart, c.newCycle ? clock.Timer() : cycleStart);
    }
    // The scripted services are a local, so the fixture's services must be back in place before
    // this object is destroyed.
    ui::setServices(&services);
}

TEST_F(AboutWindow, DraggingTheThumbKeepsItsGripAndStopsAtTheLimits) {
    Form38& w = open();
    enum Action { MoveHeld, MoveFree, Release };
    struct Case {
        const char* what;
        double startTop;
        Action action;
        double y;
        double thumbTop;
        std::optional<double> panelTop;  // none: the panel stays where it was
    };
    // A panel top none of the cases produces, so an unchanged panel is told apart from one moved
    // to a computed place.
    const double unmoved = -15;
    // Worked cases: with the grip at 97, a held move to y 197 adds 100, so 150 becomes 250, and a
    // result of 5 is raised to 15. A top of kViewport - 40 or more goes to kViewport - 60 and
    // leaves the panel alone. Release lifts a thumb at kViewport - 200 by 100. It puts one at or
    // above 0 at 10, with the panel at 10.
    const Case cases[] = {
        {"drag down from the grip", 150, MoveHeld, 197, 250, -250 * kPanelPerThumb},
        {"drag up", 1000, MoveHeld, 47, 950, -950 * kPanelPerThumb},
        {"no button held", 150, MoveFree, 197, 150, {}},
        {"above the top, held", 0, MoveHeld, 102, 15, -15 * kPanelPerThumb},
        {"above the top, free", -20, MoveFree, 50, 10, {}},
        {"at the bottom while dragged", kViewport - 40, MoveHeld, 300, kViewport - 60, {}},
        {"past the bottom while dragged", kViewport + 400, MoveHeld, 300, kViewport - 60, {}},
        {"just above the bottom", kViewport - 41, MoveHeld, 97, kViewport - 41, -(kViewport - 41) * kPanelPerThumb},
        {"released low", kViewport - 200, Release, 0, kViewport - 300, {}},
        {"released in the middle", 2000, Release, 0, 2000, {}},
        {"released at the top", 0, Release, 0, 10, 10},
        {"released above the top", -510, Release, 0, 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case sets its own starting tops and grip, so no case depends on where the last one
        // left the thumb.
        w.Command1->setTop(c.startTop);
        w.Picture2->setTop(unmoved);
        w.ThumbGripY = 97;
        switch (c.action) {
        case MoveHeld: w.Command1_MouseMove(ui::vbLeftButton, 0, 100, c.y); break;
        case MoveFree: w.Command1_MouseMove(0, 0, 100, c.y); break;
        case Release: w.Command1_MouseUp(ui::vbLeftButton, 0, 100, c.y); break;
        }
        EXPECT_DOUBLE_EQ(w.Command1->Top(), c.thumbTop);
        EXPECT_NEAR(w.Picture2->Top(), c.panelTop.value_or(unmoved), 1e-9);
        // Whatever the case, neither the thumb nor the panel moves sideways.
        EXPECT_DOUBLE_EQ(w.Command1->Left(), 4200);
        EXPECT_DOUBLE_EQ(w.Picture2->Left(), 135);
    }
}

TEST_F(AboutWindow, PressingTheThumbPaintsTheTrackAndReleasingRestoresIt) {
    Form1& main = startProgram();
    Form38& w = open();
    // The grip is y rounded half to even: 97.5 gives 98 but 96.5 gives 96, and 97.4 gives 97.
    for (const auto& [y, grip] : {std::pair{97.4, 97L}, {97.5, 98L}, {96.5, 96L}}) {
        w.Command1_MouseDown(ui::vbLeftButton, 0, 100, y);
        EXPECT_EQ(w.ThumbGripY, grip) << y;
    }
    // While the thumb is held, the track loses its border and is painted with a vertical gradient.
    EXPECT_EQ(w.Picture4->BorderStyle(), 0);
    // Lightest at the top, where v has grown by 0.05 for each of the track's 5686 rows.
    EXPECT_EQ(w.Picture4->Point(0, 0), ui::RGB(250, 250, 255));
    EXPECT_EQ(w.Picture4->Point(w.Picture4->ScaleWidth() - 20, 0), ui::RGB(250, 250, 255));
    // Sampled 20 units above the bottom-left corner, where the gradient is darkest; only the
    // colour value's lowest byte is compared.
    const long low = w.Picture4->Point(0, w.Picture4->ScaleHeight() - 20);
    EXPECT_LT(low & 0xFF, 120) << "darker towards the bottom";

    // Release brings the border back and puts a copy of the main window's picture on the track,
    // checked by size and the pixel at (3, 3).
    w.Command1_MouseUp(ui::vbLeftButton, 0, 100, 50);
    EXPECT_EQ(w.Picture4->BorderStyle(), 1);
    const QImage track = ui::ImageFromPicture(w.Picture4->Picture());
    const QImage window = ui::ImageFromPicture(main.Image());
    ASSERT_FALSE(track.isNull());
    EXPECT_EQ(track.size(), window.size());
    EXPECT_EQ(track.pixel(3, 3), window.pixel(3, 3));
}

TEST_F(AboutWindow, ClickingTheTrackMovesTheThumbByStepsWithoutLimit) {
    Form38& w = open();
    // Clicks near the track's foot, always below the thumb, take it past the track's end (5755).
    for (int i = 0; i < 12; ++i) w.Picture4_MouseDown(ui::vbLeftButton, 0, 50, 5680);
    // Each click below the thumb adds 500: 150 + 12 × 500 = 6150. The panel follows to -6150 ×
    // 8100 / 5910, about -8429.
    EXPECT_DOUBLE_EQ(w.Command1->Top(), 150 + 12 * 500);
    EXPECT_NEAR(w.Picture2->Top(), -6150 * kPanelPerThumb, 1e-9);
    w.Command1->setTop(150);
    w.Picture4_MouseDown(ui::vbLeftButton, 0, 50, 150);  // not below the thumb's top: up
    // One step of 500 up from 150 leaves the thumb at -350 and the panel at about +479.7.
    EXPECT_DOUBLE_EQ(w.Command1->Top(), -350);
    EXPECT_NEAR(w.Picture2->Top(), 350 * kPanelPerThumb, 1e-9);
}

TEST_F(AboutWindow, OnlyTheHoveredLinkIsBold) {
    Form38& w = open();
    // Collects which of links 1 to 3 are bold; the window has no link label 0.
    auto boldLinks = [&] {
        std::vector<int> bold;
        for (int i = 1; i < 4; ++i)
            if (w.LabelAboutHyperLink[i]->FontBold()) bold.push_back(i);
        return bold;
    };
    w.LabelAboutHyperLink_MouseMove(2, 0, 0, 10, 10);
    EXPECT_EQ(boldLinks(), std::vector<int>{2});
    w.LabelAboutHyperLink_MouseMove(3, 0, 0, 10, 10);
    EXPECT_EQ(boldLinks(), std::vector<int>{3});

    // Moving over a caption label, the panel or the outer frame all count as leaving a link; each
    // is tried after making link 1 bold.
    const std::function<void()> leaving[] = {
        [&] { w.LabelAbout_MouseMove(4, 0, 0, 10, 10); },
        [&] { w.Picture2_MouseMove(0, 0, 10, 10); },
        [&] { w.Picture11_MouseMove(0, 0, 10, 10); },
    };
    for (const auto& leave : leaving) {
        w.LabelAboutHyperLink_MouseMove(1, 0, 0, 10, 10);
        leave();
        EXPECT_TRUE(boldLinks().empty());
    }
}

TEST_F(AboutWindow, LinksOpenTheProgramsOwnPlacesAndNoMakersAddress) {
    // Puts a README in the program folder, so the Read Me link has a file to point at.
    writeText(folder.file("README.md"), "# read me\n");
    Form38& w = open();
    const QString programFolder = QString::fromStdString(folder.path());
    // Index 0 has no label, and clicking it must open nothing and show no message.
    const struct { int index; const char* caption; QString opened; } links[] = {
        {0, nullptr, QString()},  // the maker's mail address: left out
        {1, "Read Me", QUrl::fromLocalFile(programFolder + "/README.md").toString()},
        {2, "Program Folder", QUrl::fromLocalFile(programFolder).toString()},
        {3, "View Offline", programFolder + "/" + kAboutPageFile},
    };
    for (const auto& link : links) {
        SCOPED_TRACE(link.index);
        // Cleared per link, so each click's shell opens and messages are counted on their own.
        services.reset();
        ASSERT_EQ(w.LabelAboutHyperLink.contains(link.index), link.caption != nullptr);
        if (link.caption) EXPECT_EQ(w.LabelAboutHyperLink[link.index]->Caption(), link.caption);
        w.LabelAboutHyperLink_Click(link.index);
        // Read Me and Program Folder open file URLs; View Offline opens the page's plain path.
        EXPECT_EQ(services.shellOpens, link.opened.isEmpty() ? std::vector<QString>{}
                                                             : std::vector<QString>{link.opened});
        EXPECT_TRUE(services.msgBoxes.empty());
    }
    // The empty target for index 0 matches the click above that opened nothing.
    EXPECT_EQ(AboutLinkTarget(0, programFolder), "");

}

TEST_F(AboutWindow, ALinkThatNothingOpensSaysWhatCouldNotBeOpened) {
    Form38& w = open();
    const QString programFolder = QString::fromStdString(folder.path());
    // Shell result 2 is paired with the missing-file wording and 31 with the no-program wording.
    // The message names the same target the click tried to open.
    const struct { int index; int shellResult; QString named; const char* why; } links[] = {
        {1, 2, programFolder + "/README.md", "there is no such file"},
        {2, 31, programFolder, "no program on this computer is set up to open it"},
        {3, 31, programFolder + "/" + kAboutPageFile, "no program on this computer is set up to open it"},
    };
    for (const auto& link : links) {
        SCOPED_TRACE(link.index);
        services.reset();
        services.shellOpenResult = link.shellResult;
        w.LabelAboutHyperLink_Click(link.index);
        ASSERT_EQ(services.msgBoxes.size(), 1u);
        EXPECT_EQ(services.msgBoxes[0].prompt, "Cannot open \"" + link.named + "\": " + link.why + ".");
        EXPECT_TRUE(ui::isLoaded<Form38>()) << "the window stays";
    }
}

TEST_F(AboutWindow, ReadMeIsTheOneBesideTheProgram) {
    const QString root = QString::fromStdString(folder.path());
    // The program folder here is two levels below the root, and no README is written inside it.
    QDir(root).mkpath("build/bin");
    const QString bin = root + "/build/bin";
    writeText(folder.file("README.md"), "another folder's");
    // The target is built from the given folder alone; the root's README does not change it.
    EXPECT_EQ(AboutLinkTarget(1, bin), QUrl::fromLocalFile(bin + "/README.md").toString());
    EXPECT_EQ(AboutLinkTarget(3, bin), "");

    // The build puts it there, so a copied program folder carries it.
    const std::vector<uint8_t> beside = testsupport::fileBytes(QM_PROGRAM_README);
    EXPECT_FALSE(beside.empty());
    // The copy beside the built program must match the source README byte for byte.
    EXPECT_EQ(beside, testsupport::fileBytes(QM_SOURCE_README));
}

TEST_F(AboutWindow, ViewOfflineWritesThePageAndItsPicturesAndOpensThePage) {
    Form38& w = open();
    const std::string page = folder.file(kAboutPageFile);
    const std::string logo = folder.file(kAboutPictureFiles[0]), icon = folder.file(kAboutPictureFiles[1]);
    // An older page is overwritten; an icon already present is kept as it is.
    writeText(page, "an older page");
    writeText(icon, "kept as it is");

    w.LabelAboutHyperLink_Click(3);

    // The page written is exactly the bundled resource, which names both picture files and carries
    // the version.
    const QByteArray expected = AboutPageResource();
    EXPECT_EQ(testsupport::fileBytes(page), std::vector<uint8_t>(expected.begin(), expected.end()));
    EXPECT_TRUE(expected.contains(kAboutPictureFiles[0]) && expected.contains(kAboutPictureFiles[1]));
    EXPECT_TRUE(expected.contains("V1.0.0"));
    // The saved logo has the window logo's 80 by 81 pixels.
    const picture::Picture saved = picture::LoadPicture(logo);
    EXPECT_EQ(saved.pixelSize().cx, 80);
    EXPECT_EQ(saved.pixelSize().cy, 81);
    const std::vector<uint8_t> kept = testsupport::fileBytes(icon);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "kept as it is");
    ASSERT_EQ(services.shellOpens.size(), 1u);
    EXPECT_EQ(services.shellOpens[0], QString::fromStdString(page));

    // With the icon gone, the next click writes it again, 32 pixels wide.
    sys::deleteFile(icon);
    w.LabelAboutHyperLink_Click(3);
    EXPECT_EQ(picture::LoadPicture(icon).pixelSize().cx, 32);
}

}  // namespace
