#pragma once
// The program's temporary files in the program folder (TmpFile1.png, TmpFile.bmp,
// TmpPic2.TGA, Help.mht...): plain copies of records of the encrypted catalogue. Each is
// named through TemporaryFile(), which puts the program's own marker before the name, so
// that no file of the user's ever has such a name; written for the user alone, held
// while this run needs it, and swept at the start and at the final close, so that what a
// killed run left goes too, while another running copy's files stay.

#include <QString>

namespace catalogue {

// The marker before every temporary file's name: ".quillmere-temp.TmpFile1.png".
inline const QString kTemporaryFileMarker = QStringLiteral(".quillmere-temp.");

// ProgramFolder & "/" & the marker & name, for one of the program's temporary names
// ("TmpFile.*", "TmpFile1.*", "TmpPic2.*", "TmpPaste.bmp", "Help.mht"); a scratch file,
// whose writes are not flushed to disk and which only the user may read.
QString TemporaryFile(const QString& name);

// The names the program's sweep of its folder takes: a temporary file's (the marker and
// one of the names above), and the writer's partial file of any file it wrote there
// (sys::isPartialFileName). Exact case.
bool IsTemporaryFileName(const QString& name);

// Deletes every file of the program folder whose name IsTemporaryFileName and that no
// process holds; a file that cannot be deleted is skipped.
void DeleteTemporaryFiles();

}  // namespace catalogue
