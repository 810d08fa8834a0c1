#pragma once
// What a picture box bound to a record's Photo column shows.

#include "platform/db/recordset.h"
#include "platform/picture/picture.h"

namespace catalogue {

// The current row's stored bytes as the platform's picture loader reads them; no
// picture without a current row or for data the loader cannot read.
picture::Picture BoundPhotoPicture(db::Recordset& rs);
// The same for the row at a 1-based position, read without moving there (its stored
// bytes); no picture where no row is.
picture::Picture StoredPhotoPicture(const db::Recordset& rs, long position);

}  // namespace catalogue
