/*
 * Drives the file chooser through its named child widgets and checks what it leaves in the
 * ChooserRequest it was built from. A test picks a mode, types a name or queues scripted answers,
 * clicks a button, then looks at the window, the request and the recorded prompts. The request
 * belongs to the fixture and outlives the dialogs. A finished dialog may overwrite its mode, so
 * show() sets the mode again before building the next one.
 */
#include "doorparams/file_select.h"
#include "tests/support/files.h"
#include "tests/support/scripted_prompts.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

class FileSelect : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // door1.zel is the one file that exists at the start. The overwrite and select tests need
        // it, and it is also what makes the folder non-empty for the delete test.
        testing::write_bytes(dir.filePath(u"door1.zel"_s), "\"x\"\r\n");
    }

    // Shows the chooser opened at the temporary folder.
    std::unique_ptr<file_select> show(const QString &mode)
    {
        request.mode = mode;
        request.title = u"伺服器參數檔載入"_s;
        auto dialog = std::make_unique<file_select>(request);
        // Moves the dialog into the temporary folder, so typed names resolve there and not in
        // whatever folder it started with.
        dialog->open_folder(QDir::toNativeSeparators(dir.path()));
        dialog->show();
        return dialog;
    }
    static void type_name(file_select &dialog, const QString &name)
    {
        // Widgets are found by object name. findChild returns null for an unknown name, so
        // renaming a widget crashes the test instead of failing an expectation.
        dialog.findChild<QLineEdit *>(u"name_box"_s)->setText(name);
    }
    static void press(file_select &dialog, const char16_t *button)
    {
        dialog.findChild<QPushButton *>(QString::fromUtf16(button))->click();
    }
    QString native(const QString &name) const
    {
        return QDir::toNativeSeparators(dir.filePath(name));
    }

    QTemporaryDir dir;
    ChooserRequest request;
    // Answers queued here are used up in order; questions are recorded in asked and plain messages
    // in shown.
    testing::ScriptedPrompts prompts;
};

TEST_F(FileSelect, CaptionAndModeDecideWhatIsShown)
{
    auto existing_only = show(u"5"_s);
    EXPECT_EQ(existing_only->windowTitle(), u"伺服器參數檔載入");
    EXPECT_TRUE(existing_only->findChild<QPushButton *>(u"add_button"_s)->isHidden());
    EXPECT_FALSE(existing_only->findChild<QLineEdit *>(u"name_box"_s)->isHidden());

    auto folder_mode = show(u"4"_s);
    EXPECT_TRUE(folder_mode->findChild<QPushButton *>(u"add_button"_s)->isHidden());
    EXPECT_TRUE(folder_mode->findChild<QLineEdit *>(u"name_box"_s)->isHidden());
    EXPECT_FALSE(folder_mode->findChild<QPushButton *>(u"new_folder_button"_s)->isHidden());

    auto any_file = show(u"2"_s);
    EXPECT_FALSE(any_file->findChild<QPushButton *>(u"add_button"_s)->isHidden());
}

TEST_F(FileSelect, AddAppendsExtensionUnlessItEndsInExactCase)
{
    struct Case
    {
        const char16_t *typed;
        const char16_t *file;
    };
    // Both .zel and .ZEL count as the extension, but the mixed .Zel does not, so door1.Zel becomes
    // door1.Zel.zel. None of the resulting names exists yet, hence no overwrite question.
    for (const Case c : {Case{u"door2", u"door2.zel"}, Case{u"door2.ZEL", u"door2.ZEL"},
                         Case{u"door1.Zel", u"door1.Zel.zel"}}) {
        auto dialog = show(u"2"_s);
        type_name(*dialog, QString::fromUtf16(c.typed));
        press(*dialog, u"add_button");
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(request.mode, u"0");
        EXPECT_EQ(request.path, native(QString::fromUtf16(c.file)));
    }
    EXPECT_TRUE(prompts.asked.isEmpty());
}

TEST_F(FileSelect, AddOfExistingFileAsksAndNoKeepsTheWindowOpen)
{
    auto dialog = show(u"2"_s);
    type_name(*dialog, u"door1"_s);
    // The first press takes false and leaves the window and mode "2" untouched; the second takes
    // true and finishes with mode "0".
    prompts.yes_no_answers = {false, true};
    press(*dialog, u"add_button");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(request.mode, u"2");
    press(*dialog, u"add_button");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(request.mode, u"0");
    EXPECT_EQ(request.path, native(u"door1.zel"_s));
    EXPECT_EQ(prompts.asked, QStringList(2, u"選擇或輸入參數檔案名稱已存在，是否繼續進行?"_s));
}

