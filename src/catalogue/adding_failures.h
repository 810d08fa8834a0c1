#pragma once
// Why a file was not added, in plain words, so that the user can put it right without
// an error number: the lines of the add-folder run's error list, and the cause that
// follows the add's own failure message.

#include <QString>

#include "platform/runtime/error.h"

namespace catalogue {

// "the disk is full", "a picture named "photo19" is already in the catalogue". fileName
// is the added file's name without its folder; a pasted picture has none.
QString AddingFailureReason(const runtime::Error& error, const QString& fileName = QString());

// "photo19.jpg: a picture named "photo19" is already in the catalogue". An empty entry
// is a failure of the run itself, outside any one file.
QString FolderFailureLine(const QString& entry, const runtime::Error& error);

}  // namespace catalogue
