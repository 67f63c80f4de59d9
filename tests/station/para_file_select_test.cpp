/*
 * Works the door list editor through its own widgets: the left list offers the parameter files of
 * a folder, the right one holds the doors chosen, and the OK button writes the right list to
 * Device_Data.ze0. The fixture creates four files and a list naming the first two before open()
 * builds the form. Message texts are collected in prompts for the tests to compare, and the saved
 * result is read back from disk.
 */
#include "station/para_file_select.h"

#include "common/paths.h"
#include "common/twips.h"
#include "doorparams/door_list.h"
#include "tests/station/parameter_files.h"
#include "tests/support/scripted_prompts.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

class DoorListEditorForm : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (int i = 0; i < 4; ++i)
            files.append(testing::write_door_file(dir.path(), QStringLiteral("d%1.zel").arg(i),
                                                  QStringLiteral("門%1").arg(i), u"1"_s));
        ASSERT_TRUE(write_door_list(list_path(), {files[0], files[1]}));
    }

    QString list_path() const { return dir.filePath(u"Device_Data.ze0"_s); }
    std::unique_ptr<para_file_select> open()
    {
        auto form = std::make_unique<para_file_select>(to_native(dir.path()));
        form->show();
        return form;
    }
    static QListWidget *list(para_file_select &form, const char16_t *name)
    {
        // findChild() goes by object name and gives null for an unknown one, so renaming a widget
        // in the form breaks these tests.
        return form.findChild<QListWidget *>(QString::fromUtf16(name));
    }
    static void press(para_file_select &form, const char16_t *name)
    {
        form.findChild<QPushButton *>(QString::fromUtf16(name))->click();
    }
    static void double_click_item(QListWidget *view, int row)
    {
        // visualItemRect() is in viewport coordinates, so the clicks go to the viewport and not to
        // the list itself.
        const QRect rect = view->visualItemRect(view->item(row));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    }

    QTemporaryDir dir;
    QStringList files;
    testing::ScriptedPrompts prompts;
};

TEST_F(DoorListEditorForm, CaptionButtonsAndGridPlaces)
{
    auto form = open();
    EXPECT_EQ(form->windowTitle(), u"檔案選擇");
    for (const auto &[name, text] :
         {std::pair{u"new_file_button", u"新增檔案"}, std::pair{u"add_button", u"加        入"},
          std::pair{u"remove_button", u"移       除"}, std::pair{u"refresh_button", u"更       新"},
          std::pair{u"ok_button", u"確定"}, std::pair{u"cancel_button", u"取消"}})
        EXPECT_EQ(form->findChild<QPushButton *>(QString::fromUtf16(name))->text(),
                  QString::fromUtf16(text));
    QListWidget *left = list(*form, u"parameter_list");
    QListWidget *right = list(*form, u"door_list");
    ASSERT_EQ(left->count(), 4);
    ASSERT_EQ(right->count(), 2);
    // Items show the location stored in the file, not the file name d1.zel.
    EXPECT_EQ(right->item(1)->text(), u"門1");
    // The fourth item opens the second grid row.
    const QRect first = left->visualItemRect(left->item(0));
    const QRect fourth = left->visualItemRect(left->item(3));
    // Both places are converted before they are subtracted; converting the 1000 twips between them
    // at once could round to a different pixel.
    EXPECT_EQ(fourth.topLeft() - first.topLeft(),
              QPoint(0, twips_to_pixels(1100) - twips_to_pixels(100)));
}

TEST_F(DoorListEditorForm, DoubleClicksAddAndRemoveThenOkSaves)
{
    auto form = open();
    QListWidget *left = list(*form, u"parameter_list");
    QListWidget *right = list(*form, u"door_list");
    double_click_item(left, 3);
    // Files 0 and 1 are in the list already: adding 3 makes three entries, and adding 0 again only
    // brings the duplicate message.
    double_click_item(left, 0);
    EXPECT_EQ(prompts.shown, QStringList({u"檔案重複"_s}));
    ASSERT_EQ(right->count(), 3);
    double_click_item(right, 0);
    ASSERT_EQ(right->count(), 2);
    // A double-click on empty space of the list does nothing.
    QTest::mouseDClick(left->viewport(), Qt::LeftButton, {},
                       QPoint(left->viewport()->width() - 2, left->viewport()->height() - 2));
    EXPECT_EQ(right->count(), 2);

    press(*form, u"ok_button");
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(read_door_list(list_path()), QStringList({files[1], files[3]}));
}

TEST_F(DoorListEditorForm, CancelKeepsTheListAndNewFileNamesMissingEditor)
{
    auto form = open();
    // The removal changes only the form; Cancel must leave both entries in the file.
    list(*form, u"door_list")->setCurrentRow(0);
    press(*form, u"remove_button");
    press(*form, u"new_file_button");
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_TRUE(prompts.shown[0].contains(u"vestra-setup"));
    press(*form, u"cancel_button");
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(read_door_list(list_path()), QStringList({files[0], files[1]}));
}

TEST_F(DoorListEditorForm, UnwritableListKeepsTheEditorOpen)
{
    // A folder with the list's name makes writing fail whatever rights the test runs with. The
    // file has to go first, or mkdir() would fail.
    QFile::remove(list_path());
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"Device_Data.ze0"_s));
    auto form = open();
    press(*form, u"refresh_button");
    list(*form, u"parameter_list")->setCurrentRow(0);
    press(*form, u"add_button");
    press(*form, u"ok_button");
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_TRUE(prompts.shown[0].startsWith(u"無法寫入清單檔："));
    EXPECT_TRUE(form->isVisible());
    // One entry: the list could not be read, so the form began empty, and the failed save keeps
    // what was added.
    EXPECT_EQ(list(*form, u"door_list")->count(), 1);
}

} // namespace
} // namespace vestra
