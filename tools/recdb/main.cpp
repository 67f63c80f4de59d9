// recdb: reads and maintains recording databases from the command line.
// Each command prints one JSON object; a missing or damaged database or
// location, or a wrong command line, exits with 2 and one line on stderr.
#include "common/program_options.h"
#include "media/export/avi_export.h"
#include "media/recdb/database_maintenance.h"
#include "media/recdb/period_files.h"
#include "media/recdb/recording_database.h"
#include "tools/avi-export/export_run.h"
#include "tools/recdb/json_text.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>
#include <optional>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

constexpr int kFailed = 2;
constexpr const char16_t *kTimeFormat = u"yyyy-MM-dd HH:mm:ss";

const char kUsageText[] = "usage: recdb locations DB | segments DB LOCATION"
                          " | intervals DB LOCATION SEGMENT [FROM TO] | files DB LOCATION SEGMENT"
                          " | delete DB LOCATION | repair DB"
                          " | export DB LOCATION START END OUT.avi [--video-codec NAME]"
                          " [--audio-codec NAME] | avi-encoders\n"
                          "Times are \"YYYY-MM-DD HH:MM:SS\" in the recordings' local time. export"
                          " copies the video and sound as recorded (copy, the default) unless an"
                          " encoder of avi-encoders is named.\n";

// Stored seconds are the recording's wall clock; no zone applies to them.
QString time_text(std::uint32_t seconds)
{
    // Formatting in UTC adds no offset, so the stored clock reading comes out unchanged: 86400
    // prints as "1970-01-02 00:00:00". The result is already quoted JSON.
    return json_string(
        QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(QString::fromUtf16(kTimeFormat)));
}

// Inverse of time_text(), without the quotes. Gives nullopt for text that is not one date and one
// time separated by a single space, or that does not fit the stored 32-bit seconds.
std::optional<std::uint32_t> parse_time(const QString &text)
{
    // Parsed as UTC so that no local daylight-saving gap can reject a time.
    const QStringList parts = text.split(u' ');
    // value() yields an empty string for a missing part, so a date without a time makes an invalid
    // QDateTime instead of an out-of-range access. That lets the count of parts be checked
    // afterwards.
    const QDateTime time(QDate::fromString(parts.value(0), u"yyyy-MM-dd"_s),
                         QTime::fromString(parts.value(1), u"HH:mm:ss"_s), Qt::UTC);
    if (parts.size() != 2 || !time.isValid())
        return std::nullopt;
    const qint64 seconds = time.toSecsSinceEpoch();
    // The range is tested while the value is still 64 bits wide; narrowing first would wrap a date
    // before 1970 or after 2106-02-07 06:28:15 into a plausible but wrong time.
    if (seconds < 0 || seconds > 0xffffffff)
        return std::nullopt;
    return static_cast<std::uint32_t>(seconds);
}

// Returns the success exit code, so a command can end with "return print(...)"; fail() and usage()
// do the same for errors.
int print(const QString &json)
{
    std::fputs((json + u'\n').toUtf8().constData(), stdout);
    return 0;
}

int fail(const QString &line)
{
    std::fputs((u"recdb: "_s + line + u'\n').toUtf8().constData(), stderr);
    return kFailed;
}

int usage()
{
    std::fputs("recdb: wrong arguments (see --help)\n", stderr);
    return kFailed;
}

QString locations_json(const QStringList &names)
{
    QStringList values;
    for (const QString &name : names)
        values.append(json_string(name));
    return json_object({{"locations", json_array(values)}});
}

// Numbers go in bare, since json_object() pastes values as they are. A location without segments
// prints an empty array and still succeeds.
int segments(const RecordingLocation &location)
{
    QStringList values;
    for (const SegmentRecord &record : location.segments()) {
        const Period period = segment_period(record);
        values.append(json_object({{"number", QString::number(record.number)},
                                   {"start", time_text(period.start)},
                                   {"end", time_text(period.end)},
                                   {"dss_first", QString::number(record.dss_first)},
                                   {"dss_count", QString::number(record.dss_count)}}));
    }
    return print(json_object({{"segments", json_array(values)}}));
}

// range is empty or holds exactly FROM and TO; run() ensures this by accepting only four or six
// words.
int intervals(const RecordingLocation &location, int segment, const QStringList &range)
{
    Period asked{};
    if (range.isEmpty()) {
        // Without a range the whole segment is asked for. The bounds test only guards the
        // indexing: a number outside the list keeps the zero period and is still passed to
        // intervals() below.
        if (segment >= 0 && segment < location.segments().size())
            asked = segment_period(location.segments()[segment]);
    } else {
        const auto from = parse_time(range[0]);
        const auto to = parse_time(range[1]);
        if (!from || !to)
            return usage();
        asked = {*from, *to};
    }
    QString error;
    const auto listed = location.intervals(segment, asked, &error);
    if (!listed)
        return fail(error);
    QStringList values;
    for (const TimeInterval &interval : *listed) {
        values.append(json_object({{"start", time_text(interval.period.start)},
                                   {"end", time_text(interval.period.end)},
                                   {"kind", QString::number(interval.kind)},
                                   {"video_flags", QString::number(interval.video_flags)},
                                   {"audio_flags", QString::number(interval.audio_flags)}}));
    }
    return print(json_object({{"intervals", json_array(values)}}));
}

