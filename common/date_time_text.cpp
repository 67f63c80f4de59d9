/*
 * The date follows the default locale's short format; the time is always 24-hour.
 */
#include "common/date_time_text.h"

#include <QLocale>

namespace vestra {

QString date_time_text(const QDateTime &moment)
{
    return QLocale().toString(moment.date(), QLocale::ShortFormat) + u' '
           + moment.time().toString(QStringLiteral("HH:mm:ss"));
}

} // namespace vestra
