// ipsetter: finds the video servers on the local networks and gives them
// their addresses.
#include "ipsetter/engine/discovery.h"
#include "ipsetter/ui/main_dlg.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    vestra::Discovery discovery(vestra::local_subnets());
    vestra::CMainDlg window(discovery);
    discovery.start();
    window.show();
    QTimer::singleShot(0, &window, &vestra::CMainDlg::search);
    window.exec();
    return 0;
}
