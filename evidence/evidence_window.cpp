/*
 * Joins a date and a time in UTC, where no daylight-saving hour is skipped or repeated.
 */
#include "evidence/evidence_window.h"

namespace vestra {

QDateTime wall_time(const QDate &date, const QTime &time)
{
    return QDateTime(date, time, Qt::UTC);
}

} // namespace vestra
