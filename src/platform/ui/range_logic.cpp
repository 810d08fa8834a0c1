#include "platform/ui/range_logic.h"

#include <algorithm>
#include <utility>

#include "platform/runtime/error.h"
#include "platform/ui/control.h"

namespace ui::detail {

RangeLogic::RangeLogic(QAbstractSlider* slider, const Event<>& scroll, const Event<>& change)
    : slider_(slider), scroll_(scroll), change_(change) {
    slider_->setTracking(true);
    applyRange();
    QObject::connect(slider_, &QAbstractSlider::valueChanged, slider_, [this] { valueChanged(); });
    QObject::connect(slider_, &QAbstractSlider::sliderPressed, slider_,
                     [this] { pressValue_ = slider_->value(); });
    QObject::connect(slider_, &QAbstractSlider::sliderReleased, slider_, [this] { released(); });
}

void RangeLogic::valueChanged() {
    const Notice notice = slider_->isSliderDown() ? Notice::Scroll : Notice::Change;
    if (byCode_ == 0 && (notice == Notice::Scroll || running_ > 0))
        wait(notice);
    else
        notify(notice);
}

// The release raises Change when the drag moved the value, and delivers at once what
// waits unless a handler runs: a Scroll still waiting when the thumb went back to where
// it was pressed shows that position.
void RangeLogic::released() {
    if (slider_->value() != pressValue_) waiting_ = Notice::Change;
    if (running_ == 0)
        deliverWaiting();
    else if (waiting_ != Notice::None)
        postDelivery();
}

// Whatever waits is older than the value this notice shows. Input that comes while the
// handler runs is the user's, even when code raised the notice.
void RangeLogic::notify(Notice notice) {
    waiting_ = Notice::None;
    const int byCode = std::exchange(byCode_, 0);
    ++running_;
    (notice == Notice::Scroll ? scroll_ : change_).fire();
    --running_;
    byCode_ = byCode;
    if (running_ == 0 && waiting_ != Notice::None) postDelivery();
}

void RangeLogic::wait(Notice notice) {
    waiting_ = notice;
    postDelivery();
}

// Queued behind the input already waiting, which replaces the notice with a newer one
// before the delivery runs. A delivery that comes while a handler runs (a nested loop)
// leaves the notice for the end of the handler; one that comes while a window waits for
// the screen goes back in the queue.
void RangeLogic::postDelivery() {
    if (posted_) return;
    posted_ = true;
    QMetaObject::invokeMethod(
        slider_,
        [this] {
            posted_ = false;
            if (detail::screenWaitRunning())
                postDelivery();
            else if (running_ == 0)
                deliverWaiting();
        },
        Qt::QueuedConnection);
}

// A control disabled meanwhile takes no more input.
void RangeLogic::deliverWaiting() {
    const Notice notice = std::exchange(waiting_, Notice::None);
    if (notice != Notice::None && slider_->isEnabled()) notify(notice);
}

void RangeLogic::applyRange() {
    const bool reversed = max_ < min_;
    slider_->setInvertedAppearance(reversed);
    slider_->setInvertedControls(reversed);
    slider_->setRange(std::min(min_, max_), std::max(min_, max_));
}

void RangeLogic::setMin(int min) {
    min_ = min;
    changeByCode([&] { applyRange(); });
}

void RangeLogic::setMax(int max) {
    max_ = max;
    changeByCode([&] { applyRange(); });
}

void RangeLogic::setValue(int value) {
    if (value < std::min(min_, max_) || value > std::max(min_, max_))
        throw runtime::Error(380, "Invalid property value");
    changeByCode([&] { slider_->setValue(value); });
}

void RangeLogic::changeByCode(const std::function<void()>& change) {
    struct Held {
        int& depth;
        ~Held() { --depth; }
    } held{++byCode_};
    byCode(change);
}

void RangeLogic::setSmallChange(int step) { slider_->setSingleStep(step); }
void RangeLogic::setLargeChange(int step) { slider_->setPageStep(step); }

}  // namespace ui::detail

namespace ui {

void RangeControl::copyRangeFrom(const RangeControl& other) {
    setMin(other.Min());
    setMax(other.Max());
    setValue(other.Value());
    setSmallChange(other.SmallChange());
    setLargeChange(other.LargeChange());
}

}  // namespace ui
