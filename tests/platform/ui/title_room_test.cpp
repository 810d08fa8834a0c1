// A dialog of the program shows its whole title: the title bar adds the program's name and
// the window manager's icon and buttons, and cuts in the middle what does not fit.

#include <QApplication>
#include <QInputDialog>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/ui/qt_services.h"
#include "platform/ui/title_room.h"

namespace {

TEST(TitleRoom, TheProgramsNameFollowsAnyOtherTitle) {
    QGuiApplication::setApplicationDisplayName("Quillmere");
    EXPECT_EQ(ui::shownTitle("Pasting Picture from Clipboard").toStdString(),
              "Pasting Picture from Clipboard \u2014 Quillmere");
    EXPECT_EQ(ui::shownTitle("Quillmere"), "Quillmere");
    EXPECT_EQ(ui::shownTitle(""), "Quillmere");
}

TEST(TitleRoom, ThePasteNameBoxIsWideEnoughForItsWholeTitle) {
    QGuiApplication::setApplicationDisplayName("Quillmere");
    ui::QtServices services;
    int width = 0;
    QString title;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        width = dialog->width();
        title = dialog->windowTitle();
        dialog->reject();
    });
    EXPECT_EQ(services.InputBox("Enter Picture Name", "Pasting Picture from Clipboard", QString()), QString());
    ASSERT_EQ(title, "Pasting Picture from Clipboard");
    QFont face = QApplication::font();
    face.setBold(true);
    const int titleWidth = QFontMetrics(face).horizontalAdvance(ui::shownTitle(title));
    EXPECT_GE(width, titleWidth + 100) << "the title with room for the icon and three buttons";
}

}  // namespace
