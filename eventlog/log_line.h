#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace vestra {

// The event logs of a door, kept in its reader_data_folder: a daily file
// "YYYY-M-D.txt" and a monthly file "YYYY-M.txt" (month and day without
// leading zeros), Big5 with CR LF. Each line is a row of fields, every field
// in double quotes, separated by one comma, nothing escaped:
//   daily:   "HH:MM:SS","card number","second field","third field"
//   monthly: "M D","HH:MM:SS","card number","second field","third field"
// The swipe viewer reads these lines back; whatever writes or reads them
// goes through the names and forms here.

namespace log_field {
inline constexpr QChar kQuote = u'"';
inline constexpr QChar kSeparator = u',';
// A double quote inside a field would end it early for every reader, so it
// is written as a typographic closing quote, which Big5 can hold.
inline constexpr QChar kQuoteStandIn = u'\u201D';
} // namespace log_field

// Qt's format of the time field, "HH:MM:SS".
inline const QString kLogTimeFormat = QStringLiteral("HH:mm:ss");

QString daily_log_name(const QDate &date);
QString monthly_log_name(const QDate &date);

// The monthly log's date field: month and day without leading zeros, "3 7".
QString monthly_log_date(const QDate &date);

// What one logged event records besides its time.
struct LogEvent
{
    QString card_no; // as given, not padded
    QString second;  // holder, or what opened the door
    QString third;   // direction word, or two spaces
};

// The direction words of an accepted card's third field.
inline const QString kLogEntryWord = QStringLiteral("進");
inline const QString kLogExitWord = QStringLiteral("出");

QString daily_log_line(const QDateTime &time, const LogEvent &event);
QString monthly_log_line(const QDateTime &time, const LogEvent &event);

// Fields quoted and joined into one line (without the line end).
QString log_line_of_fields(const QStringList &fields);

} // namespace vestra
