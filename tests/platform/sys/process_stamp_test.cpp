// A process's stamp tells a process that still runs from one that has ended, a reused
// process id included, and never gives up on a process of another host.

#include "platform/sys/process_stamp.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/other_process.h"

namespace {

// Splits a stamp at each '-' into its fields, which the test reads as id (0), start (1), host (2)
// and boot (3). A leading '-' yields an empty first field, so "-1-h-b" gives "", "1", "h", "b".
std::vector<std::string> partsOf(const std::string& stamp) {
    std::vector<std::string> parts;
    std::istringstream in(stamp);
    for (std::string part; std::getline(in, part, '-');) parts.push_back(part);
    return parts;
}

TEST(ProcessStamp, TellsARunningProcessFromOneThatEnded) {
    const std::string own = sys::processStamp();
    const std::vector<std::string> parts = partsOf(own);
    ASSERT_EQ(parts.size(), 4u) << own;
    EXPECT_TRUE(sys::stampedProcessMayRun(own));

    auto child = std::make_unique<testsupport::OtherProcess>([] { return sys::processStamp(); });
    const std::string childs = child->told();
    ASSERT_EQ(partsOf(childs).size(), 4u);
    EXPECT_NE(childs, own);
    EXPECT_TRUE(sys::stampedProcessMayRun(childs));
    child.reset();  // killed
    EXPECT_FALSE(sys::stampedProcessMayRun(childs));

    // Builds a stamp that keeps this process's id and swaps in another start, host and boot.
    // Appending "0" to the start field, as in "123" to "1230", gives a start that can never equal
    // the real one.
    const auto stamp = [&](const std::string& start, const std::string& host, const std::string& boot) {
        return parts[0] + "-" + start + "-" + host + "-" + boot;
    };
    // Either of two fixed values, chosen so the result never equals this process's own host field;
    // the boot field below is chosen the same way.
    const std::string otherHost = parts[2] == "00000000" ? "00000001" : "00000000";
    const std::string otherBoot = parts[3] == "00000000" ? "00000001" : "00000000";
    const struct {
        const char* what;
        std::string stamp;
        bool mayRun;
    } cases[] = {
        {"this process's id, started at another time", stamp(parts[1] + "0", parts[2], parts[3]), false},
        {"in an earlier boot", stamp(parts[1], parts[2], otherBoot), false},
        {"on another host", stamp(parts[1] + "0", otherHost, otherBoot), true},
        {"not a stamp", "holiday", true},
        {"no id", "-1-" + parts[2] + "-" + parts[3], true},
    };
    // Only a mismatch on this host gives false. An unreadable stamp, an empty id or another host
    // all give true.
    for (const auto& c : cases) EXPECT_EQ(sys::stampedProcessMayRun(c.stamp), c.mayRun) << c.what << ": " << c.stamp;
}

}  // namespace
