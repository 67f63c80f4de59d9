/*
 * Gives the application's windows one icon, built from two image sizes in the Qt resources.
 */
#include "common/ui/program_icon.h"

#include <QApplication>
#include <QIcon>

namespace vestra {

void set_program_icon(const QString &name)
{
    QIcon icon;
    for (const int size : {48, 256})
        icon.addFile(QStringLiteral(":/icons/%1-%2.png").arg(name).arg(size));
    QApplication::setWindowIcon(icon);
}

} // namespace vestra
