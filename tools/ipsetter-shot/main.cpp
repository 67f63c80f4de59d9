// ipsetter-shot: the installer's window as the operator drives it, for
// screenshots (tools/ipsetter-screens.sh, inside a namespace lab).
//   ipsetter-shot                  search once and stay
//   ipsetter-shot --set MAC IP     then select MAC, enter IP and click "Set IP Address"
#include "ipsetter/engine/discovery.h"
#include "ipsetter/ui/main_dlg.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const qsizetype set_at = args.indexOf(QStringLiteral("--set"));

    vestra::Discovery discovery(vestra::local_subnets());
    vestra::CMainDlg window(discovery);
    discovery.start();
    window.show();
    QTimer::singleShot(0, &window, [&] {
        window.search();
        if (set_at < 0 || set_at + 2 >= args.size())
            return;
        const auto row = discovery.table().find(args[set_at + 1]);
        if (!row)
            return;
        auto *list = window.findChild<QTreeView *>(QStringLiteral("server_list"));
        list->selectionModel()->select(discovery.table().index(*row, 0),
                                       QItemSelectionModel::ClearAndSelect
                                           | QItemSelectionModel::Rows);
        window.row_clicked();
        window.findChild<QLineEdit *>(QStringLiteral("ip_address"))->setText(args[set_at + 2]);
        window.findChild<QPushButton *>(QStringLiteral("set_ip"))->click();
    });
    window.exec();
    return 0;
}