TEST_F(FileSelect, SelectRefusesEmptyAndMissingNamesThenReturnsTheFile)
{
    auto dialog = show(u"5"_s);
    press(*dialog, u"select_button");
    type_name(*dialog, u"door9.zel"_s);
    press(*dialog, u"select_button");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(prompts.shown,
              QStringList({u"尚未選擇或輸入參數檔案名稱"_s, u"選擇或輸入參數檔案名稱不存在"_s}));
    type_name(*dialog, u"door1.zel"_s);
    press(*dialog, u"select_button");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(request.mode, u"1");
    EXPECT_EQ(request.path, native(u"door1.zel"_s));
}

TEST_F(FileSelect, CancelAndCloseBox)
{
    auto dialog = show(u"5"_s);
    dialog->close();
    EXPECT_EQ(request.mode, u"5") << "the close box leaves mode and path as they were";

    // A path is put in first so that its clearing by Cancel can be seen.
    request.path = u"earlier"_s;
    dialog = show(u"5"_s);
    type_name(*dialog, u"door1.zel"_s);
    press(*dialog, u"cancel_button");
    EXPECT_EQ(request.mode, u"3");
    EXPECT_TRUE(request.path.isEmpty());

    request.folder = u"kept"_s;
    dialog = show(u"4"_s);
    press(*dialog, u"cancel_button");
    EXPECT_TRUE(request.mode.isEmpty());
    EXPECT_TRUE(request.folder.isEmpty());
}

TEST_F(FileSelect, FolderModeOpensAtTheGivenFolderAndReturnsTheChoice)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"錄影"_s));
    request.folder = native(u"錄影"_s);
    request.mode = u"4"_s;
    // Built directly because show() would call open_folder and hide whether the constructor starts
    // at request.folder.
    file_select dialog(request);
    EXPECT_EQ(dialog.current_folder(), native(u"錄影"_s));
    dialog.findChild<QPushButton *>(u"select_button"_s)->click();
    EXPECT_TRUE(request.mode.isEmpty());
    EXPECT_EQ(request.folder, native(u"錄影"_s));
}

TEST_F(FileSelect, NewFolderIsCreatedInsideTheCurrentFolderOnly)
{
    auto dialog = show(u"2"_s);
    // One answer per press: a new name, the same name again, a path leading out of the folder, an
    // empty name and a dismissed prompt (nullopt). Just two of the five may bring up the message.
    prompts.text_answers = {u"新資料夾"_s, u"新資料夾"_s, u"../escape"_s, u""_s, std::nullopt};
    for (int i = 0; i < 5; ++i)
        press(*dialog, u"new_folder_button");
    EXPECT_TRUE(QDir(dir.filePath(u"新資料夾"_s)).exists());
    EXPECT_FALSE(QDir(dir.filePath(u"../escape"_s)).exists());
    EXPECT_EQ(prompts.shown, QStringList(2, u"資料夾已存在或命名不符規則"_s));
    EXPECT_EQ(prompts.asked.first(), u"New_Folder");
}

TEST_F(FileSelect, DeleteFolderRefusesAFolderWithFilesAndRemovesAnEmptyOne)
{
    auto dialog = show(u"2"_s);
    press(*dialog, u"delete_folder_button");
    EXPECT_EQ(prompts.shown, QStringList(u"該資料夾非空資料夾，無法進行刪除"_s));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(u"door1.zel"_s)));

    ASSERT_TRUE(QDir(dir.path()).mkdir(u"empty"_s));
    dialog->open_folder(native(u"empty"_s));
    press(*dialog, u"delete_folder_button");
    EXPECT_FALSE(QDir(dir.filePath(u"empty"_s)).exists());
    EXPECT_EQ(prompts.shown.last(), native(u"empty"_s));
    // With its folder gone, the dialog falls back to the working directory of the process.
    EXPECT_EQ(dialog->current_folder(), QDir::toNativeSeparators(QDir::currentPath()));
}

} // namespace
} // namespace vestra
