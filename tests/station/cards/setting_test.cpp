/*
 * Drives the card management form as a user would, with key presses, clicks and scripted answers
 * to file dialogs, and checks both its texts and the registry behind it. The fixture writes a
 * two-card file into a temporary folder, loads a registry from it and builds the form on that
 * registry, so changes made through the form show there. Widgets are found by object name, so the
 * tests depend on those names.
 */
#include "station/cards/ui/setting.h"
#include "tests/support/files.h"
#include "tests/support/scripted_prompts.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

class SettingTest : public ::testing::Test
{
protected:
    // The station loads its cards before it ever shows the window.
    static CardRegistry loaded_registry(const QTemporaryDir &folder)
    {
        CardRegistry cards(folder.filePath(CardRegistry::kFileName));
        testing::write_bytes(cards.path(), "\"0004212345\",\"Ann\",\"2011\",\"1\",\"pw\"\r\n"
                                           "\"0000100000\",\"Amy\",\"0\",\"\",\"\"\r\n");
        cards.card_load();
        return cards;
    }

    // Null when the name is unknown or belongs to a widget of another type. The check is an EXPECT
    // because ASSERT macros need a function returning void.
    template <typename W = QWidget> W *child(const char *name) const
    {
        W *widget = form.findChild<W *>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QString text_of(const char *name) const { return child<QLineEdit>(name)->text(); }
    QString message() const { return child<QLabel>("message_line")->text(); }
    void click(const char *name) const { child<QPushButton>(name)->click(); }
    void click_line(int row) const
    {
        auto *list = child<QListWidget>("card_list");
        // The item's rectangle is in viewport coordinates, so the click must go to the viewport,
        // not to the list.
        const QRect line = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, line.center());
    }

    // Order counts: the registry reads a file in the folder and the form refers to the registry,
    // so each is built after what it needs and destroyed before it.
    QTemporaryDir dir;
    CardRegistry registry = loaded_registry(dir);
    testing::ScriptedPrompts prompts;
    Setting form{registry};
};

TEST_F(SettingTest, OpensInBrowseModeWithItsTextsAndTheCardsListed)
{
    EXPECT_EQ(form.windowTitle(), u"卡片管理");
    EXPECT_TRUE(child<QRadioButton>("format_wg")->isChecked());
    EXPECT_FALSE(child<QPushButton>("confirm_button")->isEnabled());
    EXPECT_EQ(child<QPushButton>("add_button")->text(), u"新增");
    EXPECT_EQ(child<QComboBox>("level_list")->placeholderText(), u"權限");
    EXPECT_EQ(child<QComboBox>("level_list")->toolTip(),
              u"使用權限說明：0=停用  1=一般  2=允許查詢  3=允許傳訊  4=允許控制  5=無限制");
    EXPECT_EQ(child("door_mask_box")->toolTip(), u"自左至右編碼，1表示允許開門，0表示無權開門");
    EXPECT_EQ(child<QLineEdit>("password_box")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(child<QLabel>("legend_2")->text(), u"2 = 允許觀看");
    EXPECT_EQ(child<QLabel>("list_heading_0")->text(), u"卡          號   |");
    EXPECT_EQ(message(), u"資料已更新");

    auto *list = child<QListWidget>("card_list");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), u"0004212345   Ann          2            1");
}

TEST_F(SettingTest, AddModeSwitchesTheButtons)
{
    click("add_button");
    EXPECT_EQ(child<QPushButton>("add_button")->text(), u"取消");
    EXPECT_TRUE(child("confirm_button")->isEnabled());
    for (const char *name : {"delete_button", "door_mask_change_button", "level_list"})
        EXPECT_FALSE(child(name)->isEnabled()) << name;
    EXPECT_TRUE(child("password_change_button")->isEnabled());

    click("add_button");
    EXPECT_EQ(child<QPushButton>("add_button")->text(), u"新增");
    EXPECT_FALSE(child("confirm_button")->isEnabled());
    EXPECT_TRUE(child("delete_button")->isEnabled());
}

