/*
 * Test hooks for forms. Installing a reporter turns on modal handling, and runModal then hands a
 * modally shown form to the installed handler instead of blocking. The exposure wait keeps a
 * test-set bound, or falls back to 500 ms. reset() clears the handler and the bound, discards all
 * forms, and destroys retired widgets.
 */
#include "platform/ui/testing.h"

#include <algorithm>

#include <QCoreApplication>
#include <QEvent>

#include "platform/ui/form.h"
#include "platform/ui/forms.h"
#include "platform/ui/handlers.h"

namespace ui::testing {

namespace {
std::function<void(Form&)> g_handler;
std::function<void(const QString&)> g_reporter;
constexpr int kExposureWaitMs = 500;
int g_exposureWaitMs = 0;  // 0: kExposureWaitMs
}  // namespace

void setModalHandler(std::function<void(Form&)> handler) { g_handler = std::move(handler); }

void setModalFailureReporter(std::function<void(const QString&)> reporter) {
    g_reporter = std::move(reporter);
}

bool modalHandlingActive() { return static_cast<bool>(g_reporter); }

// Negative values clamp to 0, which means the default: -5 gives a wait of 500 ms.
void setExposureWaitMs(int milliseconds) { g_exposureWaitMs = std::max(0, milliseconds); }

int exposureWaitMs() { return g_exposureWaitMs > 0 ? g_exposureWaitMs : kExposureWaitMs; }

void destroyRetiredWidgets() {
    ui::detail::destroyRetired();
    // Retired widgets are handed over first, so their deferred deletions are among the events
    // delivered here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void reset() {
    g_handler = nullptr;
    g_exposureWaitMs = 0;
    formsDiscardAll();
    ui::detail::resetForTests();
    destroyRetiredWidgets();
}

namespace detail {

void runModal(Form& form) {
    if (!g_handler) {
        g_reporter(QStringLiteral("%1 was shown modally with no modal handler").arg(form.Name()));
    } else {
        // A copy: the handler may install another one for a nested modal window.
        auto handler = g_handler;
        handler(form);
        // A form that was unloaded or hidden, or whose program ended, needs nothing more.
        if (!form.isLoaded() || !form.Visible() || programEnded()) return;
        g_reporter(QStringLiteral("%1 is still shown after the modal handler").arg(form.Name()));
    }
    // Reached after a failure report, so that the test fails instead of hanging.
    form.Hide();
}

}  // namespace detail
}  // namespace ui::testing
