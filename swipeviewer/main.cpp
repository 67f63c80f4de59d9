// swipe-viewer: the card swipes of one door on one day, with their photos.
#include "swipeviewer/card_image.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("swipe-viewer"));

    vestra::Card_Image window;
    const QRect screen = window.screen()->availableGeometry();
    window.move(screen.center() - window.rect().center());
    window.show();
    window.start();
    return app.exec();
}
