#include "media/recdb/recording_database.h"
#include "tests/media/recdb/recording_fixtures.h"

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
        EXPECT_EQ(gate->intervals(0, segment_period(gate->segments().first()), &error)->size(),
                  run + 1);
    }
}

} // namespace
} // namespace vestra
