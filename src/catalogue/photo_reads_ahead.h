#pragma once
// The stored photos of a page of records, read side by side on the row bands' helper
// threads (work_ahead.h), each helper over a read-only connection of its own to the
// catalogue file: the record set's shared connection serves the window thread alone, and
// reading a big photo through it (decrypting its pages) costs more than decoding it small.
// The reads are queued in the page's order and taken in that order as soon as each one's
// bytes are in, so the first pictures' decodes can start while later records are read.
//
// A record whose read fails on a helper (no connection to be had, a file busy with a
// write, a row gone) is read through the record set, as the binding reads it, so the page
// shows what reading it record by record shows. The connections are opened for the page
// and closed with this object: a compaction replaces the file, and one kept would read the
// file that is gone. With one row band thread (sys::rowBandThreads) every record is read
// through the record set.

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/db/recordset.h"
#include "platform/picture/picture.h"

namespace catalogue {

class PhotoReadsAhead {
public:
    // Starts reading the Photo field's stored bytes of the rows at the 1-based positions.
    PhotoReadsAhead(const db::Recordset& rs, const std::vector<long>& positions);
    // Reads no helper has begun are dropped, those begun waited for; the connections close.
    ~PhotoReadsAhead();
    PhotoReadsAhead(const PhotoReadsAhead&) = delete;
    PhotoReadsAhead& operator=(const PhotoReadsAhead&) = delete;

    // The picture of the row at positions[index], as the binding makes it; waits for its
    // read (or reads it now). Once for each index.
    picture::Picture take(size_t index);
    // Of the records taken, those whose bytes came over the page's own connections.
    int readSideBySide() const { return readSideBySide_; }

private:
    struct Connections;
    struct Read;

    const db::Recordset& rs_;
    std::unique_ptr<Connections> connections_;
    std::vector<Read> reads_;  // destroyed first: their work uses the connections
    int readSideBySide_ = 0;
};

}  // namespace catalogue
