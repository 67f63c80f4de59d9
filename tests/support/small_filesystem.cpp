/*
 * Mounts a tmpfs of limited size over a temporary folder, so that a test can fill it and free it
 * again. When the mount fails, the reason is kept for the caller to read.
 */
#include "tests/support/small_filesystem.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

namespace vestra::testing {
namespace {

const QString kFiller = QStringLiteral("filler");

} // namespace

SmallFilesystem::SmallFilesystem(qint64 bytes)
{
    if (geteuid() != 0) {
        why_ = QStringLiteral("mounting a small tmpfs needs root");
        return;
    }
    const std::string options = "size=" + std::to_string(bytes);
    if (mount("tmpfs", dir_.path().toLocal8Bit().constData(), "tmpfs", 0, options.c_str()) != 0) {
        why_ = QStringLiteral("cannot mount a tmpfs: ") + QString::fromLocal8Bit(strerror(errno));
        return;
    }
    mounted_ = true;
}

SmallFilesystem::~SmallFilesystem()
{
    // Runs before dir_ deletes its folder, and the lazy detach works even while a file there is
    // still open.
    if (mounted_)
        umount2(dir_.path().toLocal8Bit().constData(), MNT_DETACH);
}

QString SmallFilesystem::path(const QString &name) const
{
    return name.isEmpty() ? dir_.path() : dir_.filePath(name);
}

void SmallFilesystem::fill()
{
    // Needs available() to be true: without the mount this path is in the ordinary temporary
    // folder.
    QFile filler(path(kFiller));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return;
    const QByteArray block(4096, 'x');
    // Unbuffered writes report a full disk at once, which ends the loop.
    while (filler.write(block) == block.size()) {
    }
}

void SmallFilesystem::free()
{
    QFile::remove(path(kFiller));
}

} // namespace vestra::testing
