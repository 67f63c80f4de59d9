/*
 * Carries out the card management window's actions on the registry, working from the texts in
 * boxes_ and the slot in selected_. The editing actions check their input first and return a
 * notice without touching the registry when a check fails. Otherwise they change the registry and
 * then call saved, which has it written and turns a failed write into a beeping notice. The boxes
 * show a selected card's number in the chosen form, while new cards are stored in the two-halves
 * form.
 */
#include "station/cards/card_editor.h"

#include "common/big5_text.h"
#include "common/text_file.h"
#include "station/cards/card_file.h"

#include <QFileInfo>

#include <algorithm>

namespace vestra {
namespace {

// A mask typed here reaches station 16 at most; decide_card refuses stations past its end.
constexpr int kDoorMaskLength = 16;

const QString kNoCardNo = QStringLiteral("未選擇或輸入卡號");
const QString kBadCardNo = QStringLiteral("卡號格式錯誤");
const QString kNoHolder = QStringLiteral("持卡人未填寫");
const QString kCardExists = QStringLiteral("卡號已存在");
const QString kAdded = QStringLiteral("資料已新增");
const QString kImported = QStringLiteral("資料已新增！~");
const QString kRefreshed = QStringLiteral("資料已更新");
const QString kSelected = QStringLiteral("資料已選取");
const QString kNoCardToChange = QStringLiteral("未選擇要改變卡號");
const QString kNoCardToDelete = QStringLiteral("未選擇要刪除卡號");
// Not "0", which decide_card treats as a disabled card.
const QString kDefaultLevel = QStringLiteral("1");

// Empty text passes, so a box can always be cleared.
bool only_chars(QStringView text, QStringView allowed, qsizetype longest)
{
    return text.size() <= longest && std::all_of(text.begin(), text.end(), [allowed](QChar c) {
               return allowed.contains(c);
           });
}

} // namespace

const QString CardEditor::kFileFilter = QStringLiteral("CSV Files (*.csv);;Text Files(*.txt)");
// The 1000 is only wording, here and in import_from; the limit that counts is registry_.full().
const QString CardEditor::kRegistryFull = QStringLiteral("卡片已達 1000 張上限，無法新增");

CardEditor::CardEditor(CardRegistry &registry)
    : registry_(registry)
{}

QStringList CardEditor::list_lines() const
{
    QStringList lines;
    lines.reserve(registry_.count());
    for (const Card &card : registry_.cards()) {
        lines.append(pad_card_no(card.card_no) + QString(3, u' ') + card.holder + QString(10, u' ')
                     + card.level() + QString(12, u' ') + card.in_out);
    }
    return lines;
}

CardNotice CardEditor::refresh_data(bool text_clear)
{
    if (!text_clear)
        return {};
    selected_.reset();
    // Taken out first, because replacing boxes_ empties this box too.
    QString password = std::move(boxes_.password);
    boxes_ = CardBoxes{};
    boxes_.password = std::move(password);
    return {kRefreshed};
}

CardNotice CardEditor::select(int slot)
{
    if (slot < 0 || slot >= registry_.count())
        return {};
    const Card card = registry_.card(slot);
    selected_ = slot;
    // The values are matched by position, so they must follow the field order of CardBoxes, where
    // password comes before door_mask.
    boxes_ = CardBoxes{shown_card_no(card.card_no, form_), card.holder, card.level(), card.password,
                       card.door_mask()};
    return {kSelected + QString::number(slot)};
}

void CardEditor::toggle_add()
{
    adding_ = !adding_;
}

CardNotice CardEditor::confirm_add()
{
    if (card_no_box_empty())
        return {kNoCardNo, true};
    if (boxes_.card_no.size() != kCardNoDigits)
        return {kBadCardNo, true};
    if (boxes_.holder.isEmpty())
        return {kNoHolder, true};
    // A number that names no 32-bit card could never match a swipe.
    const std::optional<QString> card_no = typed_card_no(boxes_.card_no, form_);
    if (!card_no)
        return {kBadCardNo, true};
    if (registry_.find_by_number(*card_no))
        return {kCardExists, true};
    if (registry_.full())
        return {kRegistryFull, true};
    // rights keeps the level as its first character, so without one the first door's flag would be
    // read as the level.
    if (boxes_.level.isEmpty())
        boxes_.level = kDefaultLevel;
    // The empty in_out leaves it unknown whether the holder is inside, so one-in-one-out lets the
    // first swipe through in either direction.
    registry_.append(
        {*card_no, boxes_.holder, boxes_.level + boxes_.door_mask, QString(), boxes_.password});
    adding_ = false;
    return saved(kAdded);
}

CardNotice CardEditor::change_level(const QString &level)
{
    if (card_no_box_empty() || !selected_)
        return {kNoCardNo, true};
    boxes_.level = level;
    const Card card = registry_.card(*selected_);
    // Only the first character of rights changes: "11010" with level "3" becomes "31010".
    registry_.set_rights(*selected_, level + card.door_mask());
    return saved(QStringLiteral("卡號 ") + card.card_no + QStringLiteral(" 權限已改變"));
}

CardNotice CardEditor::change_door_mask()
{
    if (card_no_box_empty())
        return {kNoCardNo, true};
    if (!selected_)
        return {kNoCardToChange};
    registry_.set_rights(*selected_, registry_.card(*selected_).level() + boxes_.door_mask);
    return saved(QStringLiteral("開門權限已更改"));
}

CardNotice CardEditor::change_holder_and_password()
{
    if (!selected_)
        return {kNoCardToChange};
    registry_.set_holder_and_password(*selected_, boxes_.holder, boxes_.password);
    return saved(QStringLiteral("持卡人和密碼已更改！~"));
}

CardNotice CardEditor::delete_selected()
{
    if (card_no_box_empty())
        return {kNoCardNo, true};
    if (!selected_)
        return {kNoCardToDelete};
    registry_.remove(*selected_);
    // The boxes and the selection are cleared even when the save fails, since selected_ would
    // otherwise still hold the removed card's slot. The save's notice is shown only if it failed.
    const CardNotice save = saved(QString());
    const CardNotice refreshed = refresh_data(true);
    return save.beep ? save : refreshed;
}

CardNotice CardEditor::export_to(const QString &path) const
{
    QStringList lines{kExportHeading};
    for (const Card &card : registry_.cards())
        lines.append(card_line(card));
    QString error;
    if (!write_text_file(path, lines, &error))
        return {QStringLiteral("檔案匯出失敗：") + error, true};
    return {};
}

CardNotice CardEditor::import_from(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    const std::optional<QString> text = read_text_file(path);
    if (!text)
        return {};
    QStringList lines = split_lines(*text);
    // Dropped without a look at its content, so a card on the first line would not be imported.
    if (!lines.isEmpty())
        lines.removeFirst(); // the heading
    CardNotice outcome{kImported};
    for (const QString &line : std::as_const(lines)) {
        const std::optional<Card> record = parse_card_line(line);
        if (!record)
            continue;
        const QString number = pad_card_no(record->card_no);
        const std::optional<QString> card_no = imported_card_no(number);
        // The converted number is compared too, so a card exported in the
        // single-number form is not stored twice.
        if (registry_.find_by_number(number) || !card_no || registry_.find_by_number(*card_no))
            continue;
        // Tested after the duplicates, so cards already stored do not end the import when the
        // registry is full. Cards appended earlier stay, and the message names the first number
        // left out.
        if (registry_.full()) {
            outcome = {QStringLiteral("卡片已達 1000 張上限，卡號 ") + number
                           + QStringLiteral(" 起未匯入"),
                       true};
            break;
        }
        // The in_out field of the file is not taken over; an imported card starts with an unknown
        // state at every door.
        registry_.append({*card_no, record->holder, record->rights, QString(), record->password});
    }
    // One save covers the whole import, also one cut short by a full registry. A failed save takes
    // the place of any other outcome.
    const CardNotice save = saved(QString());
    return save.beep ? save : outcome;
}

// Only a failed save sets beep here, so callers that pass an empty message can still tell failure
// from success.
CardNotice CardEditor::saved(const QString &message)
{
    QString error;
    if (!registry_.card_save(&error))
        return {CardRegistry::kSaveFailed + error, true};
    return {message};
}

bool CardEditor::card_no_text_allowed(QStringView text)
{
    // A dot can be typed, but confirm_add refuses a number that holds one, since both forms take
    // digits only.
    return only_chars(text, u"0123456789.", kCardNoDigits);
}

bool CardEditor::level_text_allowed(QStringView text)
{
    return only_chars(text, u"012345", 1);
}

bool CardEditor::door_mask_text_allowed(QStringView text)
{
    return only_chars(text, u"01", kDoorMaskLength);
}

bool CardEditor::free_text_allowed(QStringView text)
{
    // The card file has no escape for a double quote, so one typed here would be lost on writing.
    return !text.contains(u'"');
}

} // namespace vestra
