/*
 * Exercises the card editor on a registry whose file lives in a temporary folder. Text goes into
 * the editor's boxes, an editor method acts on it, and the returned notice carries the message and
 * whether to beep. Successful changes reach the registry and its file at once, so the tests
 * compare three places: the boxes, the registry's cards and the bytes on disk. The editor works on
 * a reference to the registry, and tests sometimes change the registry directly to set up what the
 * boxes cannot express.
 */
#include "common/big5_text.h"
#include "station/cards/card_editor.h"
#include "tests/support/files.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

class CardEditorTest : public ::testing::Test
{
protected:
    // Without a valid temporary folder the registry path would be meaningless, so the test stops
    // here.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString file(const QString &name) const { return dir.filePath(name); }
    // Adds through the window's rule, as a user typing the boxes would.
    CardNotice add(const QString &card_no, const QString &holder, CardForm form = CardForm::wg,
                   const QString &level = {}, const QString &mask = {}, const QString &pw = {})
    {
        // The parameters run level, mask, password, but the boxes are ordered level, password,
        // mask. The swap in the braces is intended.
        editor.set_form(form);
        editor.toggle_add();
        editor.boxes() = {card_no, holder, level, pw, mask};
        const CardNotice notice = editor.confirm_add();
        // An attempt that leaves add mode on must be switched off here, or the next call's
        // toggle_add would turn the mode off instead of on.
        if (editor.adding())
            editor.toggle_add();
        return notice;
    }
    QStringList saved_lines() const
    {
        // Reads the file rather than the registry, so a change that stayed in memory shows up as a
        // mismatch.
        return split_lines(decode_cp950(testing::read_bytes(registry.path())));
    }

    // Members are built in declaration order: the folder gives the registry its path, and the
    // registry must exist before the editor that is constructed on it. Destruction runs the other
    // way round.
    QTemporaryDir dir;
    CardRegistry registry{dir.filePath(CardRegistry::kFileName)};
    CardEditor editor{registry};
};

TEST_F(CardEditorTest, AddRefusesBadInputInOrderAndChangesNothing)
{
    struct Case
    {
        const char16_t *card_no;
        const char16_t *holder;
        CardForm form;
        const char16_t *message;
    };
    // The first three cases also leave the holder empty, which shows the order of the checks: a
    // missing number, then a malformed one, then a missing holder. In the two-halves form
    // 0000165536 splits into 00001 and 65536, and a half may not exceed 65535. In the single form
    // 4294967296 is one more than 32 bits can hold.
    for (const Case &c : {
             Case{u"", u"", CardForm::wg, u"未選擇或輸入卡號"},
             Case{u"123456789", u"", CardForm::wg, u"卡號格式錯誤"},
             Case{u"0000012345", u"", CardForm::wg, u"持卡人未填寫"},
             // Numbers that name no 32-bit card, which no swipe could match.
             Case{u"0000165536", u"Amy", CardForm::wg, u"卡號格式錯誤"},
             Case{u"00001.2345", u"Amy", CardForm::wg, u"卡號格式錯誤"},
             Case{u"4294967296", u"Amy", CardForm::aba, u"卡號格式錯誤"},
         }) {
        const CardNotice notice =
            add(QString::fromUtf16(c.card_no), QString::fromUtf16(c.holder), c.form);
        EXPECT_EQ(notice.message, QString::fromUtf16(c.message)) << notice.message.toStdString();
        EXPECT_TRUE(notice.beep);
    }
    EXPECT_EQ(registry.count(), 0);
    // A refused add must not even create the file.
    EXPECT_FALSE(QFile::exists(registry.path()));
}

TEST_F(CardEditorTest, AddStoresTheTwoHalvesFormAndSaves)
{
    EXPECT_EQ(add(u"0000012345"_s, u"王小明"_s, CardForm::aba).message, u"資料已新增");
    EXPECT_EQ(editor.boxes().level, u"1"); // the default level shows in its box
    EXPECT_FALSE(editor.adding());
    // The single number 65536 is 1 * 65536 + 0, so it is stored as the halves 00001 and 00000.
    // Level 3 and mask 0110 are stored joined, as the rights 30110.
    EXPECT_EQ(add(u"0000065536"_s, u"Amy"_s, CardForm::aba, u"3"_s, u"0110"_s, u"pw"_s).message,
              u"資料已新增");

    EXPECT_EQ(registry.card(0), (Card{u"0000012345"_s, u"王小明"_s, u"1"_s, {}, {}}));
    EXPECT_EQ(registry.card(1), (Card{u"0000100000"_s, u"Amy"_s, u"30110"_s, {}, u"pw"_s}));
    EXPECT_EQ(saved_lines(), (QStringList{uR"("0000012345","王小明","1","","")"_s,
                                          uR"("0000100000","Amy","30110","","pw")"_s}));
    // In this row the holder and the level each take 13 places: Amy plus ten spaces, 3 plus
    // twelve. The door mask is not listed.
    EXPECT_EQ(editor.list_lines()[1], u"0000100000" + QString(3, u' ') + u"Amy" + QString(10, u' ')
                                          + u"3" + QString(12, u' '));

    // The same card typed in either form is refused.
    for (const auto &[typed, form] :
         {std::pair{u"0000100000", CardForm::wg}, std::pair{u"0000065536", CardForm::aba}}) {
        // Both spellings convert to the stored 0000100000, so the duplicate check has to compare
        // converted numbers, not the typed text.
        const CardNotice again = add(QString::fromUtf16(typed), u"Bob"_s, form);
        EXPECT_EQ(again.message, u"卡號已存在");
        EXPECT_TRUE(again.beep);
    }
    EXPECT_EQ(registry.count(), 2);
}

