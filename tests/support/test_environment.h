#pragma once
// The fixed surroundings every test runs in: Qt's offscreen platform at 96 DPI, the C
// locale with UTF-8, UTC, a private runtime folder, the vector level, and where the corpora
// and fixtures are. Set by each test program's main before anything else starts.

namespace testsupport {

// QM_VECTOR_CAP in the environment (none, ssse3, avx2 or avx512) caps the vector loops
// (platform/sys/cpu_features.h), so that ctest runs the same tests at each level; another
// value ends the program.
void applyTestEnvironment();

// Folders of test data (compiled in; QM_CORPORA in the environment overrides).
const char* corporaFolder();
const char* fixturesFolder();

}  // namespace testsupport
