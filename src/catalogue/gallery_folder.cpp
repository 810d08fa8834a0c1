/*
 * Builds the gallery folder's path inside the program folder and deletes the partial files that
 * interrupted copies leave in a folder.
 */
#include "catalogue/gallery_folder.h"

#include <string>

#include "platform/sys/files.h"
#include "shell/module1.h"

namespace catalogue {

QString GalleryFolderPath() { return Module1::text(Module1::ProgramFolder) + "/QuillmereGallery"; }

void DeletePartialGalleryFiles(const QString& folder) {
    // Only names that sys::isPartialFileName accepts are offered for deletion; every other file in
    // the folder is left alone.
    sys::sweepFiles(folder.toStdString(), [](const std::string& name) { return sys::isPartialFileName(name); });
}

}  // namespace catalogue
