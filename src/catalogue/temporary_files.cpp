#include "catalogue/temporary_files.h"

#include <string>

#include "platform/sys/files.h"
#include "shell/module1.h"

namespace catalogue {

namespace {

// The program writes these with any record's extension after the dot, or none.
const QString kPrefixes[] = {QStringLiteral("TmpFile."), QStringLiteral("TmpFile1."), QStringLiteral("TmpPic2.")};
const QString kFixedNames[] = {QStringLiteral("TmpPaste.bmp"), QStringLiteral("Help.mht")};

bool isOwnTemporaryName(const QString& name) {
    if (name.contains('/')) return false;
    for (const QString& prefix : kPrefixes)
        if (name.startsWith(prefix)) return true;
    for (const QString& fixed : kFixedNames)
        if (name == fixed) return true;
    return false;
}

}  // namespace

QString TemporaryFile(const QString& name) {
    Q_ASSERT(isOwnTemporaryName(name));
    const QString path = Module1::text(Module1::ProgramFolder) + "/" + kTemporaryFileMarker + name;
    sys::markScratchFile(path.toStdString());
    return path;
}

bool IsTemporaryFileName(const QString& name) {
    if (name.startsWith(kTemporaryFileMarker) && isOwnTemporaryName(name.mid(kTemporaryFileMarker.size())))
        return true;
    return sys::isPartialFileName(name.toStdString());
}

void DeleteTemporaryFiles() {
    sys::sweepFiles(Module1::text(Module1::ProgramFolder).toStdString(), [](const std::string& name) {
        return IsTemporaryFileName(QString::fromStdString(name));
    });
}

}  // namespace catalogue
