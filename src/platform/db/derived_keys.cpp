/*
 * Turns a password and a file's 16-byte salt into SQLCipher's raw key text, using OpenSSL
 * PBKDF2-HMAC-SHA1. It keeps the last eight distinct (salt, password) results in a vector behind a
 * mutex. The mutex stays held during derivation, so a concurrent caller with the same pair waits
 * and then hits the cache instead of deriving again. Failed derivations return empty text and are
 * never kept.
 */
#include "platform/db/derived_keys.h"

#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <tuple>
#include <vector>

namespace db::detail {

namespace {

// SQLCipher 3's defaults, which the catalogue files were written with.
constexpr int kRounds = 64000;
// 32 bytes give 64 hex digits, so the text is 67 characters including the x' and the closing
// quote.
constexpr int kKeyBytes = 32;
// Passwords a process meets are few (the catalogue's, a wrong one now and then); the
// oldest goes first.
constexpr size_t kMostKept = 8;

struct Kept {
    KeySalt salt;
    std::string password, keyText;
};

std::mutex keptMutex;
std::vector<Kept> kept;
// Counts every attempt, including failed ones.
std::atomic<int> derivations{0};

std::string derive(const KeySalt& salt, const std::string& password) {
    uint8_t key[kKeyBytes];
    ++derivations;
    if (PKCS5_PBKDF2_HMAC_SHA1(password.data(), int(password.size()), salt.data(), int(salt.size()), kRounds,
                               kKeyBytes, key) != 1)
        return {};
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text = "x'";
    for (const uint8_t b : key) text += kHex[b >> 4], text += kHex[b & 15];
    // Clears the binary key from the stack; only the hex text outlives the call.
    std::fill(std::begin(key), std::end(key), uint8_t{0});
    return text + "'";
}

}  // namespace

std::string rawKeyText(const KeySalt& salt, const std::string& password) {
    const std::lock_guard lock(keptMutex);
    const auto it = std::find_if(kept.begin(), kept.end(), [&](const Kept& k) {
        return std::tie(k.salt, k.password) == std::tie(salt, password);
    });
    if (it != kept.end()) return it->keyText;
    std::string text = derive(salt, password);
    if (text.empty()) return text;
    // Eviction is first in, first out. A cache hit does not move its entry, so the oldest
    // insertion goes even if it is the one used most.
    if (kept.size() == kMostKept) kept.erase(kept.begin());
    kept.push_back({salt, password, text});
    return text;
}

int keyDerivations() { return derivations.load(); }

}  // namespace db::detail
