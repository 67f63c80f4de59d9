/*
 * Tries one number after another until no file has that name, moving the caller's counter along
 * with each try.
 */
#include "player/snapshot_names.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace vestra {

QString next_snapshot_path(const QString &folder, quint32 &counter)
{
    const QDir dir(folder);
    QString path;
    do {
        path = dir.filePath(QString::number(counter++) + u".jpg"_s);
    } while (QFileInfo::exists(path));
    return path;
}

} // namespace vestra
