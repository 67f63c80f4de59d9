#include "common/sound.h"

#include "common/paths.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>

namespace vestra {
namespace {

QString find_sound(const QString &file_name)
{
    for (const QString &folder : {working_folder(), program_folder()}) {
        const QString path = from_native(join_path(folder, file_name));
        if (QFileInfo::exists(path))
            return path;
    }
    return {};
}

} // namespace

void play_sound(const QString &file_name)
{
    // One effect per file, owned by the application: an effect destroyed
    // while playing would cut its sound short.
    static QHash<QString, QPointer<QSoundEffect>> effects;
    const QString path = find_sound(file_name);
    if (path.isEmpty())
        return;
    QPointer<QSoundEffect> &effect = effects[path];
    if (!effect) {
        effect = new QSoundEffect(QCoreApplication::instance());
        effect->setSource(QUrl::fromLocalFile(path));
    }
    effect->play();
}

} // namespace vestra
