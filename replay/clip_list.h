#pragma once

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace vestra {

// What the replayer shows for a clip, read from its name by character
// position: YYMMDD-hhmmss-X.hgd.
struct ClipLabels
{
    QString date;     // "YY/MM/DD"
    QString time;     // "hh:mm:ss"
    QString category; // the event the letter X stands for, or the letter itself
};
ClipLabels clip_labels(const QString &file_name);
QString event_category(const QString &letter);

// List patterns: every clip, the clips of one day, and the hour filter, which
// keeps the day of a day pattern and otherwise takes that hour of every day.
inline const QString all_clips_pattern = QStringLiteral("*.hgd");
QString day_pattern(const QDate &day);
QString hour_pattern(const QString &current, const QString &hour);

// The clip names in folder (no sub-folders) that match pattern, by name.
QStringList list_clips(const QString &folder, const QString &pattern);

// The days of a month that have at least one clip in folder, by clip name.
QSet<int> clip_days(const QString &folder, int year, int month);

// Deletes the clip file called name in folder. Only a plain file name counts,
// so nothing outside folder is ever deleted. False when nothing was deleted.
bool delete_clip(const QString &folder, const QString &name);

// Deletes the listed clips of folder in list order; before_each(row) runs
// before each deletion. A clip that cannot be deleted is passed over.
// Returns how many were deleted.
int delete_listed_clips(const QString &folder, const QStringList &names,
                        const std::function<void(int row)> &before_each = {});

} // namespace vestra
