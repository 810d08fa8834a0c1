#pragma once
// The pictures of a page of thumbnails, read ahead of the page's build. The records' bytes
// are read side by side on the row bands' helper threads (photo_reads_ahead.h); the window's
// thread makes each picture from them in the page's order, as the binding would, and hands
// its decode at its thumbnail's size to the helpers as soon as its bytes are in: the page's
// decodes run side by side while the window builds the page record by record, and each
// thumbnail is drawn from its decode when its turn comes. The binding then takes the
// picture read for its record.

#include <map>

#include "platform/db/recordset.h"
#include "platform/picture/picture.h"

namespace catalogue {

class ThumbnailPictures {
public:
    // Reads the bound pictures of the records at positions first to first + count - 1 (of
    // those the binding shows), each to be drawn fitted into a frame of frameTwips square.
    void readAhead(const db::Recordset& rs, long first, int count, float frameTwips);
    // The bound picture of the current record: the one read ahead for its position (taken
    // once), else read now.
    picture::Picture take(db::Recordset& rs);
    // The pictures read ahead that no binding has taken yet.
    size_t untaken() const { return pictures_.size(); }
    // Whether a page has been read ahead since the last clear.
    bool isRead() const { return read_; }
    // Lets go of what no binding took.
    void clear() {
        pictures_.clear();
        read_ = false;
    }

private:
    std::map<long, picture::Picture> pictures_;
    bool read_ = false;
};

}  // namespace catalogue
