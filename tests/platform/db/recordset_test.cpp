/*
 * Exercises db::Recordset against the encrypted catalogue that CatalogueTest provides. Each test
 * seeds rows with addPictures or with raw SQL on a separate db::Connection, opens a record set
 * through the fixture's open(), and checks one behaviour: positioning, field lookup, sorting,
 * bound WHERE values, pending edits and their implicit saves, long binary storage and FieldReader,
 * find, or close. The record sets share one connection per file, so several tests check
 * db::connectionUsers(path) to see what an open, a refused open or a close holds. Expected
 * failures are checked by error number through testsupport::errorNumber.
 */
#include "platform/db/recordset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue_fixture.h"
#include "platform/db/errors.h"
#include "platform/sys/files.h"
#include "support/error_number.h"
#include "support/noise_pictures.h"
#include "support/temp_folder.h"

namespace {

using db::kPositionBOF;
using db::kPositionEOF;
using db::kPositionUnknown;
using dbtest::CatalogueTest;

using testsupport::errorNumber;

// Adds nothing to CatalogueTest; each test uses its path, open(), addPictures and names helpers.
class Recordsets : public CatalogueTest {};

// Positions are 1-based. With three rows, one step before row 1 gives kPositionBOF and one step
// after row 3 gives kPositionEOF. A further move past either end raises kErrNoCurrentRecord, and
// so does reading a field while no row is current.
TEST_F(Recordsets, PositionsAndMovesThroughBothEnds) {
    addPictures({"a", "b", "c"});
    auto rs = open("Select * from Pictures");
    EXPECT_EQ(rs->recordCount(), 3);
    EXPECT_EQ(rs->absolutePosition(), 1);
    EXPECT_FALSE(rs->bof());

    rs->movePrevious();
    EXPECT_EQ(rs->absolutePosition(), kPositionBOF);
    EXPECT_TRUE(rs->bof());
    EXPECT_FALSE(rs->eof());
    EXPECT_EQ(errorNumber([&] { rs->movePrevious(); }), db::kErrNoCurrentRecord);
    EXPECT_EQ(errorNumber([&] { rs->field("PhotoDescription").value(); }), db::kErrNoCurrentRecord);
    rs->moveNext();
    EXPECT_EQ(rs->absolutePosition(), 1);

    rs->moveLast();
    EXPECT_EQ(rs->absolutePosition(), 3);
    rs->moveNext();
    EXPECT_EQ(rs->absolutePosition(), kPositionEOF);
    EXPECT_TRUE(rs->eof());
    // Checks the message as well as the number: the description must mention "BOF or EOF".
    try {
        rs->moveNext();
        FAIL() << "MoveNext at EOF must raise";
    } catch (const runtime::Error& e) {
        EXPECT_EQ(e.number(), db::kErrNoCurrentRecord);
        EXPECT_NE(e.description().find("BOF or EOF"), std::string::npos);
    }
    // From EOF a single movePrevious lands on the last row, "c".
    rs->movePrevious();
    EXPECT_EQ(rs->field("PhotoDescription").value().text(), "c");

    rs->setAbsolutePosition(2);
    // Field lookup by name ignores case.
    EXPECT_EQ(rs->field("photodescription").value().text(), "b");
    // Only 1..recordCount is accepted. With three rows, 0, 4, -1 and -3 are each refused.
    for (long bad : {0L, 4L, -1L, -3L})
        EXPECT_EQ(errorNumber([&] { rs->setAbsolutePosition(bad); }), db::kErrBadArgument) << bad;
    EXPECT_EQ(rs->absolutePosition(), 2) << "a refused position set does not move";
}

// With no rows the set is at BOF and EOF together, and its position is unknown rather than either
// end marker.
TEST_F(Recordsets, EmptySetIsBothBofAndEofWithUnknownPosition) {
    auto rs = open("Select * from Pictures");
    EXPECT_EQ(rs->recordCount(), 0);
    EXPECT_EQ(rs->absolutePosition(), kPositionUnknown);
    EXPECT_TRUE(rs->bof());
    EXPECT_TRUE(rs->eof());
    // Member-function pointers run all four moves through the same check.
    for (auto move : {&db::Recordset::moveFirst, &db::Recordset::moveLast, &db::Recordset::moveNext,
                      &db::Recordset::movePrevious})
        EXPECT_EQ(errorNumber([&] { ((*rs).*move)(); }), db::kErrNoCurrentRecord);
    // find on an empty set returns false instead of raising, and the position stays unknown.
    EXPECT_FALSE(rs->find("ID=1"));
    EXPECT_EQ(rs->absolutePosition(), kPositionUnknown);
}

// The select list spells columns loosely, but field names report the schema's spelling. Field
// indexes are zero-based, so field(1) is the second selected column and field(3) is past the three
// selected.
TEST_F(Recordsets, FieldsByNameAndPositionWithSchemaSpelling) {
    addPictures({"Sunset"}, "Travel");
    auto rs = open("Select ID,photodescription , Category from pictures");
    ASSERT_EQ(rs->fieldCount(), 3u);
    EXPECT_EQ(rs->field(1).name(), "PhotoDescription");
    EXPECT_EQ(rs->field(1).value().text(), "Sunset");
    EXPECT_EQ(rs->field("CATEGORY").value().text(), "Travel");
    EXPECT_EQ(rs->field("ID").value().kind(), db::Value::Kind::Integer);
    // Photo is in the table but not in the select list, so it is not found.
    EXPECT_EQ(errorNumber([&] { rs->field("Photo"); }), db::kErrItemNotFound) << "not selected";
    EXPECT_EQ(errorNumber([&] { rs->field(3); }), db::kErrItemNotFound);
    // ID is assigned by the database and refuses writes.
    EXPECT_EQ(errorNumber([&] { rs->field("ID").setValue(7); }), db::kErrFieldReadOnly);
}

// Without ORDER BY rows come back in the order they were added. With ORDER BY the text sorts
// ignoring case, giving Alpha, alpha2, beta, Beta2, gamma.
TEST_F(Recordsets, UnsortedByKeySortedIgnoringCaseWithTiesByKey) {
    addPictures({"beta", "Alpha", "gamma", "alpha2", "Beta2"});
    auto plain = open("Select * from Pictures");
    EXPECT_EQ(names(*plain), (std::vector<std::string>{"beta", "Alpha", "gamma", "alpha2", "Beta2"}));
    auto sorted = open("select * FROM Pictures order by PhotoDescription");
    EXPECT_EQ(names(*sorted), (std::vector<std::string>{"Alpha", "alpha2", "beta", "Beta2", "gamma"}));

    // Same statement, same row at every position, also for equal sort keys.
    db::Connection c = db::Connection::openFile(path, dbtest::kPassword);
    // Raw SQL on its own connection gives every row the same Category, so ORDER BY Category ties
    // on every row.
    sqlite3_exec(c.handle(), "UPDATE Pictures SET Category = 'same'", nullptr, nullptr, nullptr);
    auto byCategory1 = open("Select * from Pictures ORDER BY Category");
    auto byCategory2 = open("Select ID from Pictures ORDER BY Category");
    // Two different select lists with the same ORDER BY must agree row by row. With all keys tied,
    // position p holds ID p, so ties fall back to key order.
    for (long p = 1; p <= 5; ++p) {
        byCategory1->setAbsolutePosition(p);
        byCategory2->setAbsolutePosition(p);
        EXPECT_EQ(byCategory1->field("ID").value(), byCategory2->field("ID").value());
        EXPECT_EQ(byCategory1->field("ID").value().integer(), p) << "ties are ordered by key";
    }
}

// WHERE values are bound rather than spliced into SQL. The inner apostrophe in 'Tom's' is taken as
// part of the literal.
TEST_F(Recordsets, WhereValueIsBoundAndMayHoldApostrophes) {
    addPictures({"p1"}, "Tom's");
    addPictures({"p2"}, "Cats");
    addPictures({"p3"}, "x' OR '1'='1");
    addPictures({"p4"}, "cats");

    // Each successful open below keeps its record set alive and adds one user. The four refused
    // statements must add none, so the count ends at users + 3.
    const int users = db::connectionUsers(path);
    auto apostrophe = open("Select * from Pictures where Category='Tom's'");
    EXPECT_EQ(names(*apostrophe), std::vector<std::string>{"p1"});

    // Everything from x' through '1 is taken as one value, so only p3 matches and the OR never
    // runs as SQL.
    auto injection = open("Select * from Pictures where Category='x' OR '1'='1' ORDER BY PhotoDescription");
    EXPECT_EQ(names(*injection), std::vector<std::string>{"p3"}) << "typed text never becomes SQL";

    // The comparison ignores case, so 'CATS' matches both Cats and cats.
    auto caseless = open("Select ID,PhotoDescription from Pictures where Category = 'CATS' ORDER BY PhotoDescription");
    EXPECT_EQ(names(*caseless), (std::vector<std::string>{"p2", "p4"}));

    // Each kind of refusal has its own number: a missing table, a missing column in the select
    // list or in ORDER BY, and a statement that is not a select.
    EXPECT_EQ(errorNumber([&] { open("Select * from Nowhere"); }), db::kErrNoSuchTable);
    EXPECT_EQ(errorNumber([&] { open("Select Nothing from Pictures"); }), db::kErrNoSuchColumn);
    EXPECT_EQ(errorNumber([&] { open("Select * from Pictures ORDER BY Nothing"); }), db::kErrNoSuchColumn);
    EXPECT_EQ(errorNumber([&] { open("Delete from Pictures"); }), db::kErrSyntax);
    EXPECT_EQ(db::connectionUsers(path), users + 3) << "a refused statement keeps no connection";
}

// A leap day tests that a valid date is stored as written. It must read back as a Date value whose
// text has a four-digit year.
TEST_F(Recordsets, DatesReadBackAsDatesWithFourDigitYears) {
    addPictures({"d"});
    auto rs = open("Select * from Pictures");
    // Setting a field on the current row starts an edit, and update writes it.
    rs->field("Date").setValue(db::Date{2024, 2, 29});
    rs->update();
    auto again = open("Select * from Pictures");
    const db::Value v = again->field("Date").value();
    ASSERT_EQ(v.kind(), db::Value::Kind::Date);
    EXPECT_EQ(v.date(), (db::Date{2024, 2, 29}));
    EXPECT_EQ(v.text(), "2024-02-29");
    // actualSize of a date is the length of its text form, "2024-02-29", which is 10.
    EXPECT_EQ(again->field("Date").actualSize(), 10);
}

// A pending edit is saved by a move and dropped by requery or cancelUpdate.
TEST_F(Recordsets, PendingEditIsSavedByAMoveAndDroppedByRequeryOrCancel) {
    addPictures({"a", "b"});
    auto rs = open("Select * from Pictures");
    rs->field("Notes").setValue("kept by the move");
    EXPECT_TRUE(rs->editPending());
    // Until it is saved, value() returns the pending value rather than the stored one.
    EXPECT_EQ(rs->field("Notes").value().text(), "kept by the move") << "a pending value reads back";
    rs->moveNext();
    EXPECT_FALSE(rs->editPending());

    rs->field("Notes").setValue("dropped by requery");
    // The move above left row 2 current. Requery drops row 2's edit, so Notes there is still null.
    rs->requery();
    EXPECT_FALSE(rs->editPending());
    rs->setAbsolutePosition(2);
    EXPECT_TRUE(rs->field("Notes").value().isNull());
    rs->field("Notes").setValue("dropped by cancel");
    // cancelUpdate restores the stored null.
    rs->cancelUpdate();
    EXPECT_TRUE(rs->field("Notes").value().isNull());
    rs->moveFirst();

    // A fresh record set shows that row 1 holds the edit the move saved and row 2 holds nothing. A
    // null field's actualSize is 0.
    auto fresh = open("Select * from Pictures");
    EXPECT_EQ(fresh->field("Notes").value().text(), "kept by the move");
    fresh->moveNext();
    EXPECT_TRUE(fresh->field("Notes").value().isNull());
    EXPECT_EQ(fresh->field("Notes").actualSize(), 0);

    // Setting the position of the row that is already current is no move: the edit
    // stays pending and nothing is written.
    fresh->field("Notes").setValue("still pending");
    // fresh is already on row 2 after its moveNext.
    fresh->setAbsolutePosition(2);
    EXPECT_TRUE(fresh->editPending());
    fresh->cancelUpdate();
    auto again = open("Select * from Pictures");
    again->setAbsolutePosition(2);
    EXPECT_TRUE(again->field("Notes").value().isNull());
}

// Runs once unsorted and once sorted. While adding, the position is recordCount + 1 because the
// new row is not yet counted. After update it is counted and stands last. Only a requery puts it
// in sorted order, and "a-..." sorts before "m" and "z", so it becomes row 1.
TEST_F(Recordsets, AddNewStandsLastAfterUpdateEvenWhenSorted) {
    addPictures({"m", "z"});
    for (const char* source : {"Select * from Pictures", "Select * from Pictures ORDER BY PhotoDescription"}) {
        SCOPED_TRACE(source);
        auto rs = open(source);
        rs->addNew();
        const std::string name = std::string("a-") + source;
        EXPECT_EQ(rs->absolutePosition(), rs->recordCount() + 1);
        EXPECT_TRUE(rs->field("PhotoDescription").value().isNull());
        rs->field("PhotoDescription").setValue(name);
        rs->update();
        EXPECT_FALSE(rs->isAddingNew());
        EXPECT_EQ(rs->absolutePosition(), rs->recordCount());
        EXPECT_EQ(rs->field("PhotoDescription").value().text(), name);
        EXPECT_GT(rs->field("ID").value().integer(), 2) << "the database assigns the key";
        rs->requery();
        // source() returns the statement text, so this check runs only for the sorted pass.
        if (rs->source().find("ORDER BY") != std::string::npos) {
            EXPECT_EQ(rs->field("PhotoDescription").value().text().substr(0, 2), "a-") << "sorted after requery";
        }
    }
}

// addNew from row 2 followed by a cancel returns to row 2. The count and the file are unchanged.
TEST_F(Recordsets, CancelledAddNewReturnsToThePreviousRow) {
    addPictures({"a", "b"});
    auto rs = open("Select * from Pictures");
    rs->moveNext();
    rs->addNew();
    rs->field("PhotoDescription").setValue("never");
    rs->cancelUpdate();
    EXPECT_EQ(rs->absolutePosition(), 2);
    EXPECT_EQ(rs->recordCount(), 2);
    EXPECT_EQ(names(*open("Select * from Pictures")), (std::vector<std::string>{"a", "b"}));
}

// Deleting row 2 of a, b, c leaves two rows and no current row. The position is unknown and
// neither BOF nor EOF holds, so field reads raise until a move.
TEST_F(Recordsets, DeleteRemovesRowAndLeavesNoCurrentRowUntilAMove) {
    addPictures({"a", "b", "c"});
    auto rs = open("Select * from Pictures");
    rs->moveNext();
    rs->deleteCurrent();
    EXPECT_EQ(rs->recordCount(), 2);
    EXPECT_EQ(rs->absolutePosition(), kPositionUnknown);
    EXPECT_FALSE(rs->bof());
    EXPECT_FALSE(rs->eof());
    EXPECT_EQ(errorNumber([&] { rs->field("PhotoDescription").value(); }), db::kErrNoCurrentRecord);
    rs->moveNext();
    // moveNext from the deleted row's place goes to the row after it, "c".
    EXPECT_EQ(rs->field("PhotoDescription").value().text(), "c") << "the row that followed, none skipped";

    rs->deleteCurrent();
    // movePrevious from the deleted "c" skips over the deleted row and reaches "a".
    rs->movePrevious();
    EXPECT_EQ(rs->field("PhotoDescription").value().text(), "a");
    rs->deleteCurrent();
    EXPECT_EQ(rs->recordCount(), 0);
    // Deleting the last remaining row leaves an empty set at BOF and EOF.
    EXPECT_TRUE(rs->bof() && rs->eof());
    EXPECT_EQ(open("Select * from Pictures")->recordCount(), 0);
}

// The same case-insensitive duplicate is refused with a different error number for each
// CursorLocation. Both messages contain "twice".
TEST_F(Recordsets, DuplicateNameNumberDependsOnCursorLocation) {
    addPictures({"Taken"});
    struct Case {
        db::CursorLocation location;
        long number;
    };
    for (const Case c : {Case{db::CursorLocation::Server, -2147217887L}, Case{db::CursorLocation::Client, -2147467259L}}) {
        auto rs = open("Select * from Pictures", c.location);
        rs->addNew();
        rs->field("PhotoDescription").setValue("TAKEN");  // the unique index ignores case
        // Adding picture bytes lets the final check show that they were not written either.
        rs->field("Photo").appendChunk(db::Bytes(1000, 7));
        try {
            rs->update();
            FAIL() << "duplicate accepted";
        } catch (const runtime::Error& e) {
            EXPECT_EQ(e.number(), c.number);
            EXPECT_NE(e.description().find("twice"), std::string::npos);
        }
        // After the failure the record set is still adding and still holds the refused value. Only
        // cancelUpdate drops it.
        EXPECT_TRUE(rs->isAddingNew()) << "the failed edit stays pending";
        EXPECT_EQ(rs->field("PhotoDescription").value().text(), "TAKEN");
        rs->cancelUpdate();
        EXPECT_EQ(rs->recordCount(), 1);
    }
    // Nothing of the refused rows reached the file, the picture bytes (kept in a table of
    // their own, one row per record) included.
    db::Connection c = db::Connection::openFile(path, dbtest::kPassword);
    // Counts are read straight from the file on a separate connection.
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(c.handle(), "SELECT (SELECT count(*) FROM Pictures), (SELECT count(Photo) FROM PictureBytes)",
                       -1, &stmt, nullptr);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(stmt, 0), 1);
    // count(Photo) counts non-null Photo values. The seeded row has none, so any value here would
    // have come from a refused row.
    EXPECT_EQ(sqlite3_column_int(stmt, 1), 0);
    sqlite3_finalize(stmt);
}

