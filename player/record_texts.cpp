/*
 * Turns times, intervals, events and conversion results into the texts the player shows, and reads
 * an interval's period back out of its list line. interval_item_text() and interval_item_period()
 * are a pair: the reader relies on the fixed columns that format_time_parts() produces through
 * zero padding. Changing a width or separator in the writer therefore means changing the reader's
 * field table too.
 */
#include "player/record_texts.h"

#include "media/playback/playback_ctrl.h"

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

QString two(int value)
{
    return QString::number(value).rightJustified(2, u'0');
}

// Texts come out in the order of the table, not of the bits, and bits without an entry are
// ignored. With the video table, flags 5 give "MJpeg/MPeg4".
QString join_flags(std::uint32_t flags,
                   std::initializer_list<std::pair<std::uint32_t, QString>> texts)
{
    QStringList parts;
    for (const auto &[flag, text] : texts) {
        if (flags & flag)
            parts.append(text);
    }
    return parts.join(u'/');
}

// Numbers missing from a short list stay 0, so it never reads past the end.
TimeParts parts_from(const QList<int> &time, qsizetype from)
{
    TimeParts parts{};
    for (int i = 0; i < 6 && from + i < time.size(); ++i)
        parts[i] = time[from + i];
    return parts;
}

} // namespace

// The padding keeps the result at 19 characters as long as the year has at most four digits and
// the other parts two; longer numbers are not cut and would shift the columns.
QString format_time_parts(const TimeParts &parts)
{
    return QString::number(parts[0]).rightJustified(4, u'0') + u'/' + two(parts[1]) + u'/'
           + two(parts[2]) + u' ' + two(parts[3]) + u':' + two(parts[4]) + u':' + two(parts[5]);
}

QString video_format_text(std::uint32_t flags)
{
    return join_flags(flags, {{1, u"MJpeg"_s}, {2, u"SHM"_s}, {4, u"MPeg4"_s}});
}

QString audio_format_text(std::uint32_t flags)
{
    return join_flags(flags,
                      {{256, u"16K"_s}, {512, u"8K"_s}, {1024, u"stereo"_s}, {2048, u"mobile"_s}});
}

QString interval_item_text(const IntervalRow &row)
{
    // Kind 1 is video alone and kind 2 audio alone; any other kind counts as both.
    const bool video = row.kind != 2;
    const bool audio = row.kind != 1;
    QString text = format_time_parts(row.period.start) + u" ~ "_s
                   + format_time_parts(row.period.end) + u' '
                   + (video && audio ? u"A/V"_s
                      : video        ? u"V"_s
                                     : u"A"_s);
    const QString video_text = video ? video_format_text(row.video_flags) : QString();
    const QString audio_text = audio ? audio_format_text(row.audio_flags) : QString();
    if (!video_text.isEmpty())
        text += u' ' + video_text;
    if (!audio_text.isEmpty())
        text += u' ' + audio_text;
    return text;
}

std::optional<PeriodParts> interval_item_period(const QString &item)
{
    // The last field, the end's seconds, sits at 40 and 41, so a shorter text cannot hold both
    // times. Whatever follows is not looked at.
    if (item.size() < 41)
        return std::nullopt;
    // 1-based positions of the twelve fields and their widths.
    static constexpr std::array<std::pair<int, int>, 12> fields = {{{1, 4},
                                                                    {6, 2},
                                                                    {9, 2},
                                                                    {12, 2},
                                                                    {15, 2},
                                                                    {18, 2},
                                                                    {23, 4},
                                                                    {28, 2},
                                                                    {31, 2},
                                                                    {34, 2},
                                                                    {37, 2},
                                                                    {40, 2}}};
    std::array<int, 12> values{};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        bool ok = false;
        // mid() counts from 0, hence the -1: the end's year at position 23 is read from index 22,
        // just after 19 characters of start and 3 of " ~ ". The separators themselves are not
        // checked.
        values[i] = item.mid(fields[i].first - 1, fields[i].second).toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    PeriodParts period;
    std::copy_n(values.begin(), 6, period.start.begin());
    std::copy_n(values.begin() + 6, 6, period.end.begin());
    // Twelve readable numbers can still be no real time, so both ends must also convert to
    // seconds.
    if (!local_seconds(period.start) || !local_seconds(period.end))
        return std::nullopt;
    return period;
}

QString event_item_text(const EventRow &row)
{
    return format_time_parts(row.interval.period.start) + u" ~ "_s
           + format_time_parts(row.interval.period.end) + u"  t="_s + QString::number(row.type)
           + u" v="_s + QString::number(row.value);
}

// Without separators the stamp suits a file name, and names sort in order of time.
QString file_stamp(const TimeParts &parts)
{
    return QString::number(parts[0]).rightJustified(4, u'0') + two(parts[1]) + two(parts[2])
           + two(parts[3]) + two(parts[4]) + two(parts[5]);
}

// The meaning of first depends on code: for eConversionStopped the value 1 marks an interruption,
// for other codes it is the error number shown. second is the output size in KB.
QString avi_notify_text(int code, qint64 first, qint64 second)
{
    QString text;
    if (code == eConversionStopped)
        text = first == 1 ? u"AVI conversion interrupted"_s : u"AVI conversion finished"_s;
    else
        text = u"AVI Conversion stop with error"_s + QString::number(first);
    return text + u", Total output size "_s + QString::number(second) + u" KB!"_s;
}

QString no_recording_text(const QList<int> &time)
{
    QString text = u"無錄影檔案"_s + format_time_parts(parts_from(time, 0));
    // A list of 7 to 11 numbers shows just the start, since the second time needs all of its six.
    if (time.size() >= 12)
        text += u"--"_s + format_time_parts(parts_from(time, 6));
    return text;
}

} // namespace vestra
