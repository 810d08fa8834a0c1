#pragma once
// What a picture box bound to a record's Photo column shows.

#include "platform/db/recordset.h"
#include "platform/picture/picture.h"
#include "platform/sys/memory.h"

namespace catalogue {

// The current row's stored bytes as the platform's picture loader reads them; no
// picture without a current row or for data the loader cannot read.
picture::Picture BoundPhotoPicture(db::Recordset& rs);
// The same for the row at a 1-based position, read without moving there (its stored
// bytes); no picture where no row is.
picture::Picture StoredPhotoPicture(const db::Recordset& rs, long position);

// Of a record's stored bytes, those the loader reads: all of them, or only the first when
// these show data of no format it reads (it refuses such data from them alone, and a big
// record is not read whole for nothing).
sys::UnfilledBytes PhotoLoaderBytes(db::FieldReader reader);
// The picture the loader makes of bytes PhotoLoaderBytes read, as the binding would make it
// of the record; no picture for data the loader cannot read.
picture::Picture PhotoPictureFromBytes(sys::UnfilledBytes bytes);

}  // namespace catalogue
