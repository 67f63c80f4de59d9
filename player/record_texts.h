#pragma once

#include "media/playback/matched_events.h"

#include <QString>

#include <optional>

namespace vestra {

// "yyyy/MM/dd hh:mm:ss", hours 00 to 23.
QString format_time_parts(const TimeParts &parts);
// The flag texts joined with "/"; empty when no flag is set.
QString video_format_text(std::uint32_t flags);
QString audio_format_text(std::uint32_t flags);

// One line of the interval list: the period at fixed positions (start at
// 1-19, " ~ " at 20-22, end at 23-41), then " " and the kind "V", "A" or
// "A/V", then the video and the audio formats, each after a space when known.
QString interval_item_text(const IntervalRow &row);
// The period read back from the fixed positions of an item; nothing when the
// item is too short or its fields make no time.
std::optional<PeriodParts> interval_item_period(const QString &item);
// One line of the matched-event list: the period, two spaces, "t=" type, " v=" value.
QString event_item_text(const EventRow &row);

// "yyyyMMddhhmmss" of a time: the name of an AVI file of a period starting then.
QString file_stamp(const TimeParts &parts);

// The message at the end of an AVI conversion.
QString avi_notify_text(int code, qint64 first, qint64 second);
// The message when nothing is recorded at a time (6 numbers) or in a period (12).
QString no_recording_text(const QList<int> &time);

} // namespace vestra
