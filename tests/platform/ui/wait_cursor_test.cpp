// The hourglass while long work runs: set over every window, the pending repaints done
// before the work starts (and nothing else run), and the program's pointer back after
// the work, also when it throws and when waits nest.

#include <stdexcept>

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/ui/input.h"
#include "platform/ui/screen.h"
#include "platform/ui/wait_cursor.h"
#include "support/event_waits.h"

namespace {

// Counts its paint events, so a test can tell whether a repaint reached the widget before the wait
// began.
class CountingLabel : public QLabel {
public:
    using QLabel::QLabel;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override {
        ++paints;
        QLabel::paintEvent(event);
    }
};

// The shape the program has set over all its windows: the current override cursor, or the arrow
// when none is set.
Qt::CursorShape programCursor() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor ? cursor->shape() : Qt::ArrowCursor;
}

// Both starting pointers are tried, since each one must come back once the hourglass goes.
TEST(WaitCursor, ShowsTheHourglassOnlyWhileTheWorkRunsEvenWhenItThrows) {
    const int kinds[] = {ui::vbDefault, ui::vbArrow};
    for (const int before : kinds) {
        SCOPED_TRACE(before);
        ui::Screen::setMousePointer(before);
        {
            const ui::WaitCursor busy;
            EXPECT_EQ(ui::Screen::MousePointer(), ui::vbHourglass);
            EXPECT_EQ(programCursor(), Qt::WaitCursor);
            {
                const ui::WaitCursor inner;
            }
            EXPECT_EQ(programCursor(), Qt::WaitCursor) << "an inner wait keeps the outer one's hourglass";
        }
        EXPECT_EQ(ui::Screen::MousePointer(), before);

        // The wait is a scoped object, so leaving its scope through the throw still restores the
        // pointer that was set before it.
        EXPECT_THROW(
            {
                const ui::WaitCursor busy;
                throw std::runtime_error("the work failed");
            },
            std::runtime_error);
        EXPECT_EQ(ui::Screen::MousePointer(), before);
    }
    // Going back to the default leaves no override cursor, so later tests start from the plain
    // arrow.
    ui::Screen::setMousePointer(ui::vbDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(WaitCursor, PaintsWhatIsPendingAndRunsNothingElseBeforeTheWork) {
    QWidget window;
    auto* label = new CountingLabel("ready", &window);
    window.show();
    ASSERT_TRUE(testsupport::waitForExposure(&window));
    bool timerRan = false;
    // This timer is already due, yet the wait's setup may run only repaints, so it must not fire.
    QTimer::singleShot(0, &window, [&] { timerRan = true; });

    label->setText("Loading Please Wait...");
    // Counted after setText, so the count rises only if the wait itself paints the new text.
    const int paintsBefore = label->paints;
    const ui::WaitCursor busy;
    EXPECT_GT(label->paints, paintsBefore) << "the new text is on the screen before the work starts";
    EXPECT_FALSE(timerRan);
}

}  // namespace