// Editing row 1's name to "two" duplicates row 2. The implicit save in moveNext fails with the
// server-side number, the move does not happen and the edit stays pending. originalValue still
// holds the stored "one".
TEST_F(Recordsets, DuplicateOnAnEditedRowAndOnAMoveKeepsTheEditPending) {
    addPictures({"one", "two"});
    auto rs = open("Select * from Pictures", db::CursorLocation::Server);
    rs->field("PhotoDescription").setValue("two");
    EXPECT_EQ(errorNumber([&] { rs->moveNext(); }), db::kErrDuplicateServer);
    EXPECT_EQ(rs->absolutePosition(), 1) << "the move did not happen";
    EXPECT_TRUE(rs->editPending());
    EXPECT_EQ(rs->field("PhotoDescription").value().text(), "two") << "the refused edit";
    EXPECT_EQ(rs->field("PhotoDescription").originalValue().text(), "one") << "what undoing it puts back";
    // After the cancel, the same move succeeds.
    rs->cancelUpdate();
    rs->moveNext();
    EXPECT_EQ(rs->field("PhotoDescription").value().text(), "two");
}

// 50u << 20 is 52,428,800 bytes. Pictures this large must pass through the record set without
// being copied into its snapshot.
TEST_F(Recordsets, FiftyMegabytePictureRoundTripsWithoutEnteringTheSnapshot) {
    db::Bytes picture(50u << 20);
    // A fixed nonzero seed makes the xorshift steps below produce the same bytes on every run.
    uint64_t state = 0x9E3779B97F4A7C15ull;
    for (auto& b : picture) {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        // Each byte takes bits 24 to 31 of the state.
        b = static_cast<uint8_t>(state >> 24);
    }
    const db::Bytes original = picture;

    auto rs = open("Select * from Pictures");
    rs->addNew();
    rs->field("PhotoDescription").setValue("big");
    rs->field("PhotoSize").setValue(static_cast<int64_t>(picture.size()));
    rs->field("Photo").appendChunk(std::move(picture));
    // appendChunk takes an rvalue and moves the vector in, so the source is left empty.
    EXPECT_TRUE(picture.empty()) << "the bytes are taken over, not copied";
    // getChunk works on pending bytes, and a count of 0 gives an empty result.
    EXPECT_EQ(rs->field("Photo").getChunk(4).size(), 4u) << "pending bytes read back";
    EXPECT_EQ(rs->field("Photo").getChunk(0).size(), 0u);
    rs->update();

    auto again = open("Select * from Pictures");
    // The row holds 50 MiB, but the snapshot stays under 1 MiB, so the long binary is read from
    // the file on demand.
    EXPECT_LT(again->memoryBytes(), 1u << 20) << "the snapshot holds no picture";
    db::Field photo = again->field("Photo");
    EXPECT_TRUE(photo.isLongBinary());
    ASSERT_EQ(photo.actualSize(), static_cast<int64_t>(original.size()));
    // PhotoSize gives the exact length, so one getChunk returns the whole picture.
    const db::Bytes back = photo.getChunk(again->field("PhotoSize").value().integer());
    EXPECT_TRUE(back == original);
    // A second getChunk starts again at the first byte instead of continuing after the bytes the
    // first call returned.
    const db::Bytes head = photo.getChunk(10);
    EXPECT_TRUE(std::equal(head.begin(), head.end(), original.begin()));
}

