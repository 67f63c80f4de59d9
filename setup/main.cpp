// vestra-setup: the door parameter editor.
#include "common/big5_text.h"
#include "common/ui/user_prompts.h"
#include "setup/ui/user_setting.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Without the Windows Big5 table parameter files would be saved empty.
    if (!vestra::big5_available()) {
        vestra::prompts().inform(nullptr, QStringLiteral("vestra-setup"), vestra::kBig5Missing);
        return 1;
    }
    vestra::User_Setting window;
    window.show();
    QTimer::singleShot(0, &window, &vestra::User_Setting::start);
    return app.exec();
}
