/*
 * Builds the small fixed-size box with the program's name and version, closed by its OK button,
 * which as the default button also answers to the Enter key.
 */
#include "ipsetter/ui/about_dlg.h"

#include "common/ui/controls.h"

#include <QPushButton>

namespace vestra {

CAboutDlg::CAboutDlg(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CAboutDlg"));
    setWindowTitle(QStringLiteral("About ipsetter"));
    setFixedSize(260, 90);
    make_label(this, QStringLiteral("Netfinch Version 2.1"), "about_text", QRect(20, 15, 220, 22));
    auto *ok = make_button(this, QStringLiteral("OK"), "ok", QRect(170, 50, 75, 26));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace vestra