TEST_F(SettingTest, TypedCardIsFilteredAddedListedAndSelectable)
{
    auto *card_no = child<QLineEdit>("card_no_box");
    // Key events pass through the box's input checks, which setText would bypass. The letter is
    // dropped, the point stays and the text ends at ten characters.
    QTest::keyClicks(card_no, u"12a.3456789012"_s);
    EXPECT_EQ(card_no->text(), u"12.3456789");
    QTest::keyClick(card_no, Qt::Key_Backspace);
    EXPECT_EQ(card_no->text(), u"12.345678");
    QTest::keyClicks(child("door_mask_box"), u"1021"_s);
    EXPECT_EQ(text_of("door_mask_box"), u"101");

    card_no->clear();
    child<QRadioButton>("format_aba")->click();
    // In this format the number is one value, while the registry keeps two five-digit halves:
    // 65537 = 1 * 65536 + 1 is stored as 00001 and 00001. By the same rule card 0000100000 shows
    // as 65536 below.
    QTest::keyClicks(card_no, u"0000065537"_s);
    QTest::keyClicks(child("holder_box"), u"Bo\"b"_s);
    click("add_button");
    click("confirm_button");
    EXPECT_EQ(message(), u"資料已新增");
    EXPECT_EQ(text_of("level_box"), u"1");
    EXPECT_EQ(child<QPushButton>("add_button")->text(), u"新增");
    ASSERT_EQ(registry.count(), 3);
    // The rights join the level 1, filled in though none was typed, to the typed mask 101. The
    // quote is gone from the name; the card file puts its fields in quotes.
    EXPECT_EQ(registry.card(2), (Card{u"0000100001"_s, u"Bob"_s, u"1101"_s, {}, {}}));
    EXPECT_EQ(child<QListWidget>("card_list")->count(), 3);

    click_line(1);
    EXPECT_EQ(message(), u"資料已選取1");
    EXPECT_EQ(text_of("card_no_box"), u"0000065536");
    EXPECT_EQ(text_of("holder_box"), u"Amy");
    // Emits the signal that a user's pick of entry 4 would. The message names the stored number,
    // not the 0000065536 shown in the box.
    child<QComboBox>("level_list")->activated(4);
    EXPECT_EQ(message(), u"卡號 0000100000 權限已改變");
    EXPECT_EQ(registry.card(1).rights, u"4");
    EXPECT_EQ(child<QListWidget>("card_list")->currentRow(), 1);

    QTest::keyClick(child("card_list"), Qt::Key_Down);
    EXPECT_EQ(message(), u"資料已選取2");
    EXPECT_EQ(text_of("holder_box"), u"Bob");
}

TEST_F(SettingTest, ActivationInAnMdiAreaClearsTheBoxes)
{
    QMdiArea area;
    auto *setting = new Setting(registry);
    QMdiSubWindow *frame = area.addSubWindow(setting);
    QMdiSubWindow *other = area.addSubWindow(new QWidget);
    area.show();
    // The other window is made active first, so that activating the form's frame later is a real
    // change.
    area.setActiveSubWindow(other);

    auto *holder = setting->findChild<QLineEdit *>(u"holder_box"_s);
    holder->setText(u"typed"_s);
    setting->findChild<QLineEdit *>(u"password_box"_s)->setText(u"secret"_s);
    area.setActiveSubWindow(frame);
    EXPECT_TRUE(holder->text().isEmpty());
    EXPECT_EQ(setting->findChild<QLineEdit *>(u"password_box"_s)->text(), u"secret");
    EXPECT_EQ(setting->findChild<QLabel *>(u"message_line"_s)->text(), u"資料已更新");
}

TEST_F(SettingTest, PathExportAndImportGoThroughTheFileDialogs)
{
    const QString exported = dir.filePath(u"out.csv"_s);
    // Four dialogs open but three answers are given; the last one finds none left and counts as
    // cancelled.
    prompts.file_answers = {std::nullopt, exported, exported};
    click("export_button"); // cancelled
    EXPECT_FALSE(QFile::exists(exported));
    click("export_button");
    ASSERT_TRUE(QFile::exists(exported));

    click("choose_path_button");
    EXPECT_EQ(text_of("path_box"), exported);
    click("choose_path_button"); // cancelled: the box keeps its path
    EXPECT_EQ(text_of("path_box"), exported);

    // Without emptying the registry, two cards after the import would prove nothing. The higher
    // index goes first, because removing 0 would move the other card down to it.
    registry.remove(1);
    registry.remove(0);
    click("import_button");
    EXPECT_EQ(message(), u"資料已新增！~");
    EXPECT_EQ(registry.count(), 2);
    EXPECT_EQ(child<QListWidget>("card_list")->count(), 2);
}

} // namespace
} // namespace vestra
