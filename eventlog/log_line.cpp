/*
 * Forms the file names and lines of the event logs. Both kinds of line pass through
 * log_line_of_fields, so quoting, separators and the replacement of inner quotes are decided in
 * one place.
 */
#include "eventlog/log_line.h"

namespace vestra {

QString daily_log_name(const QDate &date)
{
    return QStringLiteral("%1-%2-%3.txt").arg(date.year()).arg(date.month()).arg(date.day());
}

QString monthly_log_name(const QDate &date)
{
    return QStringLiteral("%1-%2.txt").arg(date.year()).arg(date.month());
}

QString monthly_log_date(const QDate &date)
{
    return QStringLiteral("%1 %2").arg(date.month()).arg(date.day());
}

QString log_line_of_fields(const QStringList &fields)
{
    QString line;
    for (const QString &field : fields) {
        // Looking at line is enough to find the first field, because even an empty field adds its
        // two quotes: an empty text followed by "a" gives "","a".
        if (!line.isEmpty())
            line += log_field::kSeparator;
        QString text = field;
        text.replace(log_field::kQuote, log_field::kQuoteStandIn);
        line += log_field::kQuote + text + log_field::kQuote;
    }
    return line;
}

QString daily_log_line(const QDateTime &time, const LogEvent &event)
{
    return log_line_of_fields(
        {time.time().toString(kLogTimeFormat), event.card_no, event.second, event.third});
}

QString monthly_log_line(const QDateTime &time, const LogEvent &event)
{
    return log_line_of_fields({monthly_log_date(time.date()), time.time().toString(kLogTimeFormat),
                               event.card_no, event.second, event.third});
}

} // namespace vestra
