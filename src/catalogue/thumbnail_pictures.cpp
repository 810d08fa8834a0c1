/*
 * Holds one page's pictures by record position. readAhead reads the bound records through
 * PhotoReadsAhead and starts each picture's draw at its fitted thumbnail size. take then hands
 * each one out once, and reads the current row directly for a position it lacks.
 */
#include "catalogue/thumbnail_pictures.h"

#include "catalogue/photo_reads_ahead.h"
#include "catalogue/picture_fitting.h"
#include "catalogue/record_picture.h"
#include "catalogue/thumbnails_window.h"
#include "platform/runtime/error.h"
#include "platform/ui/units.h"

namespace catalogue {

void ThumbnailPictures::readAhead(const db::Recordset& rs, long first, int count, float frameTwips) {
    pictures_.clear();
    read_ = true;
    std::vector<long> positions;
    // Only records whose stored extension is bound get an entry; take reads any other now.
    for (long position = first; position < first + count; ++position) {
        const db::Value extent = rs.storedValueAt(position, "PhotoXtent");
        if (IsBoundPictureExtension(QString::fromStdString(extent.text()))) positions.push_back(position);
    }
    PhotoReadsAhead reads(rs, positions);
    for (size_t i = 0; i < positions.size(); ++i) {
        // An empty picture is kept too, so take returns it rather than reading that record again.
        picture::Picture& p = pictures_[positions[i]] = reads.take(i);
        if (!p) continue;
        const gdi::SIZE own = p.pixelSize();
        const ThumbnailSize fitted = FitThumbnail(float(ui::pixelsToTwips(own.cx)), float(ui::pixelsToTwips(own.cy)),
                                                  frameTwips, frameTwips);
        picture::DrawAhead(p, ui::twipsToPixels(fitted.width), ui::twipsToPixels(fitted.height));
    }
}

picture::Picture ThumbnailPictures::take(db::Recordset& rs) {
    const auto it = pictures_.find(rs.absolutePosition());
    // An entry is erased on taking, so a second visit to the position reads it anew.
    if (it == pictures_.end()) return BoundPhotoPicture(rs);
    picture::Picture p = std::move(it->second);
    pictures_.erase(it);
    return p;
}

}  // namespace catalogue