TEST_F(CardEditorTest, SelectingShowsTheCardInTheChosenForm)
{
    add(u"0000012345"_s, u"Ann"_s);
    add(u"0000100000"_s, u"Amy"_s, CardForm::wg, u"2"_s, u"101"_s, u"pw"_s);

    // The form changes how the number is shown, not how it is stored: 0000100000 appears as
    // 0000065536 here. Rights 2101 are split back into level 2 and mask 101.
    editor.set_form(CardForm::aba);
    EXPECT_EQ(editor.select(1).message, u"資料已選取1");
    EXPECT_EQ(editor.boxes(), (CardBoxes{u"0000065536"_s, u"Amy"_s, u"2"_s, u"pw"_s, u"101"_s}));
    editor.set_form(CardForm::wg);
    editor.select(1);
    EXPECT_EQ(editor.boxes().card_no, u"0000100000");
    EXPECT_EQ(editor.selected(), 1);

    // The password box is the one that survives a refresh; the other boxes are emptied and the
    // selection is dropped.
    editor.boxes().password = u"kept"_s;
    EXPECT_EQ(editor.refresh_data(true).message, u"資料已更新");
    EXPECT_EQ(editor.boxes(), (CardBoxes{{}, {}, {}, u"kept"_s, {}}));
    EXPECT_EQ(editor.selected(), std::nullopt);
}

TEST_F(CardEditorTest, ChangesNeedACardAndSaveAtOnce)
{
    struct Refusal
    {
        // A member pointer lets one loop drive the three argument-free changes through the same
        // refusals.
        CardNotice (CardEditor::*change)();
        bool card_no_typed;
        const char16_t *message;
        bool beep;
    };
    add(u"0000012345"_s, u"Ann"_s, CardForm::wg, u"1"_s, u"11"_s);
    for (const Refusal &r :
         {Refusal{&CardEditor::change_door_mask, false, u"未選擇或輸入卡號", true},
          Refusal{&CardEditor::change_door_mask, true, u"未選擇要改變卡號", false},
          Refusal{&CardEditor::change_holder_and_password, true, u"未選擇要改變卡號", false},
          Refusal{&CardEditor::delete_selected, false, u"未選擇或輸入卡號", true},
          Refusal{&CardEditor::delete_selected, true, u"未選擇要刪除卡號", false}}) {
        // Refreshing drops any selection, so each case starts with no card selected.
        editor.refresh_data(true);
        // Typing the number of a stored card does not select it. An empty box gives the beeping
        // notice, while a typed number gives a silent one that asks for a selection.
        editor.boxes().card_no = r.card_no_typed ? u"0000012345"_s : QString();
        const CardNotice notice = (editor.*r.change)();
        EXPECT_EQ(notice.message, QString::fromUtf16(r.message));
        EXPECT_EQ(notice.beep, r.beep);
    }
    EXPECT_EQ(editor.change_level(u"3"_s).message, u"未選擇或輸入卡號");
    // Level 1 joined with mask 11, as added: the refused changes have left the rights alone.
    EXPECT_EQ(registry.card(0).rights, u"111");

    // From here each change works on the selected card. Setting level 0 turns rights 111 into 011,
    // and the mask 0101 then replaces everything after the first digit, giving 00101.
    editor.select(0);
    EXPECT_EQ(editor.change_level(u"0"_s).message, u"卡號 0000012345 權限已改變");
    EXPECT_EQ(editor.boxes().level, u"0");
    editor.boxes().door_mask = u"0101"_s;
    EXPECT_EQ(editor.change_door_mask().message, u"開門權限已更改");
    editor.boxes().holder = u"Ann Lee"_s;
    editor.boxes().password = u"s3"_s;
    EXPECT_EQ(editor.change_holder_and_password().message, u"持卡人和密碼已更改！~");

    // A disabled card stays listed and stored.
    EXPECT_EQ(saved_lines(), QStringList{uR"("0000012345","Ann Lee","00101","","s3")"_s});
    EXPECT_EQ(editor.list_lines().size(), 1);
}

