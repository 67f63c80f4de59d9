/*
 * Steps down through recorded material one level at a time: database, location, segment, then the
 * period playback is limited to. Opening a level first drops what was chosen below it, and the
 * queries answer from the state left by those calls, so they must come in that order. Results are
 * browse_result codes, with the data handed out through reference parameters. Times are held as
 * unsigned 32-bit local seconds and turned into calendar fields only at the interface. Opening a
 * location and reading a segment's chain are handed to run_while_events_turn; the other calls work
 * directly.
 */
#include "media/playback/recording_browser.h"

#include "media/playback/event_loop_wait.h"

#include <QDateTime>
#include <QTimeZone>

namespace vestra {
namespace {

bool overlaps(const Period &a, const Period &b)
{
    // Both ends belong to a period, so 10..20 and 20..30 overlap: they share second 20.
    return a.start <= b.end && b.start <= a.end;
}

PeriodParts period_parts(const Period &period)
{
    return {time_parts(period.start), time_parts(period.end)};
}

} // namespace

// Recorded times are local seconds counted like UTC ones: read their fields as UTC.
TimeParts time_parts(std::uint32_t seconds)
{
    const QDateTime time = QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
    return {time.date().year(), time.date().month(),  time.date().day(),
            time.time().hour(), time.time().minute(), time.time().second()};
}

std::optional<std::uint32_t> local_seconds(const TimeParts &parts)
{
    const QDate date(parts[0], parts[1], parts[2]);
    const QTime time(parts[3], parts[4], parts[5]);
    // Both checks are needed: 30 February fails as a date, hour 24 as a time.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const qint64 seconds = QDateTime(date, time, QTimeZone::utc()).toSecsSinceEpoch();
    // The result must fit 32 unsigned bits: times before 1970 or after 2106-02-07 06:28:15 are
    // refused here, where the cast below would wrap them.
    if (seconds < 0 || seconds > qint64(UINT32_MAX))
        return std::nullopt;
    return std::uint32_t(seconds);
}

int RecordingBrowser::open_database(const QString &path)
{
    // Closing comes first, so a failed open leaves no database rather than the former one.
    close_database();
    QString error;
    database_ = RecordingDatabase::open(path, false, &error);
    return database_ ? browse_result::ok : browse_result::database_failed;
}

int RecordingBrowser::locations(QStringList &names) const
{
    if (!database_)
        return browse_result::no_database;
    names = database_->locations();
    return browse_result::ok;
}

int RecordingBrowser::open_location(const QString &name)
{
    close_location();
    if (!database_)
        return browse_result::no_database;
    // A year's index is thousands of files: on a cold disk their reading
    // takes seconds, during which the window must still paint.
    std::optional<RecordingLocation> opened;
    // The work gets its own copy of the database, but writes opened and reads name by reference,
    // so both must outlive it.
    run_while_events_turn([&opened, &name, database = *database_] {
        opened = database.open_location(name, nullptr);
    });
    location_ = std::move(opened);
    return location_ ? browse_result::ok : browse_result::location_failed;
}

int RecordingBrowser::segments(QList<PeriodParts> &list) const
{
    if (!location_)
        return browse_result::nothing_chosen;
    // The caller's list is emptied only once a location is known to be open; on nothing_chosen it
    // keeps its old rows.
    list.clear();
    for (const SegmentRecord &record : location_->segments())
        list.append(period_parts(vestra::segment_period(record)));
    return browse_result::ok;
}

int RecordingBrowser::choose_segment(int position)
{
    // Positions count from 0. This check is what lets later calls index segments() with segment_
    // unchecked.
    if (!location_ || position < 0 || position >= location_->segments().size())
        return browse_result::nothing_chosen;
    // Read once, off the window's thread; the interval list and playback
    // then walk the chain in memory. A chain that cannot be read is read
    // again by those walks, which report it.
    if (!location_->segment_kept(position)) {
        std::optional<QList<ChainFile>> chain;
        run_while_events_turn([&chain, position, location = *location_] {
            chain = location.read_segment(position, nullptr);
        });
        if (chain)
            location_->keep_segment(position, std::move(*chain));
    }
    segment_ = position;
    limited_ = vestra::segment_period(location_->segments()[position]);
    return browse_result::ok;
}

int RecordingBrowser::segment_period(PeriodParts &period) const
{
    if (!segment_chosen())
        return browse_result::nothing_chosen;
    period = period_parts(vestra::segment_period(location_->segments()[segment_]));
    return browse_result::ok;
}

int RecordingBrowser::limited_period(PeriodParts &period) const
{
    if (!segment_chosen())
        return browse_result::nothing_chosen;
    period = period_parts(limited_);
    return browse_result::ok;
}

int RecordingBrowser::set_limited_period(const PeriodParts &period)
{
    if (!segment_chosen())
        return browse_result::nothing_chosen;
    const auto start = local_seconds(period.start);
    const auto end = local_seconds(period.end);
    // An end equal to the start is accepted, since a period includes both ends. A refused period
    // leaves the former limit in force, and the new one is not compared with the segment's own
    // period.
    if (!start || !end || *end < *start)
        return browse_result::bad_period;
    limited_ = {*start, *end};
    return browse_result::ok;
}

int RecordingBrowser::intervals(QList<IntervalRow> &rows) const
{
    if (!segment_chosen())
        return browse_result::nothing_chosen;
    QString error;
    const auto listed = location_->intervals(segment_, limited_, &error);
    if (!listed)
        return browse_result::location_failed;
    rows.clear();
    for (const TimeInterval &interval : *listed) {
        rows.append({period_parts(interval.period), interval.kind, interval.audio_flags,
                     interval.video_flags});
    }
    // An empty list has its own result code, and rows has been cleared by then. The two earlier
    // returns leave rows as the caller passed it.
    return rows.isEmpty() ? browse_result::nothing_recorded : browse_result::ok;
}

QList<PeriodEntry> RecordingBrowser::limited_entries() const
{
    QList<PeriodEntry> files;
    if (!segment_chosen())
        return files;
    // Entries come in recording order: the first one after the period ends the walk.
    const bool read = location_->walk(
        segment_,
        [this, &files](const DssEntry &entry) {
            // An entry that yields no span is passed over without ending the walk. With a limit of
            // 100..200, an entry of 90..110 is listed and the walk goes on, while one of 201..260
            // is not listed and stops it.
            const std::optional<EntrySpan> span = entry_span(entry);
            if (span && overlaps(span->period, limited_))
                files.append({entry.id, span->period});
            return !span || span->period.start <= limited_.end;
        },
        nullptr);
    // A walk that fails midway gives no files rather than some of them, so an empty result can
    // mean a read failure as well as an empty period.
    if (!read)
        files.clear();
    return files;
}

QStringList RecordingBrowser::limited_files() const
{
    QStringList paths;
    // With no segment chosen there are no entries, so location_ is not touched. Entries without a
    // path are left out, so positions here need not match those in limited_entries().
    for (const PeriodEntry &file : limited_entries()) {
        const QString path = location_->recorded_file(file.id);
        if (!path.isEmpty())
            paths.append(path);
    }
    return paths;
}

void RecordingBrowser::close_location()
{
    location_.reset();
    // -1 is the mark for no segment that segment_chosen() tests; a position kept from the old
    // location would index the next one's segments.
    segment_ = -1;
    limited_ = {};
}

void RecordingBrowser::close_database()
{
    close_location();
    database_.reset();
}

} // namespace vestra
