#pragma once

#include "media/playback/recording_browser.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

namespace vestra {

// Which window checks a period: the main window's interval pick or the
// Time Picker dialog (they word the first message differently).
enum class PeriodCheckBy { interval_pick, dialog };

// Checks a chosen period against the current segment's: the start not before
// the segment's start, the end not after its end, the end not before the
// start (equal is fine). The message of the first failing check; nothing
// when the period can be handed to the control.
std::optional<QString> period_check_message(const PeriodParts &chosen, const PeriodParts &segment,
                                            PeriodCheckBy by);

// The date and time pickers' values of a time, and the time they make.
QDate date_of(const TimeParts &parts);
QTime time_of(const TimeParts &parts);
TimeParts time_parts_of(QDate date, QTime time);

// The speed list: item texts in list order and the speed each hands to the
// control ("16X" … "1X" = 16 … 1, "1/2" … "1/16" = -2 … -16, "Free GO!" = 0).
QStringList speed_items();
int speed_value(int position);
inline constexpr int normal_speed_position = 15; // "1X"

} // namespace vestra
