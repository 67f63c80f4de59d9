// ipsetter: finds the video servers on the local networks and gives them
// their addresses.
#include "common/program_options.h"
#include "common/ui/program_icon.h"
#include "ipsetter/engine/discovery.h"
#include "ipsetter/ui/main_dlg.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char **argv)
{
    vestra::ProgramOptions options(
        QStringLiteral("ipsetter"),
        QStringLiteral("usage: ipsetter\n"
                       "Finds the video servers on the local networks and gives them their "
                       "addresses. Needs raw sockets and ports below 1024: run it as root, or "
                       "grant it cap_net_raw,cap_net_bind_service (the package does)."));
    // Runs before the QApplication exists, so option handling must not need widgets or an event
    // loop.
    options.process(argc, argv);
    QApplication app(argc, argv);
    vestra::set_program_icon(QStringLiteral("vestra-ipsetter"));
    // Declared before the window, so it is destroyed after it.
    vestra::Discovery discovery(vestra::local_subnets());
    vestra::CMainDlg window(discovery);
    discovery.start();
    window.show();
    // The zero timer fires once exec below runs its event loop, so the first search starts without
    // a click and after show.
    QTimer::singleShot(0, &window, &vestra::CMainDlg::search);
    window.exec();
    return 0;
}
