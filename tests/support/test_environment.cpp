/*
 * Sets fixed environment variables for Qt, the locale, the time zone and the runtime folder,
 * creates that folder, and applies an optional vector cap taken from QM_VECTOR_CAP. It also names
 * the folders of test data.
 */
#include "support/test_environment.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <sys/stat.h>

#include "platform/sys/cpu_features.h"

namespace testsupport {

namespace {

void applyVectorCap() {
    const char* name = std::getenv("QM_VECTOR_CAP");
    // An unset or empty QM_VECTOR_CAP leaves the vector level as it is.
    if (!name || !*name) return;
    const std::optional<sys::VectorLevel> cap = sys::vectorLevelNamed(name);
    if (!cap) {
        // A misspelt cap would quietly test the widest loops again.
        std::fprintf(stderr, "QM_VECTOR_CAP=%s is none of none, ssse3, avx2, avx512\n", name);
        std::exit(2);
    }
    sys::capVectorLevel(*cap);
}

}  // namespace

void applyTestEnvironment() {
    const struct { const char* name; const char* value; } variables[] = {
        {"QT_QPA_PLATFORM", "offscreen"},
        {"QT_FONT_DPI", "96"},
        {"QT_ENABLE_HIGHDPI_SCALING", "0"},
        {"QT_SCALE_FACTOR", "1"},
        {"LC_ALL", "C.UTF-8"},
        {"LANG", "C.UTF-8"},
        {"TZ", "UTC"},
        {"XDG_RUNTIME_DIR", QM_TEST_RUNTIME_DIR},
        {"QTWEBENGINE_DISABLE_SANDBOX", "1"},
    };
    // The last argument 1 overwrites any value already in the environment, so the caller's own
    // settings cannot change what a test sees.
    for (const auto& v : variables) setenv(v.name, v.value, 1);
    mkdir(QM_TEST_RUNTIME_DIR, 0700);
    // Makes the C library read the new TZ now rather than keep the zone it had already read.
    tzset();
    applyVectorCap();
}

const char* corporaFolder() {
    const char* overridden = std::getenv("QM_CORPORA");
    // An empty QM_CORPORA counts as unset.
    return overridden && *overridden ? overridden : QM_CORPORA_DIR;
}

const char* fixturesFolder() { return QM_FIXTURES_DIR; }

}  // namespace testsupport
