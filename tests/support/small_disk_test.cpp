#include "support/small_disk.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <string>
#include <thread>

#include "support/temp_folder.h"

namespace {

// Whether a mount table (a /proc mountinfo) has a mount on the folder.
bool mountedOn(const std::string& table, const std::string& folder) {
    std::ifstream in(table);
    for (std::string line; std::getline(in, line);)
        if (line.find(" " + folder + " ") != std::string::npos) return true;
    return false;
}

// Each disk is in a mount namespace of its own thread's, whichever thread made a disk first:
// the machine's (the first process's) never shows it. Here a thread that was already running
// when another made its disk makes one too.
TEST(SmallDisk, ADiskMadeOnAnyThreadStaysOutOfTheMachinesMounts) {
    const testsupport::TempFolder first, second;
    std::promise<void> firstMade;
    std::shared_future<void> made = firstMade.get_future().share();
    bool mounted = false;
    std::string why;
    std::thread earlier([&] {
        made.wait();
        if (!mounted) return;
        testsupport::SmallDisk theirs(second.path(), 1 << 20);
        ASSERT_TRUE(theirs.mounted()) << theirs.why();
        EXPECT_TRUE(mountedOn("/proc/thread-self/mountinfo", second.path()));
        EXPECT_FALSE(mountedOn("/proc/1/mountinfo", second.path())) << "mounted on the machine";
        EXPECT_GT(theirs.freeBytes(), 0u);
    });
    std::thread([&] {
        testsupport::SmallDisk mine(first.path(), 1 << 20);
        mounted = mine.mounted();
        why = mine.why();
        EXPECT_FALSE(mountedOn("/proc/1/mountinfo", first.path()));
        firstMade.set_value();
    }).join();
    earlier.join();
    if (!mounted) GTEST_SKIP() << "no small disk here (" << why << ")";
}

// From a thread that did not make it, the disk is not there: nothing says it has room, and
// nothing fills the folder beneath it.
TEST(SmallDisk, OtherThreadsNeitherMeasureNorFillIt) {
    const testsupport::TempFolder folder;
    testsupport::SmallDisk disk(folder.path(), 1 << 20);
    if (!disk.mounted()) GTEST_SKIP() << "no small disk here (" << disk.why() << ")";
    std::thread([&] {
        EXPECT_EQ(disk.freeBytes(), 0u);
        disk.leaveFree(0);
        EXPECT_FALSE(std::ifstream(folder.file(".filler")).good()) << "filled the folder beneath the disk";
    }).join();
    EXPECT_GT(disk.freeBytes(), 0u);
}

}  // namespace
