// The playback's object table: WMF's lowest free slot, however full the table, and the
// declared size as the bound on indices.

#include <gtest/gtest.h>

#include "platform/picture/metafile/object_table.h"

namespace picture::test {
namespace {

using Table = detail::ObjectTable<int>;

TEST(ObjectTable, NewObjectsTakeTheLowestFreeSlot) {
    Table t(5);
    size_t at = 99;
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(t.addToFreeSlot(i, &at));
        EXPECT_EQ(at, size_t(i));
    }
    EXPECT_FALSE(t.addToFreeSlot(5));  // full
    t.erase(3);
    t.erase(1);
    EXPECT_TRUE(t.addToFreeSlot(10, &at));
    EXPECT_EQ(at, 1u);
    EXPECT_TRUE(t.addToFreeSlot(11, &at));
    EXPECT_EQ(at, 3u);
    EXPECT_EQ(*t.find(1), 10);
    EXPECT_EQ(t.find(7), nullptr);
}

TEST(ObjectTable, TheLowestFreeSlotAcrossWholeWordsOfSlots) {
    Table t(65535);
    for (int i = 0; i < 65535; ++i) ASSERT_TRUE(t.addToFreeSlot(i));
    EXPECT_FALSE(t.addToFreeSlot(0));
    for (size_t gap : {size_t{64 * 300 + 5}, size_t{4096 * 3}, size_t{65534}}) {
        t.erase(gap);
        size_t at = 0;
        ASSERT_TRUE(t.addToFreeSlot(1, &at));
        EXPECT_EQ(at, gap);
    }
}

TEST(ObjectTable, IndicesBeyondTheDeclaredSlotsAreRefused) {
    Table t(3);
    EXPECT_TRUE(t.put(2, 7));
    EXPECT_FALSE(t.put(3, 7));
    EXPECT_EQ(t.used(), 1u);
    t.erase(2);
    t.erase(2);  // twice: nothing happens
    EXPECT_EQ(t.used(), 0u);
    EXPECT_FALSE(Table(0).addToFreeSlot(1));
}

}  // namespace
}  // namespace picture::test
