// Opens a location of a year of 10-minute recordings and lists one day and
// the whole year, at full size and at a tenth and a hundredth of it. The
// reference is a plain read of the same index files, measured in the same run.
#include "common/atomic_save.h"
#include "media/recdb/database_layout.h"
#include "media/recdb/location_list.h"
#include "media/recdb/recording_database.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

// Six recordings an hour and 144 a day. Since 600 divides a day evenly and the first recording
// starts at midnight UTC, some recording begins exactly at each later midnight, which the
// day-break test in generate() relies on.
constexpr std::uint32_t kFileSeconds = 600;
constexpr std::uint32_t kDaySeconds = 86400;
// Odd, so that the sorted times have one middle value, index 3 of 7.
constexpr int kRounds = 7;

const QString kLocation = u"Gate"_s;

// Writes the index files of `entries` back-to-back recordings from the start
// of 2026, broken at every midnight as if recording restarted there.
void generate(const QString &db, int entries)
{
    const std::uint32_t start =
        QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    const QString folder = location_folder(db, kLocation);
    QDir().mkpath(work_area_path(folder));
    // The name listed here must match kLocation, under which list() and measure() open the
    // location.
    save_atomically(db + u"vndp.dbs"_s, encode_location_list({"Gate"}));
    QList<ChainFile> chain;
    for (int i = 0; i < entries; ++i) {
        // A full index file is linked to its successor just before that one is appended. Numbers
        // start at 1, and the last file keeps its default `next`.
        if (chain.isEmpty() || chain.last().file.entries.size() == kDssMaxEntries) {
            if (!chain.isEmpty())
                chain.last().file.next = chain.last().number + 1;
            chain.append(ChainFile{static_cast<std::uint32_t>(chain.size() + 1), {}});
        }
        const std::uint32_t t = start + kFileSeconds * static_cast<std::uint32_t>(i);
        const QDateTime wall = QDateTime::fromSecsSinceEpoch(t, Qt::UTC);
        DssEntry e;
        // False only at midnight: entries 0, 144, 288 and so on begin a new run, and those between
        // carry on from the one before.
        e.continues = t % kDaySeconds != 0;
        e.has_video = true;
        e.video_coding = 1;
        e.video_start = t;
        // The end second is inclusive: 00:00:00 to 00:09:59, with the next entry starting at
        // 00:10:00, so neighbours touch without overlapping.
        e.video_end = t + kFileSeconds - 1;
        // The last field is the seconds past the hour. Entry 7 starts 4200 s into the day, which
        // gives hour 1 and 600.
        e.id = {RecordId::kTreeRecording,
                1,
                static_cast<std::uint16_t>(wall.date().year()),
                static_cast<std::uint8_t>(wall.date().month()),
                static_cast<std::uint8_t>(wall.date().day()),
                static_cast<std::uint16_t>(wall.time().hour()),
                static_cast<std::uint16_t>(t % 3600)};
        chain.last().file.entries.append(e);
    }
    // Written only after the loop above, when every `next` link is set.
    for (const ChainFile &file : chain) {
        QFile out(segment_index_path(folder, kLocation, 1, file.number));
        out.open(QIODevice::WriteOnly);
        out.write(encode_segment_index(file.file));
    }
    SegmentRecord record;
    record.number = 1;
    describe_segment(record, chain);
    save_atomically(segment_records_path(folder, kLocation), encode_segment_records({record}));
}

// Median of kRounds runs, in milliseconds; `result` counts what was listed.
double median_ms(const std::function<qsizetype()> &run, qsizetype &result)
{
    QList<double> times;
    for (int i = 0; i < kRounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        // Each round overwrites the count, so the caller gets that of the last run.
        result = run();
        times.append(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[kRounds / 2];
}

// Opens the database and location afresh on each call, so the timings include opening. A failure
// at any step gives -1, which the report then prints as the interval count.
qsizetype list(const QString &db, Period asked)
{
    const auto database = RecordingDatabase::open(db, false, nullptr);
    const auto location = database ? database->open_location(kLocation, nullptr) : std::nullopt;
    const auto listed = location ? location->intervals(0, asked, nullptr) : std::nullopt;
    return listed ? listed->size() : -1;
}

// Reads every .dss and .dsk file of the location whole, without parsing, as the reference time. A
// file that cannot be opened adds nothing to the total.
qsizetype raw_read(const QString &db)
{
    qsizetype bytes = 0;
    const QString folder = location_folder(db, kLocation);
    for (const QString &name : QDir(folder).entryList({u"*.dss"_s, u"*.dsk"_s}, QDir::Files)) {
        QFile file(folder + name);
        if (file.open(QIODevice::ReadOnly))
            bytes += file.readAll().size();
    }
    return bytes;
}

// Builds a fresh database of the given size in a temporary folder, which is deleted on return,
// then times the three reads on it. The database is opened once untimed to learn the recorded
// period.
void measure(int entries)
{
    QTemporaryDir dir;
    const QString db = dir.path() + u"/db/"_s;
    generate(db, entries);
    const auto database = RecordingDatabase::open(db, false, nullptr);
    const Period whole = segment_period(database->open_location(kLocation, nullptr)->segments()[0]);
    // The last whole day: the walk must pass every earlier entry to reach it.
    const std::uint32_t last_day = (whole.end / kDaySeconds) * kDaySeconds;
    // For the full year this is 31 December, from 00:00:00 to 23:59:59, both ends included.
    const Period day{last_day, last_day + kDaySeconds - 1};

    qsizetype raw_bytes = 0;
    qsizetype day_count = 0;
    qsizetype all_count = 0;
    const double raw = median_ms([&] { return raw_read(db); }, raw_bytes);
    const double day_ms = median_ms([&] { return list(db, day); }, day_count);
    const double all_ms = median_ms([&] { return list(db, whole); }, all_count);
    // The index file count is entries divided by kDssMaxEntries, rounded up, matching how
    // generate() starts a new file only when one is full.
    std::printf("%6d entries %5lld index files: raw read %8.2f ms | open+day %8.2f ms (%4.1fx raw, "
                "%lld intervals) | open+all %8.2f ms (%4.1fx raw, %lld intervals)\n",
                entries, static_cast<long long>((entries + kDssMaxEntries - 1) / kDssMaxEntries),
                raw, day_ms, day_ms / raw, static_cast<long long>(day_count), all_ms, all_ms / raw,
                static_cast<long long>(all_count));
}

} // namespace
} // namespace vestra

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // 52560 recordings, so the three sizes are 525, 5256 and 52560 entries.
    constexpr int kYear = 365 * 144;
    for (const int entries : {kYear / 100, kYear / 10, kYear})
        vestra::measure(entries);
    return 0;
}
