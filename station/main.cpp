// vestra-m: the monitoring station.
#include "station/main_form.h"

#include "common/twips.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vestra-m"));
    QApplication::setApplicationVersion(QStringLiteral(VESTRA_VERSION));

    vestra::MainForm main_form;
    main_form.resize(vestra::twips_to_pixels(21000), vestra::twips_to_pixels(13500));
    main_form.show();
    main_form.start();
    return app.exec();
}
