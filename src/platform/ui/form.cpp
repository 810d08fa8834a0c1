/*
 * Runs a form's life cycle and window: Load builds the window, client area and controls, then runs
 * Form_Load; Show places, shows and activates the window and can run a modal loop; unloadWith asks
 * the handlers and tears everything down. Public entry points run inside detail::entry, and after
 * running handlers they call detail::checkEnded and recheck loaded_ and visible_, since any
 * handler may hide or unload the form. Width and height are the outer size in twips, menu bar,
 * frame and caption included; the client area's pixels are derived by taking off nonClientMetrics.
 * g_active is the one form holding Activate.
 */
#include "platform/ui/form.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QThread>
#include <QWindow>

#include "platform/runtime/error.h"
#include "platform/ui/control_array.h"
#include "platform/ui/form_window.h"
#include "platform/ui/handlers.h"
#include "platform/ui/input.h"
#include "platform/ui/menu.h"
#include "platform/ui/screen.h"
#include "platform/ui/testing.h"
#include "platform/ui/timer.h"

namespace ui {

namespace {

// Pixel sizes of the frame parts, used by nonClientMetrics and for the menu bar's place above the
// client area.
constexpr int kFixedFrame = 3;
constexpr int kSizableFrame = 4;
constexpr int kCaption = 22;
constexpr int kToolCaption = 16;
constexpr int kMenuBar = 20;

// Cleared by Hide, teardown and the destructor, so it never names a hidden, unloaded or destroyed
// form.
Form* g_active = nullptr;

// A window just shown reaches the screen when the platform exposes it; a paint before
// that has nowhere to go. Lets the platform's window events through until then, for a
// short while at most (a minimised window is never exposed; testing.h has the bound).
// Timers, input and sockets stay held, and so does the program's own queued work: a slide
// show's tick, a click or a slider's waiting notice must not run inside the code that waits,
// which goes on straight through as if nothing had happened meanwhile. Qt's own queued
// events (layouts, repaints) still run: the platform offers no way to take the window events
// alone.
void waitForExposure(QWidget* window) {
    constexpr QEventLoop::ProcessEventsFlags kWindowEventsOnly =
        QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers |
        QEventLoop::X11ExcludeTimers;
    // A QPointer, so a window destroyed while events are processed ends the loop instead of being
    // read after it is gone.
    QPointer<QWindow> handle = window ? window->windowHandle() : nullptr;
    QDeadlineTimer deadline(testing::exposureWaitMs());
    const detail::ScreenWait programWorkHeld;
    while (handle && !handle->isExposed() && handle->isVisible() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(kWindowEventsOnly);
        // The handle is checked again because the events just processed may have destroyed the
        // window; the short sleep keeps the loop from spinning.
        if (handle && !handle->isExposed()) QThread::msleep(2);
    }
}

bool isSizable(int borderStyle) {
    return borderStyle == vbSizable || borderStyle == vbSizableToolWindow;
}

}  // namespace

// For example vbSizable with a menu bar gives 4 on the left, right and bottom and 4 + 22 + 20 = 46
// on top; vbBSNone and unknown styles get no frame or caption.
NonClientMetrics nonClientMetrics(int borderStyle, bool hasMenuBar) {
    NonClientMetrics m;
    int frame = 0, caption = 0;
    switch (borderStyle) {
    case vbFixedSingle:
    case vbFixedDialog: frame = kFixedFrame; caption = kCaption; break;
    case vbSizable: frame = kSizableFrame; caption = kCaption; break;
    case vbFixedToolWindow: frame = kFixedFrame; caption = kToolCaption; break;
    case vbSizableToolWindow: frame = kSizableFrame; caption = kToolCaption; break;
    default: break;
    }
    m.left = m.right = m.bottom = frame;
    m.top = frame + caption + (hasMenuBar ? kMenuBar : 0);
    return m;
}

Form::Form(QString name) : name_(std::move(name)) {}

// Control arrays still pointing at this form are unhooked so that none reaches it after
// destruction.
Form::~Form() {
    if (g_active == this) g_active = nullptr;
    teardown();
    for (ControlArrayBase* array : arrays_) array->form_ = nullptr;
}

QWidget* Form::window() const { return window_.data(); }
QWidget* Form::clientArea() const { return client_.data(); }

NonClientMetrics Form::nonClient() const { return nonClientMetrics(borderStyle_, hasMenuBar_); }

QSize Form::clientPixels() const {
    const NonClientMetrics nc = nonClient();
    // Each side is clamped at 0, so an outer size smaller than its frame gives an empty client
    // area rather than a negative one.
    return {std::max(0, twipsToPixels(width_) - nc.width()),
            std::max(0, twipsToPixels(height_) - nc.height())};
}

QSize Form::surfaceSize() const { return clientPixels(); }

void Form::surfaceChanged() {
    if (client_) client_->update();
}

void Form::scaleChanged() {
    if (!client_) return;
    // Only the client area's direct children are visited here; controls inside containers are not
    // reached by this loop.
    for (auto* child : client_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (auto* control = dynamic_cast<Control*>(child)) control->applyGeometry();
}

// ---- building --------------------------------------------------------------------

QWidget* Form::parentFor(Control* container) const {
    // With no container a control goes straight onto the client area.
    if (container) return container->widget();
    return client_.data();
}

void Form::adopt(Component* component, QObject* object, const QString& name, int index) {
    component->attach(this, name, index);
    object->setObjectName(name);
    // The Index property is set only for control array members, whose index is 0 or more.
    if (index >= 0) object->setProperty("Index", index);
}

Timer* Form::createTimer(const QString& name, int interval, bool enabled) {
    // Parented to the window, so teardown finds and retires it with the window's other children.
    auto* timer = new Timer(window_.data());
    adopt(timer, timer, name, -1);
    timer->setEnabled(enabled);
    timer->setInterval(interval);
    return timer;
}

Menu* Form::createMenu(const QString& name, const QString& caption, Menu* parent) {
    Menu* entry;
    if (!parent) {
        if (!hasMenuBar_) {
            // The menu bar comes out of the outer size's non-client part; the client
            // area keeps its size.
            hasMenuBar_ = true;
            height_ += pixelsToTwips(kMenuBar);
        }
        QMenu* menu = window_->ensureMenuBar()->addMenu(caption);
        entry = new Menu(menu, window_.data());
    } else {
        // A top-level menu has its own QMenu; an item may already carry a submenu on its action.
        QMenu* menu = parent->menu() ? parent->menu() : parent->action()->menu();
        if (!menu) {
            // An item under an item: the item becomes a submenu.
            menu = new QMenu(parent->Caption(), window_.data());
            parent->action()->setMenu(menu);
        }
        entry = new Menu(menu->addAction(caption), window_.data());
    }
    adopt(entry, entry, name, -1);
    return entry;
}

void Form::buildWindow() {
    // Arrays are emptied before createControls so a second load does not keep members of the first
    // window.
    for (ControlArrayBase* array : arrays_) array->clear();
    // Design properties start from their defaults on every load, as a new window does.
    caption_.clear();
    back_ = vbButtonFace;
    fore_ = vbButtonText;
    borderStyle_ = vbSizable;
    controlBox_ = minButton_ = maxButton_ = true;
    startUpPosition_ = vbStartUpWindowsDefault;
    windowState_ = vbNormal;
    enabled_ = true;
    mousePointer_ = 0;
    font_ = ui::Font{};
    keyPreview_ = false;
    hasMenuBar_ = false;
    left_ = top_ = 0;
    width_ = 4800;
    height_ = 3600;
    setScaleMode(vbTwips);

    window_ = new FormWindow(this);
    window_->setObjectName(name_);
    client_ = new ClientArea(this, window_.data());
    client_->setObjectName(name_ + QStringLiteral("_client"));
    {
        // Events stay suppressed only while createControls sets up the controls.
        detail::SuppressEvents quiet;
        createControls();
    }
    // Flags, title, colours and geometry are applied after the controls exist, and the surface is
    // made last so it takes the final client size.
    applyWindowFlags();
    window_->setWindowTitle(caption_);
    applyFormColors();
    applyWindowGeometry();
    createSurface();
}

// ---- life cycle --------------------------------------------------------------------

void Form::Load() {
    detail::entry([&] {
        // A call from inside Form_Load, or on a loaded form, does nothing.
        if (loaded_ || loading_) return;
        loading_ = true;
        buildWindow();
        loading_ = false;
        loaded_ = true;
        // loaded_ is already true, so Form_Load may show, hide or unload the form.
        runHandler([this] { Form_Load(); });
        detail::checkEnded();
    });
}

void Form::Show(int modal) {
    detail::entry([&] {
        Load();
        if (!loaded_) return;  // Form_Load unloaded it
        // Error 400 is thrown for a modal show of a form already shown, unless the form is itself
        // running its modal loop.
        if (modal && visible_ && !modalLoop_)
            throw runtime::Error(400, "Form already displayed; can't show modally");
        const bool first = !shownSinceLoad_;
        visible_ = true;
        // Only the first show after a load is placed by the start-up position; later shows keep
        // the position the form has.
        if (first) placeAtStartUp();
        applyWindowGeometry();
        window_->setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
        switch (windowState_) {
        case vbMinimized: window_->showMinimized(); break;
        case vbMaximized: window_->showMaximized(); break;
        default: window_->show(); break;
        }
        window_->raise();
        window_->activateWindow();
        if (first) {
            shownSinceLoad_ = true;
            // The first Resize fires on the first show, not on load; the handler may hide or
            // unload the form, which ends the show here.
            runHandler([this] { Form_Resize(); });
            detail::checkEnded();
            if (!loaded_ || !visible_) return;
        }
        activate();
        detail::checkEnded();
        // Blocks until the form is hidden or unloaded or the program ends.
        if (modal && loaded_ && visible_) runModal();
    });
}

void Form::runModal() {
    if (testing::modalHandlingActive()) {
        testing::detail::runModal(*this);
    } else {
        QEventLoop loop;
        modalLoop_ = &loop;
        detail::pushModalLoop([&loop] { loop.quit(); });
        while (loaded_ && visible_ && !programEnded()) loop.exec();
        detail::popModalLoop();
        modalLoop_ = nullptr;
    }
    detail::checkEnded();
}

void Form::Hide() {
    detail::entry([&] {
        Load();
        if (!loaded_) return;
        visible_ = false;
        window_->hide();
        if (g_active == this) g_active = nullptr;
        // Quits the modal loop; runModal's condition then sees visible_ false and returns.
        if (modalLoop_) modalLoop_->quit();
        detail::checkEnded();
    });
}

void Form::setVisible(bool visible) {
    if (visible)
        Show();
    else
        Hide();
}

bool Form::unloadWith(int mode) {
    bool unloaded = true;
    detail::entry([&] {
        // unloading_ makes an unload called from inside the unload handlers return without doing
        // anything.
        if (!loaded_ || unloading_) return;
        unloading_ = true;
        int cancel = 0;
        runHandler([&] { Form_QueryUnload(cancel, mode); });
        detail::checkEnded();
        // Form_Unload runs only when QueryUnload did not cancel and the form is still loaded; it
        // may cancel too.
        if (cancel == 0 && loaded_) {
            runHandler([&] { Form_Unload(cancel); });
            detail::checkEnded();
        }
        unloading_ = false;
        if (cancel != 0) {
            unloaded = false;
            return;
        }
        teardown();
    });
    // False only when a handler cancelled; an unload of a form not loaded, or already unloading,
    // also returns true.
    return unloaded;
}

void Form::teardown() {
    if (g_active == this) g_active = nullptr;
    // Without a window there is nothing to tear down, only the flags to clear.
    if (!window_) {
        loaded_ = visible_ = shownSinceLoad_ = false;
        return;
    }
    // The form is unloaded from this moment: a handler still running on it sees that,
    // and its controls fire nothing more.
    loaded_ = false;
    visible_ = false;
    shownSinceLoad_ = false;
    try {
        // A failure closing data controls is swallowed so the rest of the teardown always runs.
        closeDataControls();
    } catch (...) {
    }
    // Every component found anywhere under the window is retired before the window and client area
    // are detached.
    for (QObject* object : window_->findChildren<QObject*>())
        if (auto* component = dynamic_cast<Component*>(object)) component->retire();
    window_->detach();
    if (client_) client_->detach();
    window_->hide();
    if (modalLoop_) modalLoop_->quit();
    destroySurface();
    // window_ and client_ are cleared before the tree goes to detail::retire, so from here the
    // methods that test them return early.
    QWidget* tree = window_.data();
    window_ = nullptr;
    client_ = nullptr;
    detail::retire(tree);
}

void Form::activate() {
    // Nothing fires when the form is already active or is not loaded.
    if (g_active == this || !loaded_) return;
    Form* previous = g_active;
    g_active = this;
    // g_active is set before the handlers run, and the previous form's Deactivate runs before this
    // form's Activate.
    if (previous && previous->loaded_) runHandler([previous] { previous->Form_Deactivate(); });
    runHandler([this] { Form_Activate(); });
}

// ---- window properties -------------------------------------------------------------

void Form::setCaption(const QString& caption) {
    caption_ = caption;
    if (window_) window_->setWindowTitle(caption);
}

void Form::setBackColor(COLORREF color) {
    back_ = color;
    applyFormColors();
    backColorChanged();
}

void Form::applyFormColors() {
    if (!client_) return;
    QPalette palette = client_->palette();
    palette.setColor(QPalette::Window, toQColor(back_));
    palette.setColor(QPalette::WindowText, toQColor(fore_));
    client_->setPalette(palette);
    client_->setFont(font_.toQFont());
    client_->update();
}

void Form::setBorderStyle(int borderStyle) {
    // The outer size changes by the difference in non-client size so the client area keeps its
    // pixels: from vbSizable to vbFixedSingle the frame goes from 4 to 3 on each side and the
    // width shrinks by that in twips.
    const NonClientMetrics before = nonClient();
    borderStyle_ = borderStyle;
    // A fixed border has no minimise or maximise button until the window asks for one.
    if (!isSizable(borderStyle)) minButton_ = maxButton_ = false;
    const NonClientMetrics after = nonClient();
    width_ += pixelsToTwips(after.width() - before.width());
    height_ += pixelsToTwips(after.height() - before.height());
    applyWindowFlags();
    applyWindowGeometry();
}

void Form::setControlBox(bool controlBox) {
    controlBox_ = controlBox;
    applyWindowFlags();
}

void Form::setMinButton(bool minButton) {
    minButton_ = minButton;
    applyWindowFlags();
}

void Form::setMaxButton(bool maxButton) {
    maxButton_ = maxButton;
    applyWindowFlags();
}

void Form::applyWindowFlags() {
    if (!window_) return;
    Qt::WindowFlags flags = Qt::Window;
    // Tool windows use Qt::Tool in place of Qt::Window.
    if (borderStyle_ == vbFixedToolWindow || borderStyle_ == vbSizableToolWindow) flags = Qt::Tool;
    if (borderStyle_ == vbBSNone) {
        flags |= Qt::FramelessWindowHint;
    } else {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (controlBox_) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        // Minimise and maximise buttons appear only with the control box.
        if (controlBox_ && minButton_) flags |= Qt::WindowMinimizeButtonHint;
        if (controlBox_ && maxButton_) flags |= Qt::WindowMaximizeButtonHint;
    }
    // setWindowFlags hides a visible widget, so a window that was shown is shown again.
    const bool shown = window_->isVisible();
    window_->setWindowFlags(flags);
    if (shown) window_->show();
}

void Form::setWindowState(int state) {
    windowState_ = state;
    // A window not shown only stores the state; Show applies it.
    if (!window_ || !visible_) return;
    byCode([&] {
        switch (state) {
        case vbMinimized: window_->showMinimized(); break;
        case vbMaximized: window_->showMaximized(); break;
        default: window_->showNormal(); break;
        }
    });
}

void Form::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (window_) window_->setEnabled(enabled);
}

void Form::setMousePointer(int pointer) {
    mousePointer_ = pointer;
    if (!client_) return;
    // Pointer 0 goes back to the default cursor.
    if (pointer == 0)
        client_->unsetCursor();
    else
        client_->setCursor(cursorForPointer(pointer));
}

void Form::setFont(const ui::Font& font) {
    font_ = font;
    // The font is applied to the client area together with the colours.
    applyFormColors();
}

// ---- geometry ------------------------------------------------------------------------

void Form::applyWindowGeometry() {
    if (!window_) return;
    const QSize client = clientPixels();
    const int menu = hasMenuBar_ ? kMenuBar : 0;
    // The widget's size is the client area plus the menu bar; frame and caption are left to the
    // window manager.
    const QSize outer(client.width(), client.height() + menu);
    placeWindow();
    // placeWindow may wait for the window to be exposed, and the events run meanwhile may unload
    // the form.
    if (!window_) return;
    // A sizable window's limits are lifted before resizing, so a fixed size set under an earlier
    // border style does not pin it.
    if (isSizable(borderStyle_)) {
        window_->setMinimumSize(0, 0);
        window_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        window_->resize(outer);
    } else {
        window_->setFixedSize(outer);
    }
    if (auto* bar = window_->menuBar()) bar->setGeometry(0, 0, outer.width(), menu);
    client_->setGeometry(0, menu, client.width(), client.height());
    resizeSurface();
}

void Form::sizeChanged(QSize before) {
    if (!loaded_) return;
    applyWindowGeometry();
    // Resize fires only when the client size really changed and the form has been shown since
    // load.
    if (clientPixels() == before || !shownSinceLoad_) return;
    byCode([this] { runHandler([this] { Form_Resize(); }); });
}

void Form::windowResized(QSize clientSize) {
    // A report that matches the stored size, as after applyWindowGeometry, changes nothing.
    if (!loaded_ || clientSize == clientPixels()) return;
    // The user (or the window manager) resized the window.
    const NonClientMetrics nc = nonClient();
    // The stored outer size is rebuilt from the new client size plus the non-client parts.
    width_ = pixelsToTwips(clientSize.width() + nc.width());
    height_ = pixelsToTwips(clientSize.height() + nc.height());
    if (client_) client_->setGeometry(0, hasMenuBar_ ? kMenuBar : 0, clientSize.width(),
                                      clientSize.height());
    resizeSurface();
    if (shownSinceLoad_) runHandler([this] { Form_Resize(); });
}

void Form::windowMoved(QPoint position) {
    // Each coordinate is replaced only when it differs in pixels, so a twips value that rounds to
    // the same pixel is kept as set.
    if (position.x() != twipsToPixels(left_)) left_ = pixelsToTwips(position.x());
    if (position.y() != twipsToPixels(top_)) top_ = pixelsToTwips(position.y());
}

void Form::placeWindow() {
    if (!window_) return;
    // The wait happens only for a visible, unminimised window and never during a paint.
    if (visible_ && windowState_ != vbMinimized && !detail::paintInProgress()) {
        // The window manager frames a window only once it is on the screen. Moved before
        // that, the window's inside would go where its frame belongs, and the title bar
        // above it, off a screen's top edge.
        detail::entry([&] {
            waitForExposure(window_.data());
            detail::checkEnded();
        });
        if (!window_) return;
    }
    window_->move(twipsToPixels(left_), twipsToPixels(top_));
}

void Form::setLeft(double left) {
    left_ = left;
    placeWindow();
}

void Form::setTop(double top) {
    top_ = top;
    placeWindow();
}

void Form::setWidth(double width) {
    // Error 380 is raised before anything changes, so a negative width leaves the form as it was.
    if (width < 0) throw runtime::Error(380, "Invalid property value");
    const QSize before = clientPixels();
    width_ = width;
    sizeChanged(before);
}

void Form::setHeight(double height) {
    if (height < 0) throw runtime::Error(380, "Invalid property value");
    const QSize before = clientPixels();
    height_ = height;
    sizeChanged(before);
}

void Form::Move(double left, std::optional<double> top, std::optional<double> width,
                std::optional<double> height) {
    // Both sizes are checked before any field is assigned, so a bad height leaves left and width
    // unchanged too.
    if ((width && *width < 0) || (height && *height < 0))
        throw runtime::Error(380, "Invalid property value");
    const QSize before = clientPixels();
    left_ = left;
    if (top) top_ = *top;
    if (width) width_ = *width;
    if (height) height_ = *height;
    // The new position is applied first, then the new size with its Resize.
    placeWindow();
    sizeChanged(before);
}

void Form::setClientSize(double width, double height) {
    const NonClientMetrics nc = nonClient();
    const QSize before = clientPixels();
    // The given client size is in twips; the non-client parts are added to give the outer size.
    width_ = width + pixelsToTwips(nc.width());
    height_ = height + pixelsToTwips(nc.height());
    sizeChanged(before);
}

void Form::placeAtStartUp() {
    // Only the owner and screen start-up positions centre the form; any other keeps left_ and
    // top_, for example a screen 15360 wide and a form 4800 wide give left 5280.
    if (startUpPosition_ != vbStartUpOwner && startUpPosition_ != vbStartUpScreen) return;
    left_ = (Screen::Width() - width_) / 2;
    top_ = (Screen::Height() - height_) / 2;
}

void Form::ZOrder(int position) {
    if (!window_) return;
    // Position 0 brings the window to the front; any other value sends it to the back.
    if (position == 0)
        window_->raise();
    else
        window_->lower();
}

void Form::Refresh() {
    if (!client_) return;
    // A hidden form, or one asked inside a paint, only schedules a repaint.
    if (!visible_ || detail::paintInProgress()) {
        client_->update();
        return;
    }
    // At once, as the caller goes on with long work: a window just shown must show its
    // drawing from the first frame it has on the screen.
    detail::entry([&] {
        waitForExposure(window_.data());
        detail::checkEnded();
        // The window may have gone while waiting for exposure, so it is tested before repainting.
        if (window_) window_->repaint();
    });
}

std::vector<Component*> Form::Controls() const {
    std::vector<Component*> all;
    if (!window_) return all;
    // Every component at any depth under the window is listed, including the timers and menus
    // parented to it.
    for (QObject* object : window_->findChildren<QObject*>())
        if (auto* component = dynamic_cast<Component*>(object)) all.push_back(component);
    return all;
}

}  // namespace ui
