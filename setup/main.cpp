// vestra-setup: the door parameter editor.
#include "setup/ui/user_setting.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    vestra::User_Setting window;
    window.show();
    QTimer::singleShot(0, &window, &vestra::User_Setting::start);
    return app.exec();
}
