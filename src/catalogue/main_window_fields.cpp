// The record's field editors: writing the record on a click, the calendar of the date
// field, entering the chosen category, opening the link; and deleting the record.

#include <QDate>

#include "catalogue/catalogue_schema.h"
#include "catalogue/main_window.h"
#include "platform/runtime/error.h"
#include "platform/ui/handlers.h"
#include "platform/ui/outside_programs.h"
#include "platform/ui/input.h"
#include "platform/ui/services.h"

namespace {

// Indexes into the TextField array, except kCategoryLabel, which is an index into TextLabelField;
// each handler below compares the index it receives against these.
constexpr int kNameField = 18;
constexpr int kDateField = 16;
constexpr int kCategoryField = 14;
constexpr int kLinkField = 20;
constexpr int kCategoryLabel = 11;

}  // namespace

// Array-bound handlers receive the index of the control that fired, so a single handler serves
// every box of the array.
void Form1::connectFieldEditors() {
    TextField.bind(&ui::TextBox::Click, [this](int Index) { TextField_Click(Index); });
    TextField.bind(&ui::TextBox::DblClick, [this](int Index) { TextField_DblClick(Index); });
    TextField.bind(&ui::TextBox::KeyDown,
                   [this](int Index, int& KeyCode, int Shift) { TextField_KeyDown(Index, KeyCode, Shift); });
    TextLabelField.bind(&ui::TextBox::Click, [this](int Index) { TextLabelField_Click(Index); });
    MonthView1->DateClick = [this](QDate date) { MonthView1_DateClick(date); };
    MonthView1->LostFocus = [this] { MonthView1_LostFocus(); };
    ImageGo->Click = [this] { ImageGo_Click(); };
}

void Form1::TextField_Click(int Index) {
    try {
        if (Index == kDateField) {
            // The calendar opens above the date box: with the box's top at 3000 and a calendar
            // 2300 high, its top lands at 500.
            MonthView1->setLeft(TextField[kDateField]->Left());
            MonthView1->setTop(TextField[kDateField]->Top() - MonthView1->Height() - 200);
            MonthView1->setVisible(true);
            MonthView1->ZOrder(0);
        }
        // With no record, a click only beeps and nothing is saved; a runtime error here is shown
        // and also skips the save.
        if (Adodc3.recordset().recordCount() == 0) {
            ui::services().Beep();
            return;
        }
    } catch (const runtime::Error& e) {
        ui::services().MsgBox(QString::fromStdString(e.description()), runtime::vbOKOnly, QString());
        return;
    }
    // Back in the name box to change the name just refused: the refusal is not told again
    // before the user has changed anything.
    if (Index == kNameField && !refusedName_.isEmpty() && TextField[kNameField]->Text() == refusedName_) return;
    // A click on any field, the date box included, writes the record being edited.
    SaveRecordEdit();
}

void Form1::TextField_DblClick(int Index) {
    // Only the category box reacts, and it takes the combo's text only when IsCategoryChosen
    // accepts it, so an unchosen category leaves the field as it was.
    if (Index != kCategoryField) return;
    runtime::resumeNext([&] {
        const QString chosen = ComboCategory->Text();
        if (catalogue::IsCategoryChosen(chosen)) TextField[kCategoryField]->setText(chosen);
    });
}

void Form1::TextLabelField_Click(int Index) {
    runtime::resumeNext([&] { CommandSetfocus->SetFocus(); });
    // Focus leaves the field first; a click on the category label then acts as a double click on
    // the category box.
    if (Index == kCategoryLabel) TextField_DblClick(kCategoryField);
}

void Form1::MonthView1_DateClick(const QDate& DateClicked) {
    // Each step runs under resumeNext, so a failed step does not stop the later ones; the date is
    // written in ISO form, yyyy-MM-dd.
    runtime::resumeNext([&] { TextField[kDateField]->setText(DateClicked.toString(Qt::ISODate)); });
    runtime::resumeNext([&] { MonthView1->setVisible(false); });
    runtime::resumeNext([&] { TextField[kDateField]->SetFocus(); });
}

void Form1::MonthView1_LostFocus() {
    runtime::resumeNext([&] { MonthView1->setVisible(false); });
}

void Form1::ImageGo_Click() {
    const QString link = TextField[kLinkField]->Text();
    if (!link.isEmpty()) ui::openWithRegisteredProgram(link);
}

void Form1::CmdCatalogueCut_Click() {
    bool empty = false;
    // If the count check itself fails, empty stays false and the deletion goes on to the question.
    runtime::resumeNext([&] { empty = Adodc3.recordset().recordCount() == 0; });
    if (empty) {
        ui::services().Beep();
        return;
    }
    // Timer3 is not enabled again in this handler, even when the answer is No.
    runtime::resumeNext([&] { Timer3->setEnabled(false); });
    if (ui::services().MsgBox("Remove Picture from the DataBase?", runtime::vbYesNo, QString()) != runtime::vbYes)
        return;
    const auto pointers = [&](int pointer) {
        runtime::resumeNext([&] { setMousePointer(pointer); });
        runtime::resumeNext([&] { ImageCatalogue->setMousePointer(pointer); });
        runtime::resumeNext([&] { PictureCatalogueFrame->setMousePointer(pointer); });
    };
    // The pointer is set and events are pumped twice around a short sleep, so the hourglass shows
    // before the delete begins.
    pointers(ui::vbHourglass);
    ui::DoEvents();
    ui::services().Sleep(50);
    ui::DoEvents();
    // Picture binding is off during the delete and refresh, and on again before CmdPictures_Click
    // reloads the lists.
    PictureBindingEnabled = false;
    runtime::resumeNext([&] { Adodc3.recordset().deleteCurrent(); });
    runtime::resumeNext([&] { Adodc3.recordset().update(); });
    runtime::resumeNext([&] { Adodc3.refresh(); });
    PictureBindingEnabled = true;
    runtime::resumeNext([&] { CmdPictures_Click(); });
    pointers(ui::vbDefault);
    ui::DoEvents();
}
