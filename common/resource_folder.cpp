#include "common/resource_folder.h"

#include "common/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace vestra {

QString installed_resource_folder(const QString &program_dir)
{
    // VESTRA_BIN_TO_RESOURCES is the install layout's path from bin to
    // share/vestra, so a relocated prefix still finds its resources.
    const QString folder =
        QDir::cleanPath(from_native(program_dir) + u'/' + QStringLiteral(VESTRA_BIN_TO_RESOURCES));
    return QFileInfo(folder).isDir() ? to_native(folder) : QString();
}

QString resource_folder()
{
    const QString installed = installed_resource_folder(QCoreApplication::applicationDirPath());
    return installed.isEmpty() ? to_native(QStringLiteral(VESTRA_SOURCE_RESOURCES)) : installed;
}

} // namespace vestra
