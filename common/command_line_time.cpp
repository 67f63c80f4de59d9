#include "common/command_line_time.h"

namespace vestra {

std::optional<QDateTime> parse_command_line_time(const QString &text)
{
    // Qt would take one-digit fields; the form is fixed width.
    if (text.size() != 19 || text.at(10) != u' ')
        return std::nullopt;
    const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss"));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // The wall clock as written: kept in UTC so no zone or summer time shifts it.
    return QDateTime(date, time, Qt::UTC);
}

QString command_line_time(const QDateTime &moment)
{
    return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace vestra
