// Adding one record: a file chosen in the open-file dialog, stored unchanged, or the
// clipboard's picture under a typed name, stored as a bitmap or, with compression on,
// as a JPEG of quality 100.

#include <optional>

#include <QDate>
#include <QDateTime>

#include "catalogue/adding_failures.h"
#include "catalogue/catalogue_schema.h"
#include "catalogue/main_window.h"
#include "catalogue/large_file_alert.h"
#include "catalogue/temporary_files.h"
#include "platform/db/errors.h"
#include "platform/picconvert/picconvert.h"
#include "platform/picture/picture.h"
#include "platform/runtime/error.h"
#include "platform/sys/files.h"
#include "platform/ui/handlers.h"
#include "platform/ui/input.h"
#include "platform/ui/picture_conversion.h"
#include "platform/ui/services.h"
#include "platform/ui/wait_cursor.h"

namespace {

const QString kSupportedFiles =
    "All Supported Files (*.*)|*.*"
    "|Bitmaps (*.bmp)|*.bmp"
    "|GIF files (*.gif)|*.gif"
    "|JPG files (*.jpg)|*.jpg"
    "|Portable Network Graphics (*.png)|*.png"
    "|Targa files (*.tga)|*.tga"
    "|Tagged Image Format (*.tif)|*.tif"
    "|Enhanced Metafiles (*.emf)|*.emf"
    "|Windows Metafiles (*.wmf)|*.wmf"
    "|RLE files (*.rle)|*.rle"
    "|Icons (*.ico)|*.ico"
    "|Cursors (*.cur)|*.cur";

// The run's own kind of ending: the user declined, nothing is stored.
struct RunDeclined {};

// What follows a failed add's own message: which file (or, pasting, which picture) was
// not added, and why, as the folder import's list says it for each file.
QString notAddedLine(bool pasting, const QString& name, const QString& fileTitle, const QString& reason) {
    return QString(pasting ? "The picture \"" + name + "\"" : "The file \"" + fileTitle + "\"") +
           " was not added: " + reason + ".";
}

QString notAddedLine(const runtime::Error& error, bool pasting, const QString& name, const QString& fileTitle) {
    return notAddedLine(pasting, name, fileTitle,
                        pasting ? catalogue::AddingFailureReason(error)
                                : catalogue::AddingFailureReason(error, fileTitle));
}

// The fixed message of a failed add says what may be wrong in general; the line that
// follows says what was.
QString failureText(const runtime::Error& error, bool pasting, const QString& name, const QString& fileTitle) {
    return "Error Encountered. Format may Not be Supported. Use Paste from Clipboard in the Tool Bar to Load "
           "Unsupported Format.\r\n\r\n" +
           notAddedLine(error, pasting, name, fileTitle);
}

// The source's length, found by opening it for reading as the add then reads it. A file
// that is not there counts as empty, as the message for both says; one the user may not
// read, or in a folder the user may not open, raises, so that the add says so.
int64_t sourceLength(const std::string& path, bool& missing) {
    missing = false;
    try {
        return static_cast<int64_t>(sys::FileReader(path).size());
    } catch (const runtime::Error& e) {
        if (e.number() != runtime::kErrFileNotFound && e.number() != runtime::kErrPathNotFound) throw;
        missing = true;
        return 0;
    }
}

}  // namespace

