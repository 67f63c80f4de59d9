#pragma once

#include "ipsetter/engine/setup_worker.h"

#include <QDialog>

class QLineEdit;

namespace vestra {

// "Server Settings": the FTP port and root password when the factory ones
// are refused. "Retry" accepts, "Cancel" rejects.
class CServerSettingsDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CServerSettingsDlg(const FtpLogin &tried, QWidget *parent = nullptr);
    FtpLogin login() const;

private:
    QLineEdit *port_;
    QLineEdit *password_;
};

} // namespace vestra
