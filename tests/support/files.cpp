/*
 * Reads or replaces a whole file in one call, and throws with the path when it cannot be opened.
 */
#include "tests/support/files.h"

#include <QFile>

#include <stdexcept>

namespace vestra::testing {

QByteArray read_bytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

void write_bytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // WriteOnly drops the old content, and a short write counts as a failure too.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

} // namespace vestra::testing
