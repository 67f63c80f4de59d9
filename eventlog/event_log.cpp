/*
 * Checks the folder, then forms a daily and a monthly line from one event and appends each to the
 * file named after the date.
 */
#include "eventlog/event_log.h"

#include "common/clock.h"
#include "common/paths.h"
#include "common/text_file.h"

#include <QFileInfo>

namespace vestra {

const QString kMissingLogFolder = QStringLiteral("該路徑不存在，無法紀錄");

LogResult log_event(const QString &card_no, const QString &second, const QString &third,
                    const QString &folder)
{
    if (folder.isEmpty() || !QFileInfo(from_native(folder)).isDir())
        return LogResult::missing_folder;
    const QDateTime now = current_time();
    const LogEvent event{card_no, second, third};
    const bool daily = append_text_line(from_native(join_path(folder, daily_log_name(now.date()))),
                                        daily_log_line(now, event));
    // This append runs whatever became of the daily one, so write_failed can also mean that one of
    // the two files did get its line.
    const bool monthly = append_text_line(
        from_native(join_path(folder, monthly_log_name(now.date()))), monthly_log_line(now, event));
    return daily && monthly ? LogResult::written : LogResult::write_failed;
}

} // namespace vestra
