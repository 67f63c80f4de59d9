/*
 * Cuts a log into lines at the byte level and keeps those whose time lies in the window, both as
 * raw bytes and as parsed events. A window may touch several days, so read_log_excerpt goes
 * through one file per day and joins the parts.
 */
#include "evidence/log_excerpt.h"

#include "common/paths.h"
#include "eventlog/daily_log_reader.h"

#include <QFile>

namespace vestra {
namespace {

// The time of a line that begins "HH:MM:SS" in quotes; nothing otherwise.
std::optional<QTime> line_time(QByteArrayView line)
{
    // Ten bytes are the least that can hold the quoted time: quotes at 0 and 9 with the eight
    // characters between them.
    if (line.size() < 10 || line[0] != '"' || line[9] != '"')
        return std::nullopt;
    const QTime time =
        QTime::fromString(QString::fromLatin1(line.sliced(1, 8)), QStringLiteral("HH:mm:ss"));
    if (!time.isValid())
        return std::nullopt;
    return time;
}

} // namespace

LogExcerpt log_lines_in_window(const QByteArray &log, const QDate &day,
                               const EvidenceWindow &window)
{
    LogExcerpt excerpt;
    for (qsizetype start = 0; start < log.size();) {
        const qsizetype newline = log.indexOf('\n', start);
        // The line keeps its newline; a last line without one runs to the end of the bytes.
        const qsizetype end = newline < 0 ? log.size() : newline + 1;
        const QByteArray line = log.sliced(start, end - start);
        // Moved on before the checks, because the continue below would otherwise meet the same
        // line forever.
        start = end;
        const std::optional<QTime> time = line_time(line);
        if (!time || !window.contains(wall_time(day, *time)))
            continue;
        excerpt.bytes += line;
        // Each line is parsed alone, so a stray comma cannot shift the lines after it. A line with
        // too few fields still stays in the bytes but adds no event.
        const std::vector<DailyLogRecord> records = parse_daily_log(line);
        if (!records.empty())
            excerpt.events.append({wall_time(day, *time), records.front().event});
    }
    return excerpt;
}

LogExcerpt read_log_excerpt(const QString &folder, const EvidenceWindow &window)
{
    LogExcerpt excerpt;
    // A moment of 23:59:50 with 30 seconds after it ends at 00:00:20, so the next day's file is
    // read too.
    for (QDate day = window.from().date(); day <= window.to().date(); day = day.addDays(1)) {
        QFile file(from_native(join_path(folder, daily_log_name(day))));
        // A day without a readable log is passed over and the other days still count.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const LogExcerpt part = log_lines_in_window(file.readAll(), day, window);
        excerpt.bytes += part.bytes;
        excerpt.events += part.events;
    }
    return excerpt;
}

} // namespace vestra
