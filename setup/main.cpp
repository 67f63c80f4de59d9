// vestra-setup: the door parameter editor.
#include "common/big5_text.h"
#include "common/program_options.h"
#include "common/ui/program_icon.h"
#include "common/ui/user_prompts.h"
#include "setup/ui/user_setting.h"

#include <QApplication>
#include <QTimer>

// Starts the editor. Options are processed before the QApplication exists, and the Big5 check can
// end the run with code 1 before the main window is built. The window's start call is queued with
// a zero timer, so it runs from the event loop after show() has been called.
int main(int argc, char **argv)
{
    vestra::ProgramOptions options(QStringLiteral("vestra-setup"),
                                   QStringLiteral("usage: vestra-setup\n"
                                                  "Edits the parameter file of a door."));
    options.process(argc, argv);
    QApplication app(argc, argv);
    vestra::set_program_icon(QStringLiteral("vestra-setup"));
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
