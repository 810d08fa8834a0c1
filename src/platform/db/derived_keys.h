#pragma once
// The keys SQLCipher derives from a catalogue's password, kept for the life of the process.
// Deriving one is slow on purpose (tens of milliseconds of PBKDF2), and every window that
// is loaded again (a page of thumbnails, the main window after a compaction or the
// thumbnails) opens its catalogue afresh; with the key kept, only the first open of a file
// pays for it. Internal to the data layer.

#include <array>
#include <cstdint>
#include <string>

namespace db::detail {

// An encrypted file begins with the salt of its key.
using KeySalt = std::array<uint8_t, 16>;

// The raw key SQLCipher 3 derives from `password` and `salt` (PBKDF2-HMAC-SHA1, 64000
// rounds, 32 bytes), as SQLCipher's "x'<64 hex digits>'" key text; derived at the first
// call for a salt and password, then kept. Empty when the derivation fails.
std::string rawKeyText(const KeySalt& salt, const std::string& password);

// The keys derived so far in this process, for tests.
int keyDerivations();

}  // namespace db::detail
