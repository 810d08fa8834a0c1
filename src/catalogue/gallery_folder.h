#pragma once
// The gallery folder QuillmereGallery in the program folder, where the save dialog copies
// pictures, and the partial files that a copy cut off by a kill leaves in it.

#include <QString>

namespace catalogue {

// The types the save dialog writes into the gallery, as its check boxes name them.
inline constexpr const char* kGalleryFileTypes[5] = {".bmp", ".jpg", ".gif", ".png", ".tif"};

// ProgramFolder & "/QuillmereGallery".
QString GalleryFolderPath();

// The atomic writer's hidden file for a picture of the gallery: "." + a name ending in one
// of kGalleryFileTypes (exact case) + "." + the writer's six letters or digits, such as
// ".holiday.png.Ab12Cd". A user's ".hidden.png" or "name.png.tmp" is none.
bool IsPartialGalleryFileName(const QString& name);

// Deletes every file of `folder` whose name IsPartialGalleryFileName; a file that cannot
// be deleted is skipped, and a missing folder has none.
void DeletePartialGalleryFiles(const QString& folder);

}  // namespace catalogue
