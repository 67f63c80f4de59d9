#include "media/recdb/database_layout.h"
#include "media/recdb/location_writer.h"
#include "media/recdb/recording_database.h"
#include "tests/media/recdb/recording_fixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

// Starts the recorder loop, lets it commit `commits` files, then kills it
// with SIGKILL wherever it happens to be.
void record_then_kill(const QString &db, const QString &location, std::uint32_t first_second,
                      int commits)
{
    QProcess recorder;
    recorder.start(QStringLiteral(RECORDER_LOOP_PATH),
                   {db, location, QString::number(first_second)});
    ASSERT_TRUE(recorder.waitForStarted(30000));
    const QByteArray wanted = "committed " + QByteArray::number(commits) + '\n';
    QByteArray seen;
    while (!seen.contains(wanted)) {
        ASSERT_TRUE(recorder.waitForReadyRead(30000))
            << recorder.readAllStandardError().constData();
        seen += recorder.readAllStandardOutput();
    }
    recorder.kill();
    ASSERT_TRUE(recorder.waitForFinished(30000));
    EXPECT_EQ(recorder.exitStatus(), QProcess::CrashExit);
}

// Recorded names are the location's and 17 characters more: a long location
// gives names longer than a single clip's may be.
class KilledRecorder : public ::testing::TestWithParam<const char16_t *>
{};

TEST_P(KilledRecorder, LeavesADatabaseThatOpensWithEveryIndexedFileInPlace)
{
    const QString location = QString::fromUtf16(GetParam());
    QTemporaryDir dir;
    const QString db = dir.path() + u"/db"_s;
    const std::uint32_t start = testing::wall_seconds(2026, 6, 1, 0, 0, 0);
    qsizetype indexed = 0;
    // Each run starts a day later, so earlier entries stay as they were.
    for (int run = 0; run < 4; ++run) {
        record_then_kill(db, location, start + 86400 * run, 3 + 4 * run);
        QString error;
        const auto database = RecordingDatabase::open(db, false, &error);
        ASSERT_TRUE(database) << error.toStdString();
        const auto gate = database->open_location(location, &error);
        ASSERT_TRUE(gate) << error.toStdString();
        const auto entries = gate->entries(0, &error);
        ASSERT_TRUE(entries) << error.toStdString();
        EXPECT_GE(entries->size(), indexed + 3 + 4 * run);
        indexed = entries->size();
        for (const DssEntry &entry : *entries)
            EXPECT_TRUE(QFileInfo(gate->recorded_file(entry.id)).size() > 0)
                << gate->recorded_file(entry.id).toStdString();
        // Each run is one interval from its first second; a clip the kill cut
        // short, indexed by the next run, stands alone in between.
        const auto intervals = gate->intervals(0, segment_period(gate->segments().first()), &error);
        ASSERT_TRUE(intervals) << error.toStdString();
        int run_starts = 0;
        for (const TimeInterval &interval : *intervals)
            run_starts += (interval.period.start - start) % 86400 == 0;
        EXPECT_EQ(run_starts, run + 1);
    }
    // The next recorder indexes what the last one left half written: every
    // clip in the work area that got past its 25-byte header, and a clip the
    // kill left moved into the tree without its entry.
    const QString work_area = work_area_path(location_folder(db + u'/', location));
    qsizetype pending = 0;
    for (const QFileInfo &clip : QDir(work_area).entryInfoList({u"*.hgd"_s}, QDir::Files))
        pending += clip.size() > 25;
    const auto writer = LocationWriter::open(db, location, 0, nullptr);
    ASSERT_TRUE(writer);
    const auto gate = RecordingDatabase::open(db, false, nullptr)->open_location(location, nullptr);
    ASSERT_TRUE(gate);
    EXPECT_TRUE(QDir(work_area).entryList({u"*.hgd"_s}).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(gate->folder() + u"damaged"_s));
    const qsizetype after = gate->entries(0, nullptr)->size();
    EXPECT_GE(after, indexed + pending);
    EXPECT_LE(after, indexed + pending + 1);
}

INSTANTIATE_TEST_SUITE_P(Locations, KilledRecorder, ::testing::Values(u"Gate", u"NorthGateLobby"));

} // namespace
} // namespace vestra
