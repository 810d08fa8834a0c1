#include "platform/ui/title_room.h"

#include <algorithm>

#include <QApplication>
#include <QFontMetrics>
#include <QLayout>
#include <QWidget>

namespace ui {

namespace {

// The window manager's icon, its three buttons and its margins, in pixels.
constexpr int kTitleBarChrome = 120;

}  // namespace

QString shownTitle(const QString& title) {
    const QString program = QGuiApplication::applicationDisplayName();
    if (title.isEmpty() || program.isEmpty() || title == program) return title.isEmpty() ? program : title;
    return title + QStringLiteral(" \u2014 ") + program;
}

void makeRoomForTitle(QWidget& window) {
    QFont face = QApplication::font();
    face.setBold(true);
    const int needed = QFontMetrics(face).horizontalAdvance(shownTitle(window.windowTitle())) + kTitleBarChrome;
    // A layout that sizes its window to the contents would set the minimum back to theirs;
    // a dialog that builds its layout when first asked its size has it from here on.
    window.minimumSizeHint();
    if (QLayout* layout = window.layout()) layout->setSizeConstraint(QLayout::SetDefaultConstraint);
    window.setMinimumWidth(std::max(window.minimumWidth(), needed));
}

}  // namespace ui
