// Moving through the list: the navigation buttons, finding by name as one types, Find
// Next, finding by ID, and the records grid.

#include <functional>

#include <QTest>

#include "catalogue/main_window.h"
#include "platform/ui/forms.h"
#include "shell/module1.h"
#include "support/noise_pictures.h"
#include "support/program_folder_test.h"

namespace {

// Each test calls start() once; the fixture's catalogue and program state come from
// ProgramFolderTest, and the two static helpers read the main window's live state rather than the
// file on disk.
class Navigation : public testsupport::ProgramFolderTest {
protected:
    // Rows named as a user might: the find texts below match at the start, inside and at
    // the end of names.
    Form1& start() {
        // Starting from zero rows makes the five pictures added below the only records, at
        // positions 1 to 5 in the order added: harbour 1, old harbour wall 2, boats 3, the harbour
        // 4, Anne's garden 5, so "harbour" matches records 1, 2 and 4.
        makeCatalogueWithRows(0);
        // Bitmaps of sizes of their own, so the pane's picture tells whose it is.
        int side = 8;
        for (const char* name : {"harbour", "old harbour wall", "boats", "the harbour", "Anne's garden"}) {
            // Sides run 8, 9, 10, 11, 12, and the noise seed is the side too, so every record's
            // bitmap differs from the others in both size and pixels.
            addPicture(name, "BMP", testsupport::noiseBmp24(side, side, false, static_cast<uint32_t>(side)));
            ++side;
        }
        // The tests expect runMain to return false with the main window then open, as the
        // visibility check in the double-click test relies on.
        EXPECT_FALSE(runMain());
        return ui::forms<Form1>();
    }
    // The position is 1-based: the first record reads 1, as the button steps below show.
    static long position(Form1& form) { return form.Adodc3.recordset().absolutePosition(); }
    // Field 18 holds the record's name, the text the find box is matched against.
    static QString name(Form1& form) { return form.TextField[18]->Text(); }
};

TEST_F(Navigation, ButtonsMoveAndStopAtTheEnds) {
    Form1& form = start();
    // The slide-show timer and the error text are switched on first, so the first click can show
    // that any button, even one that cannot move, stops the one and hides the other.
    form.Timer3->setEnabled(true);
    form.LabelError->setVisible(true);
    form.ComdADOMove_Click(1);  // previous on the first record
    EXPECT_EQ(position(form), 1);
    EXPECT_FALSE(form.Timer3->Enabled());
    EXPECT_FALSE(form.LabelError->Visible());

    // Buttons 1 to 4 are previous, next, first and last. Traced from record 1: next gives 2, next
    // 3, last 5, next at the end stays 5, previous 4, first 1. Text2 reads "position / count"
    // after each.
    const struct { int button; long expected; } steps[] = {{2, 2}, {2, 3}, {4, 5}, {2, 5}, {1, 4}, {3, 1}};
    for (const auto& step : steps) {
        form.ComdADOMove_Click(step.button);
        EXPECT_EQ(position(form), step.expected) << "button " << step.button;
        EXPECT_EQ(form.Text2->Text(), QString("%1 / 5").arg(step.expected));
    }
}

TEST_F(Navigation, QuickClicksOnTheButtonsEachMoveOneRecord) {
    Form1& form = start();
    ASSERT_TRUE(form.Visible());
    // Two clicks in quick succession, as the platform delivers them: the second comes as
    // a double click.
    const auto doubleClick = [&](int button) {
        // The widget is one of the navigation images; its centre is mapped into the top-level
        // window, because mouseDClick is sent to the window handle and wants window coordinates.
        QWidget* image = form.ComdADOMove[button];
        QWidget* top = form.window();
        QTest::mouseDClick(top->windowHandle(), Qt::LeftButton, {}, image->mapTo(top, image->rect().center()));
    };
    // Each double click counts as two moves. Traced from 1: next twice gives 3, again 5, previous
    // twice 3, again 1.
    const struct { int button; long expected; } steps[] = {{2, 3}, {2, 5}, {1, 3}, {1, 1}};
    for (const auto& step : steps) {
        doubleClick(step.button);
        EXPECT_EQ(position(form), step.expected) << "button " << step.button;
        EXPECT_EQ(form.Text2->Text(), QString("%1 / 5").arg(step.expected));
    }
}

TEST_F(Navigation, FindAsYouTypeMatchesAnywhereInTheName) {
    Form1& form = start();
    // Moving to the last record first means a search that wrongly went to record 1 would show; the
    // prompt text "Find" leaves the position at 5.
    form.ComdADOMove_Click(4);
    form.TextFind->setText("Find");
    EXPECT_EQ(position(form), 5) << "the prompt finds nothing";

    const struct { const char* text; long found; } finds[] = {
        {"boat", 3}, {"harbour", 1}, {"wall", 2}, {"the h", 4}, {"Anne's", 5}, {"", 1}};
    for (const auto& f : finds) {
        form.TextFind->setText(f.text);
        EXPECT_EQ(position(form), f.found) << f.text;
        EXPECT_EQ(form.Text2->Text(), QString("%1 / 5").arg(f.found)) << f.text;
    }

    form.TextFind->setText("no such picture");
    // The empty text just above left the position at 1, so staying at 1 here shows that a miss
    // keeps the record shown.
    EXPECT_EQ(position(form), 1) << "a text that matches nothing stays on the record shown";
    EXPECT_EQ(form.Text2->Text(), "1 / 5");
    // Find Next after a miss keeps its button visible, does not move, and raises no message box.
    form.ImageFindNext_Click();
    EXPECT_TRUE(form.ImageFindNext->Visible());
    EXPECT_EQ(position(form), 1);
    EXPECT_TRUE(services.msgBoxes.empty());
}

TEST_F(Navigation, FindNextGoesOnWithoutWrappingRound) {
    Form1& form = start();
    // "harbour" matches records 1, 2 and 4; Find Next walks them in order and stops at 4 rather
    // than going back to 1.
    form.TextFind->setText("harbour");
    EXPECT_EQ(position(form), 1);
    form.ImageFindNext_Click();
    EXPECT_EQ(position(form), 2);
    form.ImageFindNext_Click();
    EXPECT_EQ(position(form), 4);
    form.ImageFindNext_Click();
    EXPECT_EQ(position(form), 4) << "no wrap-round: the last match stays";
    form.ImageFindNext_Click();
    EXPECT_EQ(position(form), 4);
    EXPECT_EQ(form.Text2->Text(), "4 / 5");
    EXPECT_TRUE(form.ImageFindNext->Visible());
    // "harbou" differs from the text searched before, so the search starts again from record 1
    // instead of going on after record 4.
    form.TextFind->setText("harbou");
    EXPECT_EQ(position(form), 1) << "a changed text starts again at the first record";
}

TEST_F(Navigation, FindByIdTakesNumbersOnly) {
    Form1& form = start();
    // Searching by ID hides the Find Next button, so Find Next is only offered for name searches.
    form.CheckFindID->setValue(1);
    EXPECT_FALSE(form.ImageFindNext->Visible());
    // In this freshly made catalogue the test expects ID 3 to be the third record.
    form.TextFind->setText("3");
    EXPECT_EQ(position(form), 3);
    // Each of these texts is cleared from the box, and the position then reads 1, as after an
    // empty text.
    for (const char* below : {"0", "-2", "abc"}) {
        form.TextFind->setText(below);
        EXPECT_EQ(form.TextFind->Text(), "") << below;
        EXPECT_EQ(position(form), 1) << below;
    }
    // "2abc" stays in the box; the strip still reads "1 / 5", so the partial number 2 is not taken
    // as an ID.
    form.TextFind->setText("2abc");
    EXPECT_EQ(form.Text2->Text(), "1 / 5") << "a criterion that does not parse finds nothing";
    form.CheckFindID->setValue(0);
    EXPECT_TRUE(form.ImageFindNext->Visible());
    // Clicking the box while it shows the prompt "Find" empties it, and the record shown does not
    // change.
    form.TextFind->setText("Find");
    form.TextFind_Click();
    EXPECT_EQ(form.TextFind->Text(), "");
    EXPECT_EQ(position(form), 1);
}

// A search that lands on no record stays on the record shown: the panel, the picture,
// its size and position as they were, and the find row says "Not found" until a search
// lands again.
TEST_F(Navigation, ASearchThatFindsNothingStaysOnTheRecordShown) {
    // Long enough to run past any field's width; it starts with a name that exists.
    const QString longName = QString("harbour ").repeated(38).left(300);
    // A number of 300 nines lies past any record's ID and past the range of a long.
    const QString longId = QString(300, '9');
    const auto onRecord2 = [](Form1& f) { f.ComdADOMove_Click(2); };
    // The inner closure takes the text by value, so each row of the table keeps its own string
    // after typed returns.
    const auto typed = [](const QString& text) { return [text](Form1& f) { f.TextFind->setText(text); }; };
    const struct {
        const char* search;
        // before sets up the record shown; miss is the search that must land on no record.
        std::function<void(Form1&)> before, miss;
    } searches[] = {
        {"a name that matches nothing", onRecord2, typed("harbour wall at night")},
        {"a 300-character name", onRecord2, typed(longName)},
        {"blanks only", onRecord2, typed("   ")},
        {"a quote where no name has one", onRecord2, typed("harbour's")},
        {"a name in single quotes", onRecord2, typed("'boats'")},
        {"a doubled quote", onRecord2, typed("Anne''s")},
        {"double quotes", onRecord2, typed("\"boats\"")},
        {"a digit wildcard of other databases", onRecord2, typed("h#rbour")},
        {"a character range of other databases", onRecord2, typed("[a-z]arbour")},
        {"an open bracket", onRecord2, typed("[")},
        {"a close bracket", onRecord2, typed("]")},
        {"Find Next with a 300-character name",
         [](Form1& f) {
             // "harbour" lands on record 1 and Find Next moves to 2, so the 300-character miss is
             // measured from record 2.
             f.TextFind->setText("harbour");
             f.ImageFindNext_Click();
         },
         [longName](Form1& f) {
             f.TextFind->setText(longName);
             f.ImageFindNext_Click();
         }},
        {"a 300-digit ID",
         [](Form1& f) {
             // ID search on record 3; the miss that follows is typed while in ID mode.
             f.CheckFindID->setValue(1);
             f.TextFind->setText("3");
         },
         typed(longId)},
        {"a 300-character ID that does not parse",
         [](Form1& f) {
             f.CheckFindID->setValue(1);
             f.TextFind->setText("3");
         },
         typed("3" + longName.left(299))},
        {"Find Next past the last match",
         [](Form1& f) {
             // "harbour" then two Find Nexts go 1, 2, 4: record 4 is the last match, so the third
             // Find Next has nothing left.
             f.TextFind->setText("harbour");
             f.ImageFindNext_Click();
             f.ImageFindNext_Click();
         },
         [](Form1& f) { f.ImageFindNext_Click(); }},
        {"an ID no record has",
         [](Form1& f) {
             f.CheckFindID->setValue(1);
             f.TextFind->setText("3");
         },
         [](Form1& f) { f.TextFind->setText("99"); }},
        {"an ID that does not parse",
         [](Form1& f) {
             f.CheckFindID->setValue(1);
             f.TextFind->setText("4");
         },
         [](Form1& f) { f.TextFind->setText("4abc"); }},
    };
    for (const auto& s : searches) {
        SCOPED_TRACE(s.search);
        // Each row starts from a restarted program with a newly built catalogue, so no search
        // mode, text or label state carries over from the row before.
        restartProgram();
        Form1& form = start();
        form.Image1_Click(4);
        s.before(form);
        // The "Not found" label must be hidden before the miss, so seeing it afterwards can only
        // come from the miss.
        ASSERT_FALSE(form.LabelFindResult->Visible());
        // Everything the pane shows is snapshotted: position, name, size text, strip text, picture
        // handle and the picture box's width.
        const long shown = position(form);
        const QString name = form.TextField[18]->Text(), size = form.Text1->Text(), at = form.Text2->Text();
        const auto picture = form.ImageCatalogue->Picture().Handle();
        const double pictureWidth = form.PictureCatalogue->Width();

        s.miss(form);
        EXPECT_EQ(position(form), shown);
        // Both record sets, Adodc3 and Adodc4, must stay on the same record after the miss.
        EXPECT_EQ(form.Adodc4.recordset().absolutePosition(), shown);
        EXPECT_EQ(form.TextField[18]->Text(), name);
        EXPECT_EQ(form.Text1->Text(), size);
        EXPECT_EQ(form.Text2->Text(), at);
        EXPECT_EQ(form.ImageCatalogue->Picture().Handle(), picture);
        EXPECT_TRUE(form.ImageCatalogue->Visible());
        EXPECT_DOUBLE_EQ(form.PictureCatalogue->Width(), pictureWidth);
        EXPECT_TRUE(form.LabelFindResult->Visible());
        EXPECT_EQ(form.LabelFindResult->Caption(), "Not found");
        EXPECT_TRUE(services.msgBoxes.empty());

        // ID mode is switched off first so "boat" is taken as a name; it lands on record 3 and
        // must hide the label again.
        form.CheckFindID->setValue(0);
        form.TextFind->setText("boat");
        EXPECT_EQ(position(form), 3);
        EXPECT_EQ(form.Text2->Text(), "3 / 5");
        EXPECT_FALSE(form.LabelFindResult->Visible()) << "a search that lands takes the words away";
    }
}

TEST_F(Navigation, TheGridOpensUnderThePaneAndItsClickMovesBothRecordSets) {
    Form1& form = start();
    form.CmdShowGrid_Click();
    ASSERT_TRUE(form.MSHFlexGrid1->Visible());
    // The grid's top is the pane frame's bottom edge plus 60, in the form's own units.
    EXPECT_DOUBLE_EQ(form.MSHFlexGrid1->Top(),
                     form.PictureCatalogueFrame->Top() + form.PictureCatalogueFrame->Height() + 60);
    EXPECT_DOUBLE_EQ(form.MSHFlexGrid1->ColWidth(1), 3000);
    // Grid rows run one below the record position, so row 3 is record 4, "the harbour".
    form.MSHFlexGrid1->setRow(3);
    form.MSHFlexGrid1_Click();
    EXPECT_EQ(position(form), 4);
    // A grid click must move both record sets, not only the one the pane reads.
    EXPECT_EQ(form.Adodc4.recordset().absolutePosition(), 4);
    EXPECT_EQ(name(form), "the harbour");
    // The grid click sets GridFollowsRecord.
    EXPECT_TRUE(form.GridFollowsRecord);
    form.CmdShowGrid_Click();
    EXPECT_FALSE(form.MSHFlexGrid1->Visible());
}

TEST_F(Navigation, AnEmptyListOnlyStopsTheSlideShow) {
    // Zero rows and no pictures added, so the list is empty; runMain still returns false with the
    // window open.
    makeCatalogueWithRows(0);
    ASSERT_FALSE(runMain());
    Form1& form = ui::forms<Form1>();
    form.Timer3->setEnabled(true);
    // Each of the four buttons on an empty list must leave the timer off and raise no message.
    for (int button : {1, 2, 3, 4}) form.ComdADOMove_Click(button);
    EXPECT_FALSE(form.Timer3->Enabled());
    form.CmdShowGrid_Click();
    // With no records the grid does not open.
    EXPECT_FALSE(form.MSHFlexGrid1->Visible());
    EXPECT_TRUE(services.msgBoxes.empty());
}

}  // namespace
