#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace vestra::testing {

// Watches a folder tree through the kernel (inotify) and tells which files in
// it were opened since, by whatever code: the program under test needs no
// hook. Folders made after the watch starts are not watched.
class FileOpenWatch
{
public:
    explicit FileOpenWatch(const QString &root);
    ~FileOpenWatch();
    FileOpenWatch(const FileOpenWatch &) = delete;
    FileOpenWatch &operator=(const FileOpenWatch &) = delete;

    bool ok() const { return fd_ >= 0; }
    // The files opened since the last call, as often as they were opened,
    // whose names end with suffix.
    QStringList opened(const QString &suffix);

private:
    int fd_ = -1;
    QHash<int, QString> folders_; // by watch descriptor
};

} // namespace vestra::testing
