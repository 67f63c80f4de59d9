/*
 * Checks that save_atomically() still replaces a file's content when its folder takes no new
 * files. The test locks the folder around a writable file, saves through run_unprivileged(),
 * unlocks it and reads the result.
 */
#include "common/atomic_save.h"
#include "tests/support/files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

// The exit status of save, run as an unprivileged user when this process is
// root (whom folder permissions would not stop).
int run_unprivileged(const std::function<bool()> &save)
{
    if (::geteuid() != 0)
        return save() ? 0 : 1;
    const pid_t child = ::fork();
    if (child == 0) {
        constexpr uid_t kNobody = 65534;
        // The group changes first, because after setuid() the child may no longer do so. Exit
        // status 2 keeps a failed switch apart from a failed save, which is 1.
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(2);
        ::_exit(save() ? 0 : 1);
    }
    int status = -1;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(AtomicSave, FileInAFolderThatCannotBeWrittenIsWrittenInPlace)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(u"program"_s);
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString path = folder + u"/Card_Data.txt"_s;
    testing::write_bytes(path, "old\r\n");
    // QTemporaryDir makes a folder for its owner alone; the other user must be able to pass
    // through it.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0666), 0);
    // Without write permission no file can be created or renamed in here, yet the file itself
    // stays writable.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);

    const int status = run_unprivileged([&] { return save_atomically(path, "new\r\n"); });
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(testing::read_bytes(path), QByteArray("new\r\n"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{u"Card_Data.txt"_s});
}

} // namespace
} // namespace vestra
