#pragma once

#include <QDateTime>

namespace vestra {

// The stretch of a door's day that evidence covers: from `before_s` seconds
// before a moment to `after_s` seconds after it, both ends included. Times
// are the station's wall clock, held in UTC so that no zone shifts them.
struct EvidenceWindow
{
    QDateTime at;
    int before_s = 30;
    int after_s = 30;

    QDateTime from() const { return at.addSecs(-before_s); }
    QDateTime to() const { return at.addSecs(after_s); }
    bool contains(const QDateTime &moment) const { return from() <= moment && moment <= to(); }
};

// A wall-clock date and time as evidence windows hold it.
QDateTime wall_time(const QDate &date, const QTime &time);

} // namespace vestra
