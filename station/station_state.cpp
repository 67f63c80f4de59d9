/*
 * Holds the tables the door panels and the message service share, and passes each door message on
 * by signal while keeping a short list of recent ones.
 */
#include "station/station_state.h"

namespace vestra {
void StationState::resize_doors(int count)
{
    door_info.resize(count);
    door_message.resize(count);
    remote_card.resize(count);
    remote_cmd.resize(count);
    bell_flag.resize(count);
    alarm_flag.resize(count);
    door_state.resize(count);
}

void StationState::feed_message(int door_index, const QString &location, const QString &text)
{
    const QString line = location + u'/' + text;
    if (door_index >= 0 && door_index < door_message.size())
        door_message[door_index] = line;
    // Sent for an index outside the tables too; only the stored copy above is skipped.
    emit message_fed(door_index, line);
    event_list_ = append_event_line(event_list_, door_index, line);
    emit event_list_changed(event_list_);
}

void StationState::begin_closing()
{
    if (closing_)
        return;
    // Set before the signal, so receivers already see closing() as true.
    closing_ = true;
    emit closing_started();
}

QString append_event_line(const QString &list, int door_index, const QString &text)
{
    constexpr qsizetype kKeptLines = 15;
    QStringList lines = list.split(QStringLiteral("\r\n"));
    // From 16 lines the oldest goes and 15 stay; the new line makes 16 again.
    if (lines.size() > kKeptLines)
        lines = lines.mid(1, kKeptLines);
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n") + QString::number(door_index)
           + u':' + text;
}

} // namespace vestra
