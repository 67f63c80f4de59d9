#include "replay/replay.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    vestra::Replay replay;
    // The parameter file is asked for before the window shows.
    replay.load_parameter_file();
    replay.show();
    return app.exec();
}
