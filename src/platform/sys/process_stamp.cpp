/*
 * Builds and checks process stamps of the form "<id>-<start>-<host>-<boot>", with host and boot
 * reduced to eight hexadecimal digits by FNV-1a. processStamp returns this process's stamp.
 * stampedProcessMayRun parses another stamp, compares its host and boot with this process's own,
 * and then looks up the stamped id's start time in /proc. Both go through own(), which keeps the
 * stamp under a mutex and rebuilds it whenever getpid() changes, so a forked child never reuses
 * its parent's stamp.
 */
#include "platform/sys/process_stamp.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <sstream>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace sys {

namespace {

struct Stamp {
    long pid = 0;
    unsigned long long start = 0;
    std::string host, boot;
};

// FNV-1a: a hash that stays the same in every process and every build.
std::string hash8(std::string_view text) {
    uint32_t h = 2166136261u;
    for (const char c : text) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08x", h);
    return digits;
}

std::string hostHash() {
    char name[256] = {};
    // A failed lookup hashes the empty name, so every such process on the host gets the same host
    // part.
    if (::gethostname(name, sizeof name - 1) != 0) return hash8("");
    return hash8(name);
}

std::string bootHash() {
    std::ifstream in("/proc/sys/kernel/random/boot_id");
    std::string id;
    std::getline(in, id);
    return hash8(id);
}

// The start time of process `pid` since boot, in clock ticks, from the 22nd field of its
// stat line; the second field, the command's name, may hold blanks and parentheses.
std::optional<unsigned long long> startTimeOf(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    // The text after the last ')' starts at field 3, so counting from 3 keeps each field's number
    // as the stat line gives it.
    for (int number = 3; fields >> field; ++number) {
        if (number != 22) continue;
        unsigned long long start = 0;
        const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), start);
        if (error != std::errc() || end != field.data() + field.size()) return std::nullopt;
        return start;
    }
    return std::nullopt;
}

std::optional<Stamp> parse(const std::string& text) {
    std::vector<std::string_view> parts;
    std::string_view rest(text);
    for (size_t dash; (dash = rest.find('-')) != std::string_view::npos; rest.remove_prefix(dash + 1))
        parts.push_back(rest.substr(0, dash));
    parts.push_back(rest);
    // The split must give exactly four parts, such as "1234-5678-0a1b2c3d-4e5f6a7b". Any other
    // count, or a host or boot part not eight characters long, is unreadable.
    if (parts.size() != 4 || parts[2].size() != 8 || parts[3].size() != 8) return std::nullopt;
    Stamp stamp;
    const auto number = [](std::string_view digits, auto& value) {
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        return error == std::errc() && end == digits.data() + digits.size() && !digits.empty();
    };
    if (!number(parts[0], stamp.pid) || !number(parts[1], stamp.start) || stamp.pid <= 0) return std::nullopt;
    stamp.host = parts[2];
    stamp.boot = parts[3];
    return stamp;
}

struct OwnStamp {
    pid_t pid = -1;  // the process the stamp was made in: a forked child makes its own
    std::string text;
    std::string host, boot;
};

std::mutex g_ownMutex;
OwnStamp g_own;

const OwnStamp& own() {
    const std::lock_guard lock(g_ownMutex);
    if (g_own.pid != ::getpid()) {
        g_own.pid = ::getpid();
        g_own.host = hostHash();
        g_own.boot = bootHash();
        // Where /proc cannot be read, the start time is written as 0.
        g_own.text = std::to_string(g_own.pid) + "-" + std::to_string(startTimeOf(g_own.pid).value_or(0)) + "-" +
                     g_own.host + "-" + g_own.boot;
    }
    return g_own;
}

}  // namespace

std::string processStamp() { return own().text; }

bool stampedProcessMayRun(const std::string& text) {
    const auto stamp = parse(text);
    if (!stamp) return true;
    const OwnStamp& self = own();
    if (text == self.text) return true;
    if (stamp->host != self.host) return true;
    // Same host but another boot: the process ended when its boot did.
    if (stamp->boot != self.boot) return false;
    // Without /proc nothing can be told of any process.
    if (!startTimeOf(self.pid)) return true;
    const auto start = startTimeOf(stamp->pid);
    // A reused id has another start time, so the stamped process counts as ended.
    return start && *start == stamp->start;
}

}  // namespace sys
