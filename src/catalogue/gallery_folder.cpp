#include "catalogue/gallery_folder.h"

#include <string>

#include "platform/sys/files.h"
#include "shell/module1.h"

namespace catalogue {

QString GalleryFolderPath() { return Module1::text(Module1::ProgramFolder) + "/QuillmereGallery"; }

bool IsPartialGalleryFileName(const QString& name) {
    const QString target = QString::fromStdString(sys::atomicWriteTarget(name.toStdString()));
    for (const char* type : kGalleryFileTypes) {
        // A type alone is no picture's name: the dialog refuses an empty one.
        const QLatin1String extension(type);
        if (target.size() > extension.size() && target.endsWith(extension)) return true;
    }
    return false;
}

void DeletePartialGalleryFiles(const QString& folder) {
    sys::deleteFilesMatching(folder.toStdString(), [](const std::string& name) {
        return IsPartialGalleryFileName(QString::fromStdString(name));
    });
}

}  // namespace catalogue
