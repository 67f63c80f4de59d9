/*
 * Turns cards into quoted text lines and back, for the card file and the export file. card_line,
 * parse_card_line and the heading have to agree on the order of the five fields.
 */
#include "station/cards/card_file.h"

#include "common/big5_text.h"
#include "common/value_reader.h"
#include "station/cards/card_number.h"

namespace vestra {
namespace {

constexpr int kFieldCount = 5;

} // namespace

const QString kExportHeading = QStringLiteral(R"("卡號","持卡人","權限","進出","密碼")");

QString card_line(const Card &card)
{
    return write_values({FieldValue::text(pad_card_no(card.card_no)), FieldValue::text(card.holder),
                         FieldValue::text(card.rights), FieldValue::text(card.in_out),
                         FieldValue::text(card.password)});
}

std::optional<Card> parse_card_line(QStringView line)
{
    ValueReader reader(line.toString(), ValueReader::Quoting::to_field_end);
    QStringList fields;
    while (fields.size() < kFieldCount) {
        // A line that runs out before the fifth field gives no card; anything after the fifth is
        // not read.
        const std::optional<FieldValue> value = reader.next();
        if (!value)
            return std::nullopt;
        fields.append(value->to_text());
    }
    if (fields[0].isEmpty())
        return std::nullopt;
    // The number is kept as read, and padding it is left to the caller, as import_from does.
    return Card{fields[0], fields[1], fields[2], fields[3], fields[4]};
}

QList<Card> parse_card_text(QStringView text, qsizetype limit)
{
    QList<Card> cards;
    for (const QString &line : split_lines(text)) {
        // Counts cards, not lines: with limit 2, a card, a blank line and two more cards give the
        // first and third lines.
        if (cards.size() >= limit)
            break;
        if (std::optional<Card> card = parse_card_line(line))
            cards.append(std::move(*card));
    }
    return cards;
}

} // namespace vestra
