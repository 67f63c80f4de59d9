#include "common/atomic_save.h"

#include <QSaveFile>

namespace vestra {

bool save_atomically(const QString &path, const QByteArray &content, QString *error)
{
    QSaveFile file(path);
    const bool ok =
        file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit();
    if (!ok && error)
        *error = file.errorString();
    return ok;
}

} // namespace vestra