// FieldReader gives the same bytes as getChunk with the same cap, read at any offset, and can copy
// them to a file.
TEST_F(Recordsets, FieldReadersGiveGetChunksBytesAPieceAtATime) {
    db::Bytes picture(3u << 20);
    uint32_t state = 7;
    // noiseByte advances state on each call, so the seed 7 makes the bytes repeatable.
    for (auto& b : picture) b = testsupport::noiseByte(state);
    testsupport::TempFolder files;

    auto rs = open("Select * from Pictures");
    rs->addNew();
    rs->field("PhotoDescription").setValue("stored");
    rs->field("Photo").appendChunk(db::Bytes(picture));
    {
        // Pending, not yet saved: the reader gives what getChunk gives.
        db::FieldReader pending = rs->field("Photo").reader(100);
        // Before update the reader serves the pending bytes, capped at the requested 100.
        ASSERT_EQ(pending.size(), 100);
        db::Bytes head(100);
        EXPECT_EQ(pending.readAt(0, head.data(), head.size()), 100u);
        EXPECT_TRUE(std::equal(head.begin(), head.end(), picture.begin()));
    }
    // The second row is saved with no picture, so it can test a null long binary later.
    rs->update();
    rs->addNew();
    rs->field("PhotoDescription").setValue("no picture");
    rs->update();

    auto again = open("Select * from Pictures");
    // INT64_MAX as the cap means the whole field.
    db::FieldReader whole = again->field("Photo").reader(INT64_MAX);
    ASSERT_EQ(whole.size(), static_cast<int64_t>(picture.size()));
    // Pieces of an odd length from odd offsets, the last one cut at the end.
    db::Bytes back(picture.size());
    // An odd piece size from offset 3 makes pieces straddle block boundaries. For 3,145,728 bytes
    // there are 48 pieces, and the last one, at offset 3,080,242, returns only 65,486 bytes.
    const size_t piece = 65537;
    for (size_t at = 3; at < back.size(); at += piece)
        EXPECT_EQ(whole.readAt(int64_t(at), back.data() + at, piece), std::min(piece, back.size() - at)) << at;
    // The three bytes the loop skipped are read here.
    whole.readAt(0, back.data(), 3);
    EXPECT_TRUE(back == picture);
    // Reading at an offset equal to the size returns 0.
    EXPECT_EQ(whole.readAt(int64_t(picture.size()), back.data(), 1), 0u) << "past the end";

    db::FieldReader first = again->field("Photo").reader(1000);
    // The field holds 3 MiB, but the reader's size is the cap of 1000.
    EXPECT_EQ(first.size(), 1000) << "the count caps the bytes, as getChunk's does";
    const std::string copy = files.file("copy.bin");
    // The file matches getChunk(1000). Writing the whole reader to the same path afterwards yields
    // exactly the picture, so writeToFile replaces the file rather than appending.
    first.writeToFile(copy);
    EXPECT_EQ(sys::readFile(copy), again->field("Photo").getChunk(1000));
    whole.writeToFile(copy);
    EXPECT_TRUE(sys::readFile(copy) == picture);

    // reader also works on a plain text column: "stored" capped at 3.
    EXPECT_EQ(again->field("PhotoDescription").reader(3).size(), 3) << "a plain column's text";
    again->moveNext();
    db::FieldReader none = again->field("Photo").reader(INT64_MAX);
    // A null long binary gives a zero-size reader, and writing it leaves an empty file.
    EXPECT_EQ(none.size(), 0) << "a null long binary has no bytes";
    none.writeToFile(copy);
    EXPECT_EQ(sys::fileSize(copy), 0u);
    // A negative count is refused.
    EXPECT_EQ(errorNumber([&] { again->field("Photo").reader(-1); }), db::kErrBadArgument);
}

