#pragma once
// The program's temporary files in the program folder (TmpFile1.png, TmpFile.bmp,
// TmpPic2.TGA, Help.mht...): plain copies of records of the encrypted catalogue. Each
// running copy of the program has files of its own: a name is made exclusively, with the
// program's marker and six letters or digits of its own before the name, so that no
// file of the user's ever has such a name, nothing that stands at a name is touched, and
// no copy reads, overwrites or deletes another's. Written for the user alone, held while
// this run needs them, and swept at the start and at the final close, so that what a
// killed run left goes too, while another running copy's files stay.

#include <QString>

namespace catalogue {

// The marker before every temporary file's name: ".quillmere-temp.Ab12Cd.TmpFile1.png".
inline const QString kTemporaryFileMarker = QStringLiteral(".quillmere-temp.");

// This run's file for one of the program's temporary names ("TmpFile.*", "TmpFile1.*",
// "TmpPic2.*", "TmpPaste.bmp", "Help.mht"): ProgramFolder & "/" & the marker & six
// letters or digits & "." & name. Made empty and held at the first call, and the same
// path at every later one while this run holds it (its rewrites included); once deleted,
// another is made. A scratch file, whose writes are not flushed to disk and which only the
// user may read. Raises as the write functions do, naming the program folder.
QString TemporaryFile(const QString& name);

// TemporaryFile, made anew and empty: this run's earlier file of that name is deleted, so
// that nothing of an earlier use can stand in for what is written next.
QString FreshTemporaryFile(const QString& name);

// The path TemporaryFile last gave for `name` in the program folder, whether or not it is
// still there; "" when it gave none. Makes nothing.
QString CurrentTemporaryFile(const QString& name);

// The names the program's sweep of its folder takes: a temporary file's (the marker,
// six letters or digits and a dot, or nothing, as earlier versions named them, and one of
// the names above), and the writer's partial file of any file it wrote there
// (sys::isPartialFileName). Exact case.
bool IsTemporaryFileName(const QString& name);

// Deletes every file of the program folder whose name IsTemporaryFileName and that no
// process holds; a file that cannot be deleted is skipped.
void DeleteTemporaryFiles();

}  // namespace catalogue