TEST_F(CardEditorTest, DeletingMovesLaterCardsUpWithAllTheirFields)
{
    add(u"0000000001"_s, u"A"_s, CardForm::wg, u"1"_s, u"1"_s, u"a"_s);
    add(u"0000000002"_s, u"B"_s, CardForm::wg, u"2"_s, u"01"_s, u"b"_s);
    add(u"0000000003"_s, u"C"_s, CardForm::wg, u"3"_s, u"001"_s, u"c"_s);
    // The boxes have no in/out field, so these flags are set on the registry. Each card gets its
    // own value, and a deletion that forgot to move this field would leave the wrong one behind.
    registry.set_in_out(1, u"1 "_s);
    registry.set_in_out(2, u" 0"_s);
    // Copied before the deletion, because slots 1 and 2 hold other contents afterwards.
    const Card second = registry.card(1);
    const Card third = registry.card(2);

    editor.select(0);
    EXPECT_EQ(editor.delete_selected().message, u"資料已更新");
    EXPECT_EQ(registry.count(), 2);
    EXPECT_EQ(registry.card(0), second);
    EXPECT_EQ(registry.card(1), third);
    // The old selection index would now point at a different card, so deleting clears it together
    // with the number box.
    EXPECT_EQ(editor.selected(), std::nullopt);
    EXPECT_TRUE(editor.boxes().card_no.isEmpty());
    EXPECT_EQ(saved_lines().size(), 2);
}

TEST_F(CardEditorTest, ExportThenImportIntoAnEmptyRegistryRecreatesTheCards)
{
    // The comma inside the holder checks that quoting keeps the field whole on the way out and
    // back.
    add(u"0004212345"_s, u"王,小明"_s, CardForm::wg, u"2"_s, u"0110"_s, u"pw"_s);
    add(u"0000100000"_s, u"Amy"_s, CardForm::wg, u"0"_s);
    registry.set_in_out(0, u"10"_s);
    const QString exported = file(u"cards.csv"_s);
    // A successful export reports nothing. The exported file starts with a heading line, which the
    // registry's own file does not have.
    EXPECT_EQ(editor.export_to(exported).message, QString());
    EXPECT_EQ(split_lines(decode_cp950(testing::read_bytes(exported))).first(),
              uR"("卡號","持卡人","權限","進出","密碼")");

    // This registry has its own file name, so it starts empty and its saves do not touch the first
    // registry's file.
    CardRegistry fresh(file(u"other.txt"_s));
    CardEditor importer(fresh);
    EXPECT_EQ(importer.import_from(exported).message, u"資料已新增！~");
    ASSERT_EQ(fresh.count(), 2);
    for (int slot = 0; slot < 2; ++slot) {
        Card expected = registry.card(slot);
        expected.in_out.clear(); // the doors rebuild the flags as cards are used
        EXPECT_EQ(fresh.card(slot), expected);
    }
    // Import has saved the cards as well: one line for each, and no heading.
    EXPECT_EQ(testing::read_bytes(fresh.path()).count('\n'), 2);
}

TEST_F(CardEditorTest, ImportConvertsSingleNumbersAndSkipsDuplicates)
{
    add(u"0000100000"_s, u"Amy"_s);
    const QString source = file(u"in.txt"_s);
    // Halves 00042 and 00001 both fit, so 0004200001 is kept. In 0000070000 the lower half would
    // be 70000, so it is read as a single number: 65536 + 4464 gives 0000104464. By the same rule
    // 0000065536 becomes 0000100000, which Amy already holds. 9999999999 fits neither form, and a
    // line with two fields is skipped. Five bare digits are a single number and are padded to ten.
    testing::write_bytes(source, encode_cp950(join_lines_crlf({
                                     uR"("卡號","持卡人","權限","進出","密碼")"_s,
                                     uR"("0004200001","Kept","1","","")"_s,
                                     uR"("0000070000","Converted","2","1","p")"_s,
                                     u""_s,
                                     uR"("0000065536","Amy again","1","","")"_s,
                                     uR"("0000100000","Amy twice","1","","")"_s,
                                     uR"("0004200001","Kept again","1","","")"_s,
                                     uR"("9999999999","Too big","1","","")"_s,
                                     uR"("short","line")"_s,
                                     uR"(12345,"Plain","1","","")"_s,
                                 })));
    // Skipped lines do not change the success message.
    EXPECT_EQ(editor.import_from(source).message, u"資料已新增！~");
    QStringList stored;
    for (const Card &card : registry.cards())
        stored.append(card.card_no + u' ' + card.holder);
    EXPECT_EQ(stored, (QStringList{u"0000100000 Amy"_s, u"0004200001 Kept"_s,
                                   u"0000104464 Converted"_s, u"0000012345 Plain"_s}));
    // The file's in/out flag 1 is dropped on import, while level and password are kept.
    EXPECT_EQ(registry.card(2), (Card{u"0000104464"_s, u"Converted"_s, u"2"_s, {}, u"p"_s}));
    EXPECT_EQ(saved_lines().size(), 4);

    // No file named, or a file that is not there: nothing happens.
    for (const QString &path : {QString(), file(u"missing.csv"_s)}) {
        const CardNotice notice = editor.import_from(path);
        EXPECT_TRUE(notice.message.isEmpty());
        EXPECT_EQ(registry.count(), 4);
    }
}

