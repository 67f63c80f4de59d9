#pragma once

#include <QDialog>

namespace vestra {

// "About ipsetter".
class CAboutDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget *parent = nullptr);
};

} // namespace vestra
