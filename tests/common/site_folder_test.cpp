/*
 * Checks how the site folder is chosen and that it is created. The first test feeds
 * decide_site_folder() a table of invented facts and so touches neither disk nor environment. The
 * other two go through choose_site_folder() and site_folder(), whose choice outlives a call, so
 * each resets it at the end.
 */
#include "common/paths.h"
#include "common/site_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vestra {
namespace {

TEST(SiteFolder, OptionThenEnvironmentThenWritableProgramFolderThenDataHome)
{
    const QString home = QStringLiteral("/home/g/.local/share");
    // The two flags say whether the program folder is writable and whether the program is
    // installed; the data home is the same in each case.
    const auto facts = [&home](const char *option, const char *environment, const char *program,
                               bool writable, bool installed) {
        return SiteFacts{QString::fromLatin1(option),
                         QString::fromLatin1(environment),
                         QString::fromLatin1(program),
                         writable,
                         installed,
                         home};
    };
    struct Case
    {
        const char *what;
        SiteFacts facts;
        QString expected;
    };
    const QString data_vestra = join_path(home, QStringLiteral("vestra"));
    // Emptying the option and then the variable lets the next choice in rank show. Being installed
    // outweighs being writable: /usr/bin with both flags set still gives the data home.
    const Case cases[] = {
        {"--site wins over all", facts("/s", "/e", "/p", true, false), QStringLiteral("/s")},
        {"VESTRA_SITE next", facts("", "/e", "/p", true, false), QStringLiteral("/e")},
        {"a writable build or copied folder", facts("", "", "/p", true, false),
         QStringLiteral("/p")},
        {"a read-only program folder", facts("", "", "/p", false, false), data_vestra},
        {"installed, even when root may write there", facts("", "", "/usr/bin", true, true),
         data_vestra},
        {"--site for an installed program", facts("/s", "", "/usr/bin", false, true),
         QStringLiteral("/s")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(decide_site_folder(c.facts), c.expected) << c.what;
}

TEST(SiteFolder, ChosenFolderIsCreatedOnFirstUse)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Neither site nor one exists yet, so both levels have to be created.
    const QString chosen = dir.filePath(QStringLiteral("site/one"));
    choose_site_folder(chosen);
    EXPECT_EQ(from_native(site_folder()), chosen);
    EXPECT_TRUE(QFileInfo(chosen).isDir());
    // Takes the choice back, as this folder is deleted with dir.
    choose_site_folder({});
}

TEST(SiteFolder, EnvironmentChoosesWhenNoOptionWasGiven)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString chosen = dir.filePath(QStringLiteral("from-env"));
    qputenv("VESTRA_SITE", chosen.toLocal8Bit());
    choose_site_folder({});
    EXPECT_EQ(from_native(site_folder()), chosen);
    EXPECT_TRUE(QFileInfo(chosen).isDir());
    // The variable belongs to the whole process and would reach later tests.
    qunsetenv("VESTRA_SITE");
    choose_site_folder({});
}

} // namespace
} // namespace vestra