// Reading ahead of a walk: another row's stored values and bytes, with no move, no event
// and the current row's pending edit unseen; nothing where no row is.
TEST_F(Recordsets, RowsAheadAreReadWithoutMovingThere) {
    // Rows are added out of order, each with text and picture bytes that identify it.
    auto rs = open("Select * from Pictures ORDER BY PhotoDescription");
    for (const char* name : {"c", "a", "b"}) {
        rs->addNew();
        rs->field("PhotoDescription").setValue(name);
        rs->field("PhotoXtent").setValue(std::string("X") + name);
        // Byte counts are 100 plus the letter's offset from 'a' (c gives 102, a gives 100, b gives
        // 101), and every byte is the letter itself.
        rs->field("Photo").appendChunk(db::Bytes(size_t(100 + name[0] - 'a'), uint8_t(name[0])));
        rs->update();
    }
    rs->requery();  // sorted: a, b, c
    int events = 0;
    // Both callbacks share one counter, so any move or move attempt would make it nonzero.
    rs->onWillMove([&](db::MoveReason, db::Recordset&) { ++events; });
    rs->onMoveComplete([&](db::MoveReason, const runtime::Error*, db::Recordset&) { ++events; });
    // Row 1 ("a") now has a pending edit. storedValueAt(1, ...) below must still return the stored
    // "Xa".
    rs->field("PhotoXtent").setValue("edited");
    // Position p holds letter 'a' + p - 1, so its bytes number 100 + p - 1.
    for (long position : {3L, 2L, 1L}) {
        SCOPED_TRACE(position);
        const char name = char('a' + position - 1);
        EXPECT_EQ(rs->storedValueAt(position, "photoxtent").text(), std::string("X") + name);
        db::FieldReader bytes = rs->storedReaderAt(position, "Photo");
        ASSERT_EQ(bytes.size(), 100 + position - 1);
        uint8_t last = 0;
        // Reads only the last byte, through an offset.
        EXPECT_EQ(bytes.readAt(bytes.size() - 1, &last, 1), 1u);
        EXPECT_EQ(last, uint8_t(name));
    }
    // The lookups ahead left the current row, the pending edit and the event handlers untouched.
    EXPECT_EQ(events, 0);
    EXPECT_EQ(rs->absolutePosition(), 1);
    EXPECT_EQ(rs->field("PhotoXtent").value().text(), "edited");
    // Positions with no row give null and a zero-size reader rather than an error.
    for (long nowhere : {0L, 4L, -3L}) {
        EXPECT_TRUE(rs->storedValueAt(nowhere, "PhotoXtent").isNull()) << nowhere;
        EXPECT_EQ(rs->storedReaderAt(nowhere, "Photo").size(), 0) << nowhere;
    }
    // An unknown field name still raises.
    EXPECT_EQ(errorNumber([&] { rs->storedReaderAt(1, "Picture"); }), db::kErrItemNotFound);
}

