// swipe-viewer: the card swipes of one door on one day, with their photos.
#include "common/program_options.h"
#include "common/ui/program_icon.h"
#include "swipeviewer/card_image.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char **argv)
{
    vestra::ProgramOptions options(
        QStringLiteral("swipe-viewer"),
        QStringLiteral("usage: swipe-viewer\n"
                       "Shows the card swipes of one door on one day, with their photos."));
    options.process(argc, argv);
    QApplication app(argc, argv);
    vestra::set_program_icon(QStringLiteral("vestra-swipe-viewer"));

    vestra::Card_Image window;
    // The constructor fixes the window's size, so its rectangle is already final before show(),
    // and subtracting its centre from the screen's centre gives the top-left corner.
    const QRect screen = window.screen()->availableGeometry();
    window.move(screen.center() - window.rect().center());
    window.show();
    // Runs after show() so that the file chooser opens over a visible window. If it is cancelled,
    // the program still enters its event loop.
    window.start();
    return app.exec();
}
