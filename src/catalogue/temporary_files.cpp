/*
 * Gives each of the program's temporary names one path for this run, under a mutex-guarded map
 * from name to the path last made. TemporaryFile and FreshTemporaryFile both go through
 * temporaryFile. It reuses the mapped path while that path is still in the current program folder
 * and still held, and otherwise makes a scratch file from the marker prefix and "." plus the name.
 * IsTemporaryFileName recognises these names, and DeleteTemporaryFiles sweeps the folder with it.
 */
#include "catalogue/temporary_files.h"

#include <map>
#include <mutex>
#include <string>

#include "platform/sys/files.h"
#include "shell/module1.h"

namespace catalogue {

namespace {

// The program writes these with any record's extension after the dot, or none.
const QString kPrefixes[] = {QStringLiteral("TmpFile."), QStringLiteral("TmpFile1."), QStringLiteral("TmpPic2.")};
const QString kFixedNames[] = {QStringLiteral("TmpPaste.bmp"), QStringLiteral("Help.mht")};
// The letters or digits that make a run's name its own, as sys::makeScratchFile puts them.
constexpr int kOwnPartLength = 6;

bool isOwnTemporaryName(const QString& name) {
    // A name with a slash never passes, so no path part can reach past the folder.
    if (name.contains('/')) return false;
    for (const QString& prefix : kPrefixes)
        if (name.startsWith(prefix)) return true;
    for (const QString& fixed : kFixedNames)
        if (name == fixed) return true;
    return false;
}

// Six ASCII letters or digits and a dot at `at`.
bool ownPartAt(const QString& name, qsizetype at) {
    // The length check comes before any indexing; at 16, "Ab12Cd.x" needs at least 23 characters,
    // with its dot at 22.
    if (name.size() < at + kOwnPartLength + 1 || name[at + kOwnPartLength] != '.') return false;
    for (qsizetype i = at; i < at + kOwnPartLength; ++i) {
        const char16_t c = name[i].unicode();
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

QString programFolder() { return Module1::text(Module1::ProgramFolder); }

// The path TemporaryFile gave last, by name.
std::mutex g_madeMutex;
std::map<QString, QString> g_made;

QString temporaryFile(const QString& name, bool fresh) {
    Q_ASSERT(isOwnTemporaryName(name));
    const QString folder = programFolder();
    const std::lock_guard lock(g_madeMutex);
    const auto made = g_made.find(name);
    // A path made under an earlier program folder, or one no longer held, is not handed out again;
    // a new one is made.
    if (made != g_made.end() && made->second.startsWith(folder + "/") &&
        sys::holdsScratchFile(made->second.toStdString())) {
        if (!fresh) return made->second;
        // The old file goes before its replacement is made, so a fresh call never returns a path
        // holding earlier bytes.
        sys::deleteFile(made->second.toStdString());
    }
    const QString path = QString::fromStdString(
        sys::makeScratchFile((folder + "/" + kTemporaryFileMarker).toStdString(), ("." + name).toStdString()));
    g_made[name] = path;
    return path;
}

}  // namespace

QString TemporaryFile(const QString& name) { return temporaryFile(name, false); }

QString FreshTemporaryFile(const QString& name) { return temporaryFile(name, true); }

QString CurrentTemporaryFile(const QString& name) {
    const std::lock_guard lock(g_madeMutex);
    const auto made = g_made.find(name);
    // As in temporaryFile, a path outside the current program folder reads as none.
    return made != g_made.end() && made->second.startsWith(programFolder() + "/") ? made->second : QString();
}

bool IsTemporaryFileName(const QString& name) {
    if (name.startsWith(kTemporaryFileMarker)) {
        const qsizetype at = kTemporaryFileMarker.size();
        // The marker followed directly by the name, as older runs wrote it.
        if (isOwnTemporaryName(name.mid(at))) return true;
        // For ".quillmere-temp.Ab12Cd.TmpFile1.png", the check finds "Ab12Cd." after the marker,
        // and "TmpFile1.png" starts with an own prefix.
        if (ownPartAt(name, at) && isOwnTemporaryName(name.mid(at + kOwnPartLength + 1))) return true;
    }
    return sys::isPartialFileName(name.toStdString());
}

void DeleteTemporaryFiles() {
    sys::sweepFiles(programFolder().toStdString(), [](const std::string& name) {
        return IsTemporaryFileName(QString::fromStdString(name));
    });
}

}  // namespace catalogue
