/*
 * Puts an inotify watch on the root and on each folder below it, then drains the queued open
 * events on request. An event names its folder by watch descriptor alone, so folders_ is what
 * turns it back into a full path. The descriptor is non-blocking, which lets a drain end when the
 * queue is empty instead of waiting for the next open.
 */
#include "tests/support/file_open_watch.h"

#include <QDirIterator>

#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cstring>

namespace vestra::testing {

FileOpenWatch::FileOpenWatch(const QString &root)
    : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    if (fd_ < 0)
        return;
    QStringList folders{root};
    for (QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
         it.hasNext();)
        folders.append(it.next());
    for (const QString &folder : folders) {
        const int wd = inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_OPEN);
        // One folder without a watch would hide opens, so a single failure gives up the whole set
        // and ok() turns false.
        if (wd < 0) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
        folders_.insert(wd, folder);
    }
}

FileOpenWatch::~FileOpenWatch()
{
    if (fd_ >= 0)
        ::close(fd_);
}

QStringList FileOpenWatch::opened(const QString &suffix)
{
    QStringList files;
    alignas(inotify_event) std::array<char, 64 * 1024> buffer;
    for (;;) {
        const ssize_t got = ::read(fd_, buffer.data(), buffer.size());
        if (got <= 0)
            break;
        for (ssize_t at = 0; at < got;) {
            inotify_event event;
            std::memcpy(&event, buffer.data() + at, sizeof event);
            const char *name = buffer.data() + at + sizeof event;
            // Moves on before the filter below, so skipped events are passed too; len counts the
            // name with its padding.
            at += ssize_t(sizeof event + event.len);
            if ((event.mask & IN_OPEN) == 0 || (event.mask & IN_ISDIR) != 0 || event.len == 0)
                continue;
            const QString path = folders_.value(event.wd) + u'/' + QFile::decodeName(name);
            if (path.endsWith(suffix))
                files.append(path);
        }
    }
    return files;
}

} // namespace vestra::testing
