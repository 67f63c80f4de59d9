#include "media/recdb/database_layout.h"
#include "media/recdb/location_writer.h"
#include "media/recdb/recording_database.h"
#include "tests/media/recdb/recording_fixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vestra {
namespace {

// Starts the recorder loop, lets it commit `commits` files, then kills it
// with SIGKILL wherever it happens to be.
void record_then_kill(const QString &db, std::uint32_t first_second, int commits)
{
    QProcess recorder;
    recorder.start(QStringLiteral(RECORDER_LOOP_PATH),
                   {db, u"Gate"_qs, QString::number(first_second)});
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

TEST(KilledRecorder, LeavesADatabaseThatOpensWithEveryIndexedFileInPlace)
{
    QTemporaryDir dir;
    const QString db = dir.path() + u"/db"_qs;
    const std::uint32_t start = testing::wall_seconds(2026, 6, 1, 0, 0, 0);
    qsizetype indexed = 0;
    // Each run starts a day later, so earlier entries stay as they were.
    for (int run = 0; run < 4; ++run) {
        record_then_kill(db, start + 86400 * run, 3 + 4 * run);
        QString error;
        const auto database = RecordingDatabase::open(db, false, &error);
        ASSERT_TRUE(database) << error.toStdString();
        const auto gate = database->open_location(u"Gate"_qs, &error);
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
    // The next recorder indexes what the last one left half written.
    const auto writer = LocationWriter::open(db, u"Gate"_qs, 0, nullptr);
    ASSERT_TRUE(writer);
    const auto gate =
        RecordingDatabase::open(db, false, nullptr)->open_location(u"Gate"_qs, nullptr);
    ASSERT_TRUE(gate);
    EXPECT_TRUE(QDir(work_area_path(gate->folder())).entryList({u"*.hgd"_qs}).isEmpty());
    EXPECT_GE(gate->entries(0, nullptr)->size(), indexed);
}

} // namespace
} // namespace vestra
