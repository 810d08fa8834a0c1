#pragma once
// Waits for the event a test means, in the event loop, however long a loaded machine
// takes to bring it. The bound only turns a hang into a failure with a message; it is no
// time the event is expected in, and no test passes or fails by how fast the machine is.

#include <functional>

#include <QTest>
#include <QWidget>

namespace testsupport {

constexpr int kHangGuardMs = 120000;

inline bool waitUntil(const std::function<bool()>& ready) { return QTest::qWaitFor(ready, kHangGuardMs); }

inline bool waitForExposure(QWidget* window) { return QTest::qWaitForWindowExposed(window, kHangGuardMs); }

inline bool waitForActivation(QWidget* window) { return QTest::qWaitForWindowActive(window, kHangGuardMs); }

}  // namespace testsupport
