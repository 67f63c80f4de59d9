#pragma once

#include <QString>

namespace vestra {

// One slot of the card registry.
struct Card
{
    QString card_no; // stored two-halves form; empty marks a free slot
    QString holder;
    QString rights;   // usage level "0".."5", then the door mask
    QString in_out;   // one flag per door: "1" inside, "0" outside, " " unknown
    QString password; // for remote message clients

    QString level() const { return rights.left(1); }
    QString door_mask() const { return rights.mid(1); }

    friend bool operator==(const Card &, const Card &) = default;
};

} // namespace vestra