int files(const RecordingDatabase &database, const RecordingLocation &location, int segment)
{
    QString error;
    const auto entries = location.entries(segment, &error);
    if (!entries)
        return fail(error);
    QStringList values;
    for (const DssEntry &entry : *entries) {
        const QString path = location.recorded_file(entry.id);
        const Period period = entry_period(entry);
        // An empty path becomes a bare null, not a string. Otherwise the folder is cut off by its
        // length alone, which relies on recorded_file() returning a path that begins with
        // database.folder().
        values.append(json_object(
            {{"path", path.isEmpty() ? u"null"_s : json_string(path.mid(database.folder().size()))},
             {"start", time_text(period.start)},
             {"end", time_text(period.end)}}));
    }
    return print(json_object({{"files", json_array(values)}}));
}

// The recorded files of a period, in time order, into one AVI file.
int export_period(const RecordingDatabase &database, const QStringList &args)
{
    // args is the full command line: 0 the command, 1 the database, 2 the location, 3 and 4 the
    // times, 5 the output, codec options from 6 on. run() has checked that the first six exist.
    const auto from = parse_time(args[3]);
    const auto to = parse_time(args[4]);
    const auto codecs = parse_export_codecs(args.mid(6));
    // START equal to END is accepted and means that one second, because the end is inclusive
    // below.
    if (!from || !to || *to < *from || !codecs)
        return usage();
    // Codec trouble is reported before the location is opened or the output started.
    if (const auto why = unusable_audio_codec(*codecs))
        return fail(*why);
    QString error;
    const auto location = database.open_location(args[2], &error);
    if (!location)
        return fail(error);
    const auto files = files_in_period(*location, Period{*from, *to}, &error);
    if (!files)
        return fail(error);
    // An empty list is a successful search without a match, so it needs its own message; error is
    // not set by a failure here.
    if (files->isEmpty())
        return fail(u"nothing recorded in the period"_s);
    QStringList paths;
    for (const PeriodFile &file : *files)
        paths.append(file.path);
    // Seconds become milliseconds, and 999 is added to take in all of the last second: START 10
    // and END 12 give 10000 to 12999. Widening to qint64 comes first because the product would
    // overflow 32 bits.
    AviExport job(paths, qint64(*from) * 1000, qint64(*to) * 1000 + 999, codecs->video,
                  codecs->audio);
    if (!job.start(args[5]))
        return fail(job.error());
    return run_export(job, args[5], "recdb");
}

// Picks the command by name and exact word count, and returns the process exit code. The order
// matters: each size test comes before the indexing that depends on it.
int run(const QStringList &args)
{
    if (args.size() == 1 && args[0] == u"avi-encoders")
        return print_avi_encoders();
    if (args.size() < 2)
        return usage();
    const QString &command = args[0];
    const QString &path = args[1];
    QString error;
    // repair and delete work from the path and must stay ahead of the open() below, which would
    // otherwise have to succeed before a damaged database could be repaired.
    if (command == u"repair" && args.size() == 2) {
        const auto repaired = repair_database(path, &error);
        return repaired ? print(locations_json(*repaired)) : fail(error);
    }
    if (command == u"delete" && args.size() == 3) {
        const auto remaining = delete_location(path, args[2], &error);
        return remaining ? print(locations_json(*remaining)) : fail(error);
    }
    // The command line is judged in full before the database is opened, so a mistyped command gets
    // the usage message and not a database error.
    const bool listing = command == u"locations" && args.size() == 2;
    const bool exporting = command == u"export" && args.size() >= 6;
    const bool with_location = command == u"segments" && args.size() == 3;
    const bool with_segment =
        (command == u"files" && args.size() == 4)
        || (command == u"intervals" && (args.size() == 4 || args.size() == 6));
    if (!listing && !with_location && !with_segment && !exporting)
        return usage();
    bool number_ok = true;
    // Only files and intervals carry a segment number; for the others number_ok stays true. Text
    // such as "abc" is refused here, while -1 parses and is left to the called command.
    const int segment = with_segment ? args[3].toInt(&number_ok) : 0;
    if (!number_ok)
        return usage();

    const auto database = RecordingDatabase::open(path, false, &error);
    if (!database)
        return fail(error);
    if (listing)
        return print(locations_json(database->locations()));
    // Export leaves here because export_period() opens the location itself, after checking times
    // and codecs.
    if (exporting)
        return export_period(*database, args);
    const auto location = database->open_location(args[2], &error);
    if (!location)
        return fail(error);
    if (command == u"segments")
        return segments(*location);
    if (command == u"files")
        return files(*database, *location, segment);
    // Only intervals is left at this point. mid(4) is empty for four words and FROM, TO for six.
    return intervals(*location, segment, args.mid(4));
}

} // namespace
} // namespace vestra

int main(int argc, char **argv)
{
    vestra::ProgramOptions options(QStringLiteral("recdb"), QString::fromLatin1(vestra::kUsageText),
                                   vestra::ProgramOptions::Arguments::command);
    // Runs on the untouched argc and argv, before QCoreApplication, whose constructor can remove
    // arguments that Qt recognises.
    options.process(argc, argv);
    QCoreApplication app(argc, argv);
    return vestra::run(options.words());
}
