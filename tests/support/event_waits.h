#pragma once
// Waits for the event a test means, in the event loop, however long a loaded machine
// takes to bring it. The bound only turns a hang into a failure with a message; it is no
// time the event is expected in, and no test passes or fails by how fast the machine is.

#include <functional>
#include <utility>
#include <vector>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QPointer>
#include <QSet>
#include <QTest>
#include <QTimerEvent>
#include <QWidget>
#include <QWindow>

namespace testsupport {

constexpr int kHangGuardMs = 120000;

inline bool waitUntil(const std::function<bool()>& ready) { return QTest::qWaitFor(ready, kHangGuardMs); }

inline bool waitForExposure(QWidget* window) { return QTest::qWaitForWindowExposed(window, kHangGuardMs); }

inline bool waitForActivation(QWidget* window) { return QTest::qWaitForWindowActive(window, kHangGuardMs); }

// Fires once, now, every timer that the program's objects have running (the application,
// the widgets, the platform's windows and what they own), as if each had come due: what a
// timer would do then is done without waiting for it. The platform's windows keep the timer
// that turns an update into a paint. Returns how many fired.
inline int fireRunningTimers() {
    QSet<QObject*> objects{qApp};
    const auto withChildren = [&](QObject* object) {
        objects.insert(object);
        for (QObject* child : object->findChildren<QObject*>()) objects.insert(child);
    };
    for (QWidget* widget : QApplication::allWidgets()) withChildren(widget);
    for (QWindow* window : QGuiApplication::allWindows()) withChildren(window);
    std::vector<std::pair<QPointer<QObject>, int>> due;
    for (QObject* object : objects)
        for (const QAbstractEventDispatcher::TimerInfo& timer :
             QAbstractEventDispatcher::instance()->registeredTimers(object))
            due.emplace_back(object, timer.timerId);
    int fired = 0;
    for (auto& [object, id] : due) {
        if (!object) continue;  // gone with an earlier timer's work
        QTimerEvent event(id);
        QCoreApplication::sendEvent(object, &event);
        ++fired;
    }
    return fired;
}

}  // namespace testsupport
