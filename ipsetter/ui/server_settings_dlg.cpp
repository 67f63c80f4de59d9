/*
 * Builds a small form for another FTP port and password, filled at first with the login that was
 * tried, and reads both fields back as a new FtpLogin. Both buttons close the dialog with a
 * result, so a caller runs exec() first and takes login() after an accepted one.
 */
#include "ipsetter/ui/server_settings_dlg.h"

#include "common/ui/controls.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace vestra {

namespace {

// Coloured buttons on a grey dialog.
void colour(QPushButton *button, const char *background)
{
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; "
                                         "border: 1px solid #404040; padding: 4px; }")
                              .arg(QLatin1StringView(background)));
}

} // namespace

CServerSettingsDlg::CServerSettingsDlg(const FtpLogin &tried, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CServerSettingsDlg"));
    setWindowTitle(QStringLiteral("Server Settings"));
    setFixedSize(360, 190);
    setAutoFillBackground(true);
    // A changed copy of the palette is set back; just the Window role turns grey, so the input
    // fields keep their own background.
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(grey);

    make_label(this,
               QStringLiteral("If you have changed the server FTP port or root password,\nPlease "
                              "input the correct settings."),
               "settings_text", QRect(15, 10, 330, 40));
    make_label(this, QStringLiteral("Server FTP Port"), "port_label", QRect(15, 62, 150, 22));
    port_ =
        place(new QLineEdit(QString::number(tried.port), this), "port", QRect(175, 62, 170, 22));
    // At most five digits can be typed, which keeps the number well inside an int when login()
    // converts it.
    port_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{1,5}")), port_));
    make_label(this, QStringLiteral("Server Root Password"), "password_label",
               QRect(15, 96, 150, 22));
    password_ = place(new QLineEdit(tried.password, this), "password", QRect(175, 96, 170, 22));
    password_->setEchoMode(QLineEdit::Password);
    auto *retry = make_button(this, QStringLiteral("Retry"), "retry", QRect(80, 140, 90, 30));
    auto *cancel = make_button(this, QStringLiteral("Cancel"), "cancel", QRect(190, 140, 90, 30));
    colour(retry, "#2E7D32");
    colour(cancel, "#B71C1C");
    connect(retry, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Reads the fields as they stand when it is called. An emptied port field gives 0, because toInt()
// returns 0 for text that is no number.
FtpLogin CServerSettingsDlg::login() const
{
    return {port_->text().toInt(), password_->text()};
}

} // namespace vestra
