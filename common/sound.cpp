#include "common/sound.h"

#include "common/paths.h"
#include "common/resource_folder.h"
#include "common/site_folder.h"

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
    // A site replaces a sound by putting its own in the working or site folder.
    const QString shipped = join_path(resource_folder(), QStringLiteral("sounds"));
    for (const QString &folder : {working_folder(), site_folder(), shipped}) {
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
