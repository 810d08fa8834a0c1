#pragma once
// The gallery folder QuillmereGallery in the program folder, where the save dialog copies
// pictures, and the partial files that a copy cut off by a kill leaves in it.

#include <QString>

namespace catalogue {

// The types the save dialog writes into the gallery, as its check boxes name them.
inline constexpr const char* kGalleryFileTypes[5] = {".bmp", ".jpg", ".gif", ".png", ".tif"};

// ProgramFolder & "/QuillmereGallery".
QString GalleryFolderPath();

// Deletes every partial file of the writer (sys::isPartialFileName) in `folder` that no
// process holds: a copy of this or another running copy of the program that is still
// being written stays. A file that cannot be deleted is skipped, and a missing folder
// has none; no other name is ever touched.
void DeletePartialGalleryFiles(const QString& folder);

}  // namespace catalogue
