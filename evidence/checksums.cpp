/*
 * Lists the files below a folder by relative name, sorts the names and hashes each file in that
 * order.
 */
#include "evidence/checksums.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace vestra {

std::optional<QByteArray> sha256sums(const QString &folder, const QString &except)
{
    // Relative names come out right only against an absolute folder.
    const QDir root(QFileInfo(folder).absoluteFilePath());
    QStringList names;
    // Hidden and system files are asked for by name, since the iterator would otherwise pass over
    // them and the sums would not cover them.
    QDirIterator files(root.path(), QDir::Files | QDir::Hidden | QDir::System,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString name = root.relativeFilePath(files.next());
        // The whole relative path is compared, so a file of the same name in a subfolder is still
        // summed.
        if (name != except)
            names.append(name);
    }
    std::sort(names.begin(), names.end());
    QByteArray sums;
    for (const QString &name : std::as_const(names)) {
        QFile file(root.filePath(name));
        QCryptographicHash hash(QCryptographicHash::Sha256);
        if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
            return std::nullopt;
        sums += hash.result().toHex() + "  " + name.toUtf8() + '\n';
    }
    return sums;
}

} // namespace vestra