TEST_F(CardEditorTest, AFullRegistryRefusesMoreCardsAndLosesNone)
{
    QStringList lines;
    for (int i = 0; i < CardRegistry::kSlotCount; ++i)
        lines.append(
            QStringLiteral(R"("%1","h%2","1","","")").arg(i, 10, 10, QLatin1Char('0')).arg(i));
    // Filling the file and loading it once avoids a thousand adds, each with its own save. Slot i
    // holds number i.
    testing::write_bytes(registry.path(), encode_cp950(join_lines_crlf(lines)));
    registry.card_load();
    ASSERT_TRUE(registry.full());

    const CardNotice refused = add(u"0000002000"_s, u"New"_s);
    EXPECT_EQ(refused.message, CardEditor::kRegistryFull);
    EXPECT_TRUE(refused.beep);

    const QString source = file(u"more.csv"_s);
    // Number 5 is already stored, so it is skipped without needing a slot. The first card that
    // does need one is 0000002001, and that is the number the notice names.
    testing::write_bytes(source, "\"heading\"\r\n\"0000000005\",\"dup\",\"1\",\"\",\"\"\r\n"
                                 "\"0000002001\",\"x\",\"1\",\"\",\"\"\r\n");
    const CardNotice stopped = editor.import_from(source);
    EXPECT_EQ(stopped.message, u"卡片已達 1000 張上限，卡號 0000002001 起未匯入");
    EXPECT_TRUE(stopped.beep);
    EXPECT_EQ(registry.count(), CardRegistry::kSlotCount);
    // Comparing every line shows that no stored card was replaced or pushed out.
    EXPECT_EQ(saved_lines(), lines);
}

TEST_F(CardEditorTest, AFailedSaveIsReportedNotHidden)
{
    // A name of 255 characters can exist as a file but leaves no room for a longer temporary name
    // beside it, so the save fails.
    CardRegistry unwritable(file(QString(255, u'c')));
    // The file is created empty beforehand, so the last check can show that the failed save wrote
    // nothing into it.
    testing::write_bytes(unwritable.path(), "");
    CardEditor blocked(unwritable);
    blocked.boxes() = {u"0000012345"_s, u"Ann"_s, {}, {}, {}};
    const CardNotice notice = blocked.confirm_add();
    EXPECT_TRUE(notice.message.startsWith(u"卡片檔存檔失敗："));
    EXPECT_TRUE(notice.beep);
    EXPECT_TRUE(testing::read_bytes(unwritable.path()).isEmpty());
}

TEST(CardEditorInput, BoxesAcceptOnlyTheirCharacters)
{
    struct Case
    {
        bool (*rule)(QStringView);
        const char16_t *text;
        bool allowed;
    };
    // These rules judge text while it is being typed, so unfinished input must pass: an empty box
    // is allowed, and so is 12.5, although a number with a point is refused on adding. The limits
    // are ten characters for a number, sixteen digits of 0 or 1 for a mask, and one digit up to 5
    // for a level. Free text excludes the double quote, which encloses fields in the card file.
    for (const Case &c : {
             Case{&CardEditor::card_no_text_allowed, u"0123456789", true},
             Case{&CardEditor::card_no_text_allowed, u"12.5", true},
             Case{&CardEditor::card_no_text_allowed, u"", true},
             Case{&CardEditor::card_no_text_allowed, u"01234567890", false},
             Case{&CardEditor::card_no_text_allowed, u"12a", false},
             Case{&CardEditor::door_mask_text_allowed, u"0101010101010101", true},
             Case{&CardEditor::door_mask_text_allowed, u"01010101010101010", false},
             Case{&CardEditor::door_mask_text_allowed, u"012", false},
             Case{&CardEditor::level_text_allowed, u"5", true},
             Case{&CardEditor::level_text_allowed, u"6", false},
             Case{&CardEditor::level_text_allowed, u"12", false},
             Case{&CardEditor::free_text_allowed, u"王,小明", true},
             Case{&CardEditor::free_text_allowed, u"a\"b", false},
         })
        EXPECT_EQ(c.rule(QString::fromUtf16(c.text)), c.allowed)
            << QString::fromUtf16(c.text).toStdString();
}

} // namespace
} // namespace vestra
