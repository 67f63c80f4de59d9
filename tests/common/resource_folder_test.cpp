/*
 * Checks the two places resources come from: share/vestra beside an installed program's bin
 * folder, and the source tree for a built program. The first test makes its own folders, while the
 * second needs the real sound file.
 */
#include "common/paths.h"
#include "common/resource_folder.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vestra {
namespace {

TEST(ResourceFolder, InstalledProgramFindsShareVestraBesideItsBinFolder)
{
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    ASSERT_TRUE(QDir(prefix.path()).mkpath(QStringLiteral("bin")));
    const QString bin = prefix.filePath(QStringLiteral("bin"));
    // Asked before the folder exists, because the same call must give a path once it does.
    EXPECT_TRUE(installed_resource_folder(bin).isEmpty()) << "a build tree has no share/vestra";

    ASSERT_TRUE(QDir(prefix.path()).mkpath(QStringLiteral("share/vestra/sounds")));
    EXPECT_EQ(from_native(installed_resource_folder(bin)).toStdString(),
              prefix.filePath(QStringLiteral("share/vestra")).toStdString());
}

TEST(ResourceFolder, BuiltProgramUsesTheSourceTreesResources)
{
    // The test suites run from the build tree.
    EXPECT_TRUE(QDir(from_native(resource_folder())).exists(QStringLiteral("sounds/bleep9.wav")))
        << resource_folder().toStdString();
}

} // namespace
} // namespace vestra
