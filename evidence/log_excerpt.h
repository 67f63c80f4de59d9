#pragma once

#include "eventlog/log_line.h"
#include "evidence/evidence_window.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

namespace vestra {

// One logged event of the window, read back from its line.
struct LoggedEvent
{
    QDateTime when;
    LogEvent event;
};

// The lines of a door's daily logs that fall in a window, exactly as they
// stand in the files (Big5, line ends kept), in file and day order.
struct LogExcerpt
{
    QByteArray bytes;
    QList<LoggedEvent> events;
};

// The lines of one day's log bytes whose time field lies in the window; a
// line whose first field is no "HH:MM:SS" is left out.
LogExcerpt log_lines_in_window(const QByteArray &log, const QDate &day,
                               const EvidenceWindow &window);

// The lines of every day the window touches, from the daily logs in folder.
LogExcerpt read_log_excerpt(const QString &folder, const EvidenceWindow &window);

} // namespace vestra
