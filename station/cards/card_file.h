#pragma once

#include "station/cards/card.h"

#include <QList>
#include <QString>

#include <optional>

namespace vestra {

// The card file and the export file hold one card per line: the five fields
// in double quotes, separated by commas. There is no escape, so a field can
// hold a comma but never a double quote: quotes are dropped on writing, and
// a stray quote that older files hold inside a field is dropped on reading.

// The line for a card, its number zero-padded to 10 digits.
QString card_line(const Card &card);

// The card on a line; nothing for a blank line, a line of fewer than five
// fields, or a line without a card number.
std::optional<Card> parse_card_line(QStringView line);

// The cards of a whole card file, at most limit of them; lines that hold no
// card are skipped without leaving a gap.
QList<Card> parse_card_text(QStringView text, qsizetype limit);

// First line of an export file.
extern const QString kExportHeading;

} // namespace vestra
