#include "player/snapshot_names.h"

#include <QDir>
#include <QFileInfo>

namespace vestra {

QString next_snapshot_path(const QString &folder, quint32 &counter)
{
    const QDir dir(folder);
    QString path;
    do {
        path = dir.filePath(QString::number(counter++) + u".jpg"_qs);
    } while (QFileInfo::exists(path));
    return path;
}

} // namespace vestra