// Enough rows for several of the snapshot's blocks, one text longer than a block, and
// every kind of value a loosely typed column may hold.
TEST_F(Recordsets, SnapshotKeepsEveryStoredKindAcrossManyBlocks) {
    // 3000 rows span several snapshot blocks. Row 1503 has 1503 % 4 == 3, so it takes the
    // long-text branch and its 3 MiB text is longer than a block.
    constexpr int kRows = 3000;
    constexpr int kLongRow = 1503;
    const std::string longText(3u << 20, 'x');
    // Cycles through integer, real and null on i % 3: i = 3 gives 3,000,000,021, i = 4 gives 4.25
    // and i = 5 gives null.
    auto expectedSize = [](int i) -> db::Value {
        if (i % 3 == 0) return db::Value(int64_t{i} * 1000000007LL);
        if (i % 3 == 1) return db::Value(i + 0.25);
        return db::Value();
    };
    // On i % 4: three bytes with i cut to uint8_t in the middle, text "note i", null, or empty
    // text. Empty text is distinct from null.
    auto expectedNotes = [&](int i) -> db::Value {
        if (i % 4 == 0) return db::Value(db::Bytes{0, static_cast<uint8_t>(i), 0xFF});
        if (i % 4 == 1) return db::Value("note " + std::to_string(i));
        if (i % 4 == 2) return db::Value();
        return db::Value(i == kLongRow ? longText : std::string());
    };
    {
        db::Connection c = db::Connection::openFile(path, dbtest::kPassword);
        // One transaction for all 3000 inserts.
        ASSERT_EQ(sqlite3_exec(c.handle(), "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(c.handle(), "INSERT INTO Pictures (PhotoDescription, PhotoSize, Notes) VALUES (?1, ?2, ?3)",
                           -1, &insert, nullptr);
        for (int i = 0; i < kRows; ++i) {
            // Because 7 and 3000 share no factor, (i * 7) % 3000 runs through every value 0..2999
            // exactly once. The names are therefore unique, which the unique name index needs, and
            // their sort order differs from ID order. For example, i = 1 gives "Row 100007" and i
            // = 429 gives "Row 100003".
            const std::string name = "Row " + std::to_string(100000 + (i * 7) % kRows);
            sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
            const db::Value size = expectedSize(i), notes = expectedNotes(i);
            // Each value is bound with the call for its kind, so the loosely typed column keeps
            // integers, reals, text, bytes and nulls apart.
            if (size.kind() == db::Value::Kind::Integer) sqlite3_bind_int64(insert, 2, size.integer());
            else if (size.kind() == db::Value::Kind::Real) sqlite3_bind_double(insert, 2, size.real());
            else sqlite3_bind_null(insert, 2);
            if (notes.kind() == db::Value::Kind::Bytes)
                sqlite3_bind_blob(insert, 3, notes.bytes().data(), static_cast<int>(notes.bytes().size()),
                                  SQLITE_TRANSIENT);
            else if (notes.kind() == db::Value::Kind::Text)
                sqlite3_bind_text(insert, 3, notes.string().data(), static_cast<int>(notes.string().size()),
                                  SQLITE_TRANSIENT);
            else sqlite3_bind_null(insert, 3);
            ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE) << sqlite3_errmsg(c.handle());
            // Resets the prepared statement so it can be reused for the next row.
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        ASSERT_EQ(sqlite3_exec(c.handle(), "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    }

    auto rs = open("Select * from Pictures ORDER BY PhotoDescription");
    ASSERT_EQ(rs->recordCount(), kRows);
    // Unlike a long binary, plain text is held in the snapshot, so it must use more memory than
    // the long text's size.
    EXPECT_GT(rs->memoryBytes(), longText.size());
    int checked = 0;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext(), ++checked) {
        // IDs were assigned 1..3000 in insert order, so the current key minus 1 recovers the i
        // that generated the row.
        const int i = static_cast<int>(rs->currentKey()) - 1;
        ASSERT_TRUE(i >= 0 && i < kRows);
        EXPECT_EQ(rs->field("ID").value(), db::Value(int64_t{i} + 1));
        EXPECT_EQ(rs->field("ID").actualSize(), 8);
        EXPECT_EQ(rs->field("PhotoDescription").value().text(), "Row " + std::to_string(100000 + (i * 7) % kRows));
        EXPECT_EQ(rs->field("PhotoSize").value(), expectedSize(i)) << "row " << i;
        const db::Value notes = expectedNotes(i);
        EXPECT_EQ(rs->field("Notes").value(), notes) << "row " << i;
        // actualSize is the byte length of bytes or text, and 0 for null. An empty text also gives
        // 0.
        EXPECT_EQ(rs->field("Notes").actualSize(),
                  notes.kind() == db::Value::Kind::Bytes  ? static_cast<int64_t>(notes.bytes().size())
                  : notes.kind() == db::Value::Kind::Text ? static_cast<int64_t>(notes.string().size())
                                                          : 0);
    }
    EXPECT_EQ(checked, kRows);
}

// appendChunkFromFile stores a file's bytes. If the file's size has changed by the time of the
// save, the update fails and stores nothing.
TEST_F(Recordsets, LongBinaryFromAFileIsStoredWholeOrNotAtAll) {
    testsupport::TempFolder files;
    db::Bytes bytes(3u << 20);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + (i >> 12));
    // This local path shadows the fixture's path inside the test only.
    const std::string path = files.file("video.bin");
    sys::writeFile(path, bytes);

    auto rs = open("Select * from Pictures");
    rs->addNew();
    rs->field("PhotoDescription").setValue("from a file");
    rs->field("Photo").appendChunkFromFile(path);
    // Before the save the pending size is the file's size, and getChunk already reads its first
    // bytes.
    EXPECT_EQ(rs->field("Photo").actualSize(), static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(rs->field("Photo").getChunk(5), db::Bytes(bytes.begin(), bytes.begin() + 5));
    rs->update();
    auto again = open("Select * from Pictures");
    EXPECT_TRUE(again->field("Photo").getChunk(INT64_MAX) == bytes);

    // A file that grows between the call and the save: the save fails and stores nothing.
    rs->addNew();
    rs->field("PhotoDescription").setValue("changing");
    rs->field("Photo").appendChunkFromFile(path);
    // The file is rewritten one byte longer than when it was appended, so the update must throw.
    bytes.push_back(1);
    sys::writeFile(path, bytes);
    EXPECT_THROW(rs->update(), runtime::Error);
    rs->cancelUpdate();
    // Only the first row, saved earlier, reached the file.
    EXPECT_EQ(open("Select * from Pictures")->recordCount(), 1);
}

// A null long binary reads as size 0, an empty chunk and a null value. Text cannot be set into it,
// and appendChunk is refused on a column that is not long binary.
TEST_F(Recordsets, LongBinaryNullEmptyAndReplaced) {
    addPictures({"x"});
    auto rs = open("Select * from Pictures");
    db::Field photo = rs->field("Photo");
    EXPECT_EQ(photo.actualSize(), 0);
    EXPECT_TRUE(photo.getChunk(100).empty());
    EXPECT_TRUE(photo.value().isNull());
    EXPECT_EQ(errorNumber([&] { photo.setValue("text"); }), db::kErrBadArgument);
    EXPECT_EQ(errorNumber([&] { rs->field("Notes").appendChunk(db::Bytes{1}); }), db::kErrBadArgument);

    photo.appendChunk(db::Bytes{1, 2, 3});
    // Two appends in one edit concatenate, but an append in a later edit replaces the stored
    // bytes, leaving {9}.
    photo.appendChunk(db::Bytes{4});  // a second call in one edit appends
    rs->update();
    EXPECT_EQ(photo.getChunk(100), (db::Bytes{1, 2, 3, 4}));
    photo.appendChunk(db::Bytes{9});
    rs->update();
    EXPECT_EQ(photo.value(), db::Value(db::Bytes{9}));
}

// find starts at the current row and searches forward by default. like takes * and ? wildcards and
// comparisons ignore case. A failed search does not wrap and ends at EOF going forward or BOF
// going backward.
TEST_F(Recordsets, FindForwardFromCurrentRowIgnoringCase) {
    addPictures({"Tom's cat", "dog", "Catalogue", "bird", "cat"});
    auto rs = open("Select * from Pictures");
    EXPECT_TRUE(rs->find("PhotoDescription like '*CAT*'"));
    EXPECT_EQ(rs->absolutePosition(), 1) << "the current row itself is searched";
    // A skip of 1 starts at row 2, passes "dog" and stops at "Catalogue", row 3.
    EXPECT_TRUE(rs->find("PhotoDescription like '*cat*'", 1));
    EXPECT_EQ(rs->absolutePosition(), 3);
    rs->moveNext();
    // From row 4 ("bird") the next match is "cat", row 5.
    EXPECT_TRUE(rs->find("PhotoDescription like '*cat*'"));
    EXPECT_EQ(rs->absolutePosition(), 5);
    rs->moveNext();
    EXPECT_FALSE(rs->find("PhotoDescription like '*cat*'")) << "no wrap-around";
    EXPECT_EQ(rs->absolutePosition(), kPositionEOF);

    rs->moveFirst();
    EXPECT_TRUE(rs->find("ID = 4"));
    EXPECT_EQ(rs->field("PhotoDescription").value().text(), "bird");
    rs->moveFirst();
    // The apostrophe inside the quoted value is part of it, as in the WHERE test.
    EXPECT_TRUE(rs->find("PhotoDescription='tom's cat'"));
    EXPECT_EQ(rs->absolutePosition(), 1);
    // like matches the whole value: searching from row 1, "Tom's cat" fails 'c?t' and only "cat",
    // row 5, matches.
    EXPECT_TRUE(rs->find("PhotoDescription like 'c?t'"));
    EXPECT_EQ(rs->absolutePosition(), 5);

    rs->moveLast();
    // Searching backward from row 5 with a skip of 1 starts at row 4 and stops at "Catalogue", row
    // 3.
    EXPECT_TRUE(rs->find("PhotoDescription like 'CAT*'", 1, db::SearchDirection::Backward));
    EXPECT_EQ(rs->absolutePosition(), 3);
    EXPECT_FALSE(rs->find("ID=99", 0, db::SearchDirection::Backward));
    EXPECT_EQ(rs->absolutePosition(), kPositionBOF);

    rs->setAbsolutePosition(2);
    // Refused criteria: trailing text after a number, an unquoted pattern, an unknown column, like
    // on a long binary, and an empty criterion.
    for (const char* bad : {"ID=5abc", "PhotoDescription like cat", "Nope=1", "Photo like '*'", ""})
        EXPECT_EQ(errorNumber([&] { rs->find(bad); }), db::kErrBadArgument) << bad;
    // A refused criterion leaves the position at row 2.
    EXPECT_EQ(rs->absolutePosition(), 2) << "a refused criterion does not move";
}

// The open record set is the connection's only user. Closing it releases the connection, and every
// later call raises kErrObjectClosed.
TEST_F(Recordsets, ClosedRecordsetRefusesEverythingAndReleasesItsConnection) {
    auto rs = open("Select * from Pictures");
    EXPECT_EQ(db::connectionUsers(path), 1);
    rs->close();
    EXPECT_EQ(db::connectionUsers(path), 0);
    EXPECT_EQ(errorNumber([&] { rs->recordCount(); }), db::kErrObjectClosed);
    EXPECT_EQ(errorNumber([&] { rs->moveFirst(); }), db::kErrObjectClosed);
}

}  // namespace
