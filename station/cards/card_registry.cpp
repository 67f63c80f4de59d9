/*
 * Keeps the station's access cards as a list in memory, filled from one text file, with a hash
 * beside it that leads from a card code key to a slot. Loading and removing rebuild the whole
 * hash, appending adds one entry, and the setters leave it alone because they never touch a card
 * number. Lookups by number and by holder walk the list, while the lookup by code goes through the
 * hash.
 */
#include "station/cards/card_registry.h"

#include "common/paths.h"
#include "common/site_folder.h"
#include "common/text_file.h"
#include "station/cards/card_file.h"
#include "station/cards/card_number.h"

namespace vestra {
namespace {

QString without_quotes(QString text)
{
    return text.remove(u'"');
}

} // namespace

const QString CardRegistry::kFileName = QStringLiteral("Card_Data.txt");
const QString CardRegistry::kSaveFailed = QStringLiteral("卡片檔存檔失敗：");

CardRegistry::CardRegistry(QString path)
    : path_(std::move(path))
{}

QString CardRegistry::default_path()
{
    return join_path(site_folder(), kFileName);
}

void CardRegistry::card_load()
{
    cards_.clear();
    if (const std::optional<QString> text = read_text_file(path_))
        cards_ = parse_card_text(*text, kSlotCount);
    index_codes();
}

void CardRegistry::index_codes()
{
    code_slots_.clear();
    for (int slot = 0; slot < count(); ++slot)
        index_code(slot);
}

void CardRegistry::index_code(int slot)
{
    // A number that is not a valid WG number yields no code, so its card stays in the table but
    // find_by_code cannot reach it. Card 0001200345 has the halves 12 and 345, which give the code
    // 000C0159 and the key 0x0C0159.
    const std::optional<QString> code = card_code_of(cards_[slot].card_no);
    const auto key = code ? card_code_key(*code) : std::nullopt;
    // Different numbers can share a key, since the top byte is left out: 0026800345 has the code
    // 010C0159 and so the same key as 0001200345.
    if (key && !code_slots_.contains(*key))
        code_slots_.insert(*key, slot); // an earlier slot with the code wins
}

bool CardRegistry::card_save(QString *error) const
{
    QStringList lines;
    lines.reserve(cards_.size());
    for (const Card &card : cards_)
        lines.append(card_line(card));
    return write_text_file(path_, lines, error);
}

Card CardRegistry::card(int slot) const
{
    return used(slot) ? cards_[slot] : Card{};
}

bool CardRegistry::append(Card card)
{
    // Checked before anything changes, so a refused card leaves both the list and the hash as they
    // were.
    if (full())
        return false;
    for (QString *field : {&card.card_no, &card.holder, &card.rights, &card.in_out, &card.password})
        *field = without_quotes(std::move(*field));
    cards_.append(std::move(card));
    // The new card is last and moves no other slot, so one new entry keeps the hash in step
    // without a rebuild.
    index_code(count() - 1);
    return true;
}

void CardRegistry::remove(int slot)
{
    if (!used(slot))
        return;
    cards_.removeAt(slot);
    index_codes(); // the later slots moved up
}

void CardRegistry::set_rights(int slot, const QString &rights)
{
    if (used(slot))
        cards_[slot].rights = without_quotes(rights);
}

void CardRegistry::set_holder_and_password(int slot, const QString &holder, const QString &password)
{
    if (!used(slot))
        return;
    cards_[slot].holder = without_quotes(holder);
    cards_[slot].password = without_quotes(password);
}

void CardRegistry::set_in_out(int slot, const QString &in_out)
{
    if (used(slot))
        cards_[slot].in_out = without_quotes(in_out);
}

std::optional<int> CardRegistry::find_by_number(QStringView card_no) const
{
    for (int slot = 0; slot < count(); ++slot) {
        if (cards_[slot].card_no == card_no)
            return slot;
    }
    return std::nullopt;
}

std::optional<int> CardRegistry::find_by_code(QStringView card_code) const
{
    const auto key = card_code_key(card_code);
    const auto found = key ? code_slots_.constFind(*key) : code_slots_.constEnd();
    // A code without a key and a key no card has both end here.
    if (found == code_slots_.constEnd())
        return std::nullopt;
    return *found;
}

std::optional<int> CardRegistry::find_by_holder(QStringView holder, int from_slot) const
{
    // A negative from_slot counts as 0, and one at or past count() finds nothing. Passing the last
    // match plus one continues the search.
    for (int slot = std::max(from_slot, 0); slot < count(); ++slot) {
        if (cards_[slot].holder == holder)
            return slot;
    }
    return std::nullopt;
}

} // namespace vestra
