#include "common/atomic_save.h"

#include <QSaveFile>

namespace vestra {

bool save_atomically(const QString &path, const QByteArray &content, QString *error)
{
    QSaveFile file(path);
    // A file the user may write in a folder he may not (a card file in a
    // protected program folder) is written in place rather than not at all.
    file.setDirectWriteFallback(true);
    // Unbuffered: QSaveFile's commit does not see a write that fails when its
    // buffer is flushed (a full disk), and would put an empty file in place.
    const bool ok = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
                    && file.write(content) == content.size() && file.commit();
    if (!ok && error)
        *error = file.errorString();
    return ok;
}

} // namespace vestra
