#pragma once
// Room for a dialog's whole title. The title bar shows the title with the program's name
// after it ("Pasting Picture from Clipboard — Quillmere") and cuts in the middle what does
// not fit ("Pastin... llmere"); a box sized to its contents alone is often narrower.

#include <QString>

class QWidget;

namespace ui {

// The title as the title bar shows it: the program's name follows any other title.
QString shownTitle(const QString& title);

// Widens `window`, when needed, to hold its shown title in the title bar's bold face
// beside the window manager's icon and buttons.
void makeRoomForTitle(QWidget& window);

}  // namespace ui
