#include "catalogue/adding_failures.h"

#include "catalogue/catalogue_schema.h"
#include "platform/db/errors.h"

namespace catalogue {

QString AddingFailureReason(const runtime::Error& error, const QString& fileName) {
    // The record's name is the file's name up to its last dot, its type the letters after.
    const bool named = !fileName.isEmpty();
    if (named && !fileName.contains('.')) return "its name has no extension, such as .jpg";
    if (db::isDuplicateValue(error))
        return named ? "a picture named \"" + PhotoDescriptionOf(fileName) + "\" is already in the catalogue"
                     : "a picture of that name is already in the catalogue";
    switch (error.number()) {
    case runtime::kErrFileNotFound:
    case runtime::kErrPathNotFound: return "the file is no longer there";
    // A pasted picture goes through a file the program writes in its own folder.
    case runtime::kErrPermissionDenied:
        return named ? "there is no permission to read the file"
                     : "there is no permission to write in the program folder";
    case runtime::kErrDeviceIO:
    case runtime::kErrPathFileAccess:
    case runtime::kErrInputPastEnd: return "the file cannot be read";
    case runtime::kErrDiskFull: return "the disk is full";
    case db::kErrTooLarge: return "the file is too large for the catalogue";
    default: return "the catalogue could not store it (" + QString::fromStdString(error.description()) + ")";
    }
}

QString FolderFailureLine(const QString& entry, const runtime::Error& error) {
    if (entry.isEmpty()) return "Adding the folder: " + QString::fromStdString(error.description());
    return entry + ": " + AddingFailureReason(error, entry);
}

}  // namespace catalogue
