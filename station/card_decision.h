#pragma once

#include "station/cards/card.h"
#include "station/link/controller_report.h"

#include <QString>

namespace vestra {

// Card_data4Treat: in_out with the flag of door index set to 1 or 0. A text
// too short is first filled with spaces up to the door's position; every
// other character keeps its place.
QString Card_data4Treat(const QString &InOutData, int index, int InOutType);

// What a door decides for a registered card.
struct CardDecision
{
    enum class Verdict {
        disabled,    // usage level "0"
        not_allowed, // no "1" in the door mask at the reader's station
        already_in,  // one-in-one-out: an entry while inside
        already_out, // one-in-one-out: an exit while outside
        pass,
    };
    Verdict verdict = Verdict::pass;
    // For a permitted card, also one refused by one-in-one-out: the door is
    // released from its armed state.
    bool permitted() const
    {
        return verdict != Verdict::disabled && verdict != Verdict::not_allowed;
    }
    // For pass: the card's in_out after the change, and "進" or "出".
    QString in_out;
    QString direction_word;
};

// reader_station is the station number of the door's reader (1 to 255),
// door_index the door's position in the door list.
CardDecision decide_card(const Card &card, int reader_station, int door_index, bool one_in_one_out,
                         ReaderDirection direction);

// The message line for a refusal, or for a pass; display_number is the
// five-digit number the controller reported.
QString card_message(const CardDecision &decision, const Card &card, const QString &display_number);

} // namespace vestra
