/*
 * Checks the editor behind two lists: the parameter files on offer and the door list chosen from
 * them. add() takes an index into the first list and remove() an index into the second; both
 * return a message to show, or nothing. load() starts from the saved door list, refresh() looks
 * through the folder, and save() writes the door list back. Each test works in its own temporary
 * folder with small parameter files.
 */
#include "station/door_list_editor.h"

#include "common/paths.h"
#include "doorparams/door_list.h"
#include "tests/station/parameter_files.h"
#include "tests/support/files.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

using Icon = DoorListItem::Icon;

class DoorListEditing : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Item keys are full paths in native form, so expected paths are built from this folder and
    // not from dir.path() directly.
    QString folder() const { return to_native(dir.path()); }
    QString door(const QString &name, const QString &location, const QString &station = u"1"_s)
    {
        return testing::write_door_file(dir.path(), name, location, station);
    }
    // Reduces items to their paths, which lets a whole list be compared in order with one
    // expectation.
    static QStringList keys(const std::vector<DoorListItem> &items)
    {
        QStringList result;
        for (const DoorListItem &item : items)
            result.append(item.key);
        return result;
    }

    QTemporaryDir dir;
};

TEST_F(DoorListEditing, IconFollowsTheReaderStation)
{
    struct Case
    {
        const char16_t *station;
        Icon icon;
    };
    // Station text that is empty or not a number counts the same as "0": the door has no reader.
    // The caption still comes from the location.
    for (const Case c :
         {Case{u"0", Icon::no_reader}, Case{u"abc", Icon::no_reader}, Case{u"", Icon::no_reader},
          Case{u"1", Icon::reader}, Case{u"12", Icon::reader}}) {
        const QString path = door(u"d.zel"_s, u"大門"_s, QString::fromUtf16(c.station));
        const DoorListItem item = DoorListEditor::item_for(path);
        EXPECT_EQ(item.icon, c.icon) << QString::fromUtf16(c.station).toStdString();
        EXPECT_EQ(item.caption, u"大門");
        EXPECT_EQ(item.key, path);
    }
}

TEST_F(DoorListEditing, LoadDropsMissingFilesAndSaveForgetsThem)
{
    const QString a = door(u"a.zel"_s, u"大門"_s);
    const QString b = door(u"b.zel"_s, u"後門"_s, u"0"_s);
    const QString gone = join_path(folder(), u"gone.zel"_s);
    // The missing file sits between two good ones, so dropping it must also close the gap: b moves
    // from index 2 to 1.
    ASSERT_TRUE(write_door_list(join_path(folder(), u"Device_Data.ze0"_s), {a, gone, b}));

    DoorListEditor editor(folder());
    editor.load();
    EXPECT_EQ(keys(editor.door_list()), QStringList({a, b}));
    EXPECT_EQ(editor.door_list()[1].icon, Icon::no_reader);
    EXPECT_EQ(keys(editor.parameter_files()), QStringList({a, b}));

    ASSERT_TRUE(editor.save());
    EXPECT_EQ(read_door_list(editor.door_list_path()), QStringList({a, b}));
}

TEST_F(DoorListEditing, WithoutADoorListBothListsStayEmptyUntilRefresh)
{
    // The extension matches in any letter case and notes.txt is left out. The expected order a, B,
    // c ignores case too; a plain character sort would put B first.
    door(u"a.zel"_s, u"大門"_s);
    door(u"B.ZEL"_s, u"後門"_s);
    door(u"c.Zel"_s, u"側門"_s);
    testing::write_bytes(dir.filePath(u"notes.txt"_s), "\"x\"\r\n");
    DoorListEditor editor(folder());
    editor.load();
    EXPECT_TRUE(editor.door_list().empty());
    EXPECT_TRUE(editor.parameter_files().empty());
    editor.refresh();
    EXPECT_EQ(keys(editor.parameter_files()),
              QStringList({join_path(folder(), u"a.zel"_s), join_path(folder(), u"B.ZEL"_s),
                           join_path(folder(), u"c.Zel"_s)}));
}

TEST_F(DoorListEditing, AddAndRemoveMessages)
{
    DoorListEditor editor(folder());
    // Both lists are empty here, so index 0 is out of range and yields a message instead of a
    // change.
    EXPECT_EQ(editor.add(0), u"請新增檔案!");
    EXPECT_EQ(editor.remove(0), u"檔案已移除");

    door(u"a.zel"_s, u"大門"_s);
    door(u"b.zel"_s, u"後門"_s);
    editor.refresh();
    EXPECT_EQ(editor.add(1), std::nullopt);
    EXPECT_EQ(editor.add(1), u"檔案重複");
    // nullopt as the index means nothing is selected: no message and no change. As a return value
    // it means there is nothing to report.
    EXPECT_EQ(editor.add(std::nullopt), std::nullopt);
    EXPECT_EQ(keys(editor.door_list()), QStringList({join_path(folder(), u"b.zel"_s)}));

    EXPECT_EQ(editor.remove(std::nullopt), std::nullopt);
    EXPECT_EQ(editor.door_list().size(), 1u);
    EXPECT_EQ(editor.remove(0), std::nullopt);
    EXPECT_TRUE(editor.door_list().empty());
}

TEST_F(DoorListEditing, RemovingTheSecondOfFiveMovesTheRestBack)
{
    DoorListEditor editor(folder());
    for (int i = 0; i < 5; ++i)
        door(QStringLiteral("d%1.zel").arg(i), QStringLiteral("門%1").arg(i));
    editor.refresh();
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(editor.add(i), std::nullopt);
    // Three columns, 1000 apart, starting at (300, 100). Index 4 is column 4 % 3 = 1 and row 4 / 3
    // = 1, hence (1300, 1100).
    EXPECT_EQ(DoorListEditor::grid_position(4), QPoint(1300, 1100));

    ASSERT_EQ(editor.remove(1), std::nullopt);
    ASSERT_EQ(editor.door_list().size(), 4u);
    // Former third, fourth and fifth items and where they now stand.
    EXPECT_EQ(editor.door_list()[1].caption, u"門2");
    // A position depends on the index alone, so removing an entry shifts the later ones: index 3
    // falls to the start of the second row.
    EXPECT_EQ(DoorListEditor::grid_position(1), QPoint(1300, 100));
    EXPECT_EQ(editor.door_list()[2].caption, u"門3");
    EXPECT_EQ(DoorListEditor::grid_position(2), QPoint(2300, 100));
    EXPECT_EQ(editor.door_list()[3].caption, u"門4");
    EXPECT_EQ(DoorListEditor::grid_position(3), QPoint(300, 1100));
}

TEST_F(DoorListEditing, TwentyEntriesAreSavedInOrder)
{
    DoorListEditor editor(folder());
    QStringList expected;
    // The file numbers are padded to two digits so that d02 sorts before d10. Without that, index
    // i after refresh() would not be file i.
    for (int i = 0; i < 20; ++i)
        expected.append(door(QStringLiteral("d%1.zel").arg(i, 2, 10, QLatin1Char('0')),
                             QStringLiteral("門%1").arg(i)));
    editor.refresh();
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(editor.add(i), std::nullopt);
    ASSERT_TRUE(editor.save());
    EXPECT_EQ(read_door_list(editor.door_list_path()), expected);
}

} // namespace
} // namespace vestra