void Form1::CmdCatalogueOpen_Click() {
    QString name;
    QString source;
    // The pasted picture's bitmap has a private name of the program's, never one built
    // from the typed name, so no typed text can reach another file or folder.
    QString pastedBitmap;
    // From the chosen file on, over every window; never over a message of the run's end.
    std::optional<ui::WaitCursor> busy;
    try {
        Timer3->setEnabled(false);
        // The new row would save the record panel's typed text on its way; a refusal of
        // that text is reported as such, and nothing is added.
        if (!SaveRecordEdit()) {
            PasteFromClipboardMode = false;
            return;
        }
        if (!PasteFromClipboardMode) {
            CommonDialog1.FileName = "";
            CommonDialog1.Filter = kSupportedFiles;
            CommonDialog1.Flags = 4;
            CommonDialog1.ShowOpen();
            if (CommonDialog1.FileName.isEmpty()) return;
            source = CommonDialog1.FileName;
            name = catalogue::PhotoDescriptionOf(CommonDialog1.FileTitle);
        }
        busy.emplace();
        ImageCatalogue->setVisible(false);
        ui::DoEvents();
        PictureBindingEnabled = false;

        if (PasteFromClipboardMode) {
            PictureCatalogue->setPicture(ui::PictureFromImage(ui::services().clipboardImage()));
            if (PictureCatalogue->Picture().Handle() == 0) {
                ui::services().MsgBox("There is No Valid Picture Data on the Clipboard", runtime::vbOKOnly, QString());
                Adodc3.refresh();
                throw RunDeclined{};
            }
            name = ui::services().InputBox("Enter Picture Name", "Pasting Picture from Clipboard", QString());
            if (name.isEmpty()) throw RunDeclined{};
            pastedBitmap = catalogue::TemporaryFile("TmpPaste.bmp");
            picture::SavePicture(PictureCatalogue->Picture(), pastedBitmap.toStdString());
            setMousePointer(ui::vbHourglass);

            if (CheckCompress->Value() != 0) {
                PictureBindingEnabled = true;
                // A JPEG left by an earlier conversion must never stand in for this one.
                source = catalogue::FreshTemporaryFile("TmpFile.jpg");
                picconvert::SaveBmpToJpeg(pastedBitmap.toStdString(), source.toStdString(), 100);
            } else {
                if (const auto question = catalogue::LargeFileAlertText(sys::fileSize(pastedBitmap.toStdString()))) {
                    const int answer = ui::services().MsgBox(*question, runtime::vbYesNo + runtime::vbExclamation,
                                                             catalogue::kLargeFileAlertTitle);
                    if (answer == runtime::vbNo) throw RunDeclined{};
                }
                source = pastedBitmap;
            }
        }
        if (!PasteFromClipboardMode || CheckCompress->Value() == 0) {
            LabelError->setCaption("");
            LabelError->setVisible(true);
            LabelError->setCaption("Loading Please Wait...");
            ui::DoEvents();
        }

        const std::string sourcePath = source.toStdString();
        bool missing = false;
        const int64_t length = sourceLength(sourcePath, missing);
        LastLoadedFileLength = static_cast<int32_t>(std::min<int64_t>(length, INT32_MAX));
        if (length == 0) {
            ui::services().MsgBox(source + " Empty or Not Found.\r\n\r\n" +
                                      notAddedLine(PasteFromClipboardMode, name, CommonDialog1.FileTitle,
                                                   missing ? "it is no longer there" : "it is empty"),
                                  runtime::vbOKOnly, QString());
            throw RunDeclined{};
        }

        // The new row and its bytes are saved together in one transaction; the file is
        // read into the catalogue piece by piece, never held whole in memory.
        db::Recordset& rs = Adodc3.recordset();
        rs.addNew();
        rs.field("PhotoDescription").setValue(name.toStdString());
        rs.field("PhotoXtent").setValue(catalogue::PhotoExtentOf(source).toStdString());
        rs.field("PhotoSize").setValue(length);
        const QDate today = ui::services().Now().date();
        rs.field("Date").setValue(db::Date{today.year(), today.month(), today.day()});
        rs.field("Photo").appendChunkFromFile(sourcePath);
        rs.update();

        Adodc3.refresh();
        PictureBindingEnabled = true;
        CmdPictures_Click();
        if (CheckSort->Value() != 0)
            Adodc3.recordset().find(catalogue::NameEqualsCriterion(name).toStdString());
        else
            Adodc3.recordset().moveLast();
    } catch (const RunDeclined&) {
    } catch (const runtime::Error& e) {
        busy.reset();
        if (e.number() != runtime::kErrCancel) {
            const bool pasting = PasteFromClipboardMode;
            PasteFromClipboardMode = false;
            setMousePointer(ui::vbDefault);
            if (e.number() == db::kErrDuplicateServer)
                ui::services().MsgBox("Cannot Load Duplicate Picture Names in the DataBase.\r\n\r\n" +
                                          notAddedLine(e, pasting, name, CommonDialog1.FileTitle),
                                      runtime::vbCritical, QString());
            else
                ui::services().MsgBox(failureText(e, pasting, name, CommonDialog1.FileTitle), runtime::vbOKOnly,
                                      QString());
            runtime::resumeNext([&] { Adodc3.refresh(); });
        }
    }
    endAdding(pastedBitmap);
}

// Every run that got past the dialog ends here, stored or not: the record current now
// is shown afresh, so neither another record's picture, nor the clipboard's, nor the
// progress text stays in the pane.
void Form1::endAdding(const QString& pastedBitmap) {
    PasteFromClipboardMode = false;
    setMousePointer(ui::vbDefault);
    ImageCatalogue->setVisible(true);
    if (!pastedBitmap.isEmpty()) sys::deleteFile(pastedBitmap.toStdString());
    resumePictureBinding();
}
