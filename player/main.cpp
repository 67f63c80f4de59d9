#include "player/zel_event_player.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    vestra::ZelEventPlayer player;
    player.show();
    // The parameter file is asked for as soon as the window is up.
    player.start_up();
    return app.exec();
}
