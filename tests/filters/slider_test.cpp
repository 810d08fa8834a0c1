// The slider over a slow effect, as the user meets it: a drag that goes on while an
// application runs leaves one application at its newest position, and a new effect's
// name and slider are on the screen before its first application. The recording
// library's call stands for the slow effect: the test moves the mouse inside it.

#include <set>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>

#include "filters/filter_window_fixture.h"
#include "support/event_waits.h"

namespace filterstest {
namespace {

using SliderOverASlowEffect = FiltersWindow;

// Where the scroll bar's thumb is, as its style draws it.
QPoint thumbCentre(const QScrollBar& bar) {
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.orientation = bar.orientation();
    if (bar.orientation() == Qt::Horizontal) option.state |= QStyle::State_Horizontal;
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.singleStep = bar.singleStep();
    option.pageStep = bar.pageStep();
    option.upsideDown = bar.invertedAppearance();
    return bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar).center();
}

enum class Delivery {
    Queued,  // as the window system queues input while the program is busy
    Nested,  // as a loop run inside the application would hand it over at once
};

void deliver(Delivery delivery, QWidget* widget, QEvent::Type type, QPoint at) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    auto* event = new QMouseEvent(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
    if (delivery == Delivery::Queued) {
        QCoreApplication::postEvent(widget, event);
    } else {
        QCoreApplication::sendEvent(widget, event);
        delete event;
    }
}

// Lets the loop deliver everything that waits. What it delivers may queue one more
// delivery, never a chain: a few rounds empty the queue.
void drainEventLoop() {
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// The thumb pressed and moved through 50 positions; the first move's application is the
// slow one, and the other 49 positions and the release come while it runs. When it ends,
// the newest position is applied once, by the release's Change, and nothing after it.
TEST_F(SliderOverASlowEffect, PositionsGivenDuringAnApplicationAreAppliedOnceAtTheNewest) {
    FilterLibFrm& w = open(pattern(64, 48));
    ASSERT_TRUE(testsupport::waitForExposure(w.window()));
    for (Delivery delivery : {Delivery::Queued, Delivery::Nested}) {
        SCOPED_TRACE(delivery == Delivery::Queued ? "queued" : "nested");
        choose(1);  // "Brightness", -255..255 from 0
        ui::HScrollBar* bar = w.HScroll1;
        std::vector<int> passed;
        const QMetaObject::Connection watch =
            QObject::connect(bar, &QAbstractSlider::sliderMoved, [&](int value) { passed.push_back(value); });
        const QPoint thumb = thumbCentre(*bar);
        auto position = [&](int n) { return thumb + QPoint(2 * n, 0); };  // a step of 2 pixels moves the value
        calls().clear();

        deliver(Delivery::Nested, bar, QEvent::MouseButtonPress, thumb);
        RecordingLibrary::duringNextCall([&] {
            for (int n = 2; n <= 50; ++n) deliver(delivery, bar, QEvent::MouseMove, position(n));
            deliver(delivery, bar, QEvent::MouseButtonRelease, position(50));
        });
        deliver(Delivery::Nested, bar, QEvent::MouseMove, position(1));
        ASSERT_TRUE(testsupport::waitUntil([&] { return !bar->isSliderDown() && calls().size() >= 2; }));
        drainEventLoop();
        QObject::disconnect(watch);

        EXPECT_EQ(std::set<int>(passed.begin(), passed.end()).size(), 50u);
        ASSERT_EQ(calls().size(), 2u);
        EXPECT_EQ(calls()[0].slider, passed.front());
        EXPECT_EQ(calls()[1].slider, passed.back());
        EXPECT_EQ(bar->Value(), passed.back());
        // Each application starts with the thumb painted where it applies.
        for (const RecordedCall& call : calls()) EXPECT_EQ(call.paintedSlider, call.slider);
    }
}

// A drag while nothing runs still applies every position the loop reads on its own.
TEST_F(SliderOverASlowEffect, PositionsReadOneByOneApplyOneByOne) {
    FilterLibFrm& w = open(pattern(64, 48));
    choose(1);
    ui::HScrollBar* bar = w.HScroll1;
    const QPoint thumb = thumbCentre(*bar);
    calls().clear();
    deliver(Delivery::Nested, bar, QEvent::MouseButtonPress, thumb);
    std::vector<int> applied;
    for (int n = 1; n <= 3; ++n) {
        deliver(Delivery::Nested, bar, QEvent::MouseMove, thumb + QPoint(4 * n, 0));
        ASSERT_TRUE(testsupport::waitUntil([&] { return calls().size() == size_t(n); }));
        applied.push_back(calls().back().slider);
    }
    deliver(Delivery::Nested, bar, QEvent::MouseButtonRelease, thumb + QPoint(12, 0));
    drainEventLoop();
    ASSERT_EQ(calls().size(), 4u);  // three Scrolls, the release's Change
    EXPECT_LT(applied[0], applied[1]);
    EXPECT_LT(applied[1], applied[2]);
    EXPECT_EQ(calls().back().slider, applied[2]);
}

// A selection's applications all start with the new name and the slider painted as they
// apply: the slider's own changes (a new maximum that pulls the value, the starting
// value) and the last application alike, for a slider effect and an immediate one.
TEST_F(SliderOverASlowEffect, ANewEffectsNameAndSliderArePaintedBeforeItsFirstApplication) {
    FilterLibFrm& w = open(pattern(64, 48));
    ASSERT_TRUE(testsupport::waitForExposure(w.window()));
    struct Selection {
        int number;
        const char* label;
        size_t applications;
    };
    const Selection kSelections[] = {
        {29, "Neon", 3},           // from 200: the maximum 5 pulls it, the start 0, the last call
        {22, "Random Points", 2},  // from 4: the start 2, the last call
        {11, "Sepia Effect", 1},   // immediate
        {27, "Twirl", 2},          // from 2, where Sepia left the slider: the start 0, the last call
    };
    choose(1);
    w.HScroll1->setValue(200);
    for (const Selection& selection : kSelections) {
        SCOPED_TRACE(selection.label);
        if (selection.number == 22) w.HScroll1->setValue(4);
        drainEventLoop();
        calls().clear();
        choose(selection.number);
        ASSERT_EQ(calls().size(), selection.applications);
        for (const RecordedCall& call : calls()) {
            EXPECT_EQ(call.label, selection.label);
            EXPECT_EQ(call.paintedLabel, selection.label);
            EXPECT_EQ(call.paintedSlider, call.slider);
        }
    }
}

}  // namespace
}  // namespace filterstest
