#pragma once

#include <QString>
#include <QTemporaryDir>

namespace vestra::testing {

// A tmpfs of a given size mounted in a temporary folder for the test's life,
// to run out of disk on purpose. Mounting needs root; available() is false
// otherwise and why() says so, for GTEST_SKIP.
class SmallFilesystem
{
public:
    explicit SmallFilesystem(qint64 bytes);
    ~SmallFilesystem();
    SmallFilesystem(const SmallFilesystem &) = delete;
    SmallFilesystem &operator=(const SmallFilesystem &) = delete;

    bool available() const { return mounted_; }
    const QString &why() const { return why_; }
    QString path(const QString &name = {}) const;

    // Writes a filler file until the disk is full; free() removes it.
    void fill();
    void free();

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
    QString why_;
};

} // namespace vestra::testing
