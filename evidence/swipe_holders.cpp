#include "evidence/swipe_holders.h"

#include "common/text_file.h"
#include "station/cards/card_file.h"

namespace vestra {
namespace {

constexpr qsizetype kAnyNumberOfCards = std::numeric_limits<qsizetype>::max();

} // namespace

SwipeHolders SwipeHolders::from_card_file(const QString &path)
{
    QHash<QString, QString> holders;
    if (const std::optional<QString> text = read_text_file(path)) {
        for (const Card &card : parse_card_text(*text, kAnyNumberOfCards))
            holders.insert(card.card_no, card.holder);
    }
    return SwipeHolders(std::move(holders));
}

QString SwipeHolders::holder(const LogEvent &event) const
{
    // The second field of an accepted card is its holder; of a door opened
    // otherwise, what opened it.
    if (event.third == kLogEntryWord || event.third == kLogExitWord)
        return event.second.trimmed();
    return holder_by_card_.value(event.card_no).trimmed();
}

} // namespace vestra
