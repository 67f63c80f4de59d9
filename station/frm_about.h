#pragma once

#include <QDialog>

namespace vestra {

// The about box.
class frmAbout : public QDialog
{
    Q_OBJECT

public:
    explicit frmAbout(QWidget *parent = nullptr);

private:
    void show_system_info();
};

} // namespace vestra
