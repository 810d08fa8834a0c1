#include "catalogue/record_picture.h"

#include <utility>

#include "platform/runtime/error.h"

namespace catalogue {

namespace {

// A record's stored bytes as the loader reads them, a piece at a time.
class PhotoSource : public picture::ByteSource {
public:
    explicit PhotoSource(db::FieldReader reader) : reader_(std::move(reader)) {}
    uint64_t size() override { return static_cast<uint64_t>(reader_.size()); }
    size_t readAt(uint64_t offset, void* data, size_t length) override {
        return reader_.readAt(static_cast<int64_t>(offset), data, length);
    }

private:
    db::FieldReader reader_;
};

// The loader over a record's bytes. A bitmap's rows go from the catalogue straight into
// the picture: the stored bytes held whole beside it would be one copy too many.
picture::Picture photoPicture(db::FieldReader reader) {
    PhotoSource source(std::move(reader));
    return picture::LoadPictureFromSource(source);
}

}  // namespace

picture::Picture BoundPhotoPicture(db::Recordset& rs) {
    try {
        if (!rs.hasCurrentRow()) return {};
        const db::Field photo = rs.field("Photo");
        return photoPicture(photo.reader(photo.actualSize()));
    } catch (const runtime::Error&) {
        return {};
    }
}

picture::Picture StoredPhotoPicture(const db::Recordset& rs, long position) {
    try {
        return photoPicture(rs.storedReaderAt(position, "Photo"));
    } catch (const runtime::Error&) {
        return {};
    }
}

sys::UnfilledBytes PhotoLoaderBytes(db::FieldReader reader) {
    uint8_t head[picture::kFormatSignatureBytes];
    const size_t headBytes = reader.readAt(0, head, sizeof head);
    if (!picture::IsPictureLoaderFormat({head, headBytes})) return sys::UnfilledBytes(head, head + headBytes);
    sys::UnfilledBytes bytes(static_cast<size_t>(reader.size()));
    bytes.resize(reader.readAt(0, bytes.data(), bytes.size()));
    return bytes;
}

picture::Picture PhotoPictureFromBytes(sys::UnfilledBytes bytes) {
    try {
        return picture::LoadPictureFromOwnedBytes(std::move(bytes));
    } catch (const runtime::Error&) {
        return {};
    }
}

}  // namespace catalogue
