// Refresh and Move of a window just shown wait for the platform to put it on the
// screen. Nothing of the program's own may run inside that wait: a timer due before
// the call, or a slider's Scroll waiting for the loop, fires after it, in the caller's
// event loop, never in the middle of it.

#include <functional>

#include <QApplication>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include "platform/ui/forms.h"
#include "platform/ui/slider.h"
#include "platform/ui/testing.h"
#include "support/event_waits.h"

namespace {

class Shown : public ui::Form {
public:
    Shown() : Form("Shown") {}

protected:
    void createControls() override { setClientSize(3000, 2000); }
};

class Dragged : public ui::Form {
public:
    Dragged() : Form("Dragged") {}
    ui::Slider* Slider1 = nullptr;

protected:
    void createControls() override {
        setClientSize(3000, 1000);
        Slider1 = create<ui::Slider>("Slider1", 0, 0, 2500, 500);
    }
};

struct WaitingCall {
    const char* name;
    std::function<void(Shown&)> call;
};

TEST(ExposureWait, ATimerDueBeforeTheCallFiresOnlyAfterIt) {
    // The wait lasts until the window is on the screen, however long a loaded machine takes.
    ui::testing::setExposureWaitMs(testsupport::kHangGuardMs);
    const WaitingCall calls[] = {
        {"Refresh", [](Shown& f) { f.Refresh(); }},
        {"Move", [](Shown& f) { f.Move(1500, 1200); }},
        {"Left", [](Shown& f) { f.setLeft(1800); }},
    };
    for (const WaitingCall& c : calls) {
        SCOPED_TRACE(c.name);
        Shown& f = ui::loaded<Shown>();
        f.Show();
        ASSERT_NE(f.window()->windowHandle(), nullptr);
        ASSERT_FALSE(f.window()->windowHandle()->isExposed()) << "the wait would have nothing to wait for";

        // A drag on another window leaves its Scroll queued for the loop.
        Dragged& other = ui::loaded<Dragged>();
        ui::Slider* slider = other.Slider1;
        slider->setMax(100);
        int scrolls = 0;
        slider->Scroll = [&] { ++scrolls; };
        slider->setSliderDown(true);
        slider->setSliderPosition(40);

        int ticks = 0;
        QTimer due;
        due.setSingleShot(true);
        due.setInterval(0);
        QObject::connect(&due, &QTimer::timeout, [&] { ++ticks; });
        due.start();

        c.call(f);
        EXPECT_TRUE(f.window()->windowHandle()->isExposed()) << "the call did not wait for the screen";
        EXPECT_EQ(ticks, 0) << "the timer fired inside the call";
        EXPECT_EQ(scrolls, 0) << "the slider's Scroll ran inside the call";

        QApplication::processEvents();
        EXPECT_EQ(ticks, 1) << "the timer was lost";
        EXPECT_TRUE(testsupport::waitUntil([&] { return scrolls == 1; })) << "the Scroll was lost";
        slider->setSliderDown(false);
        other.Unload();
        f.Unload();
        QApplication::processEvents();
    }
}

}  // namespace
