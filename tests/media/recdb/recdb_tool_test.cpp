/*
 * Runs the recdb command-line tool as a program of its own and compares its exit code, output and
 * error text with exact bytes. The fixture first writes two recordings of the location Gate into a
 * temporary folder with LocationWriter; the tests then hand that folder to the tool through
 * run_recdb. The queries come before the delete command, because delete takes away the location
 * they read. The failing runs cover an absent and a damaged database, unknown names and numbers,
 * and a wrong command line.
 */
#include "media/recdb/location_writer.h"
#include "tests/media/recdb/recording_fixtures.h"
#include "tests/support/files.h"
#include "tests/support/tool_run.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

using testing::ToolRun;

ToolRun run_recdb(const QStringList &args)
{
    return testing::run_tool(QStringLiteral(RECDB_TOOL_PATH), args);
}

// GoogleTest builds a new fixture object for each test, so the delete in one test cannot empty the
// database of another.
class RecdbTool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        auto writer = LocationWriter::open(db(), u"Gate"_s, 0, &error);
        ASSERT_TRUE(writer) << error.toStdString();
        // The recordings start at 09:00:26 and 10:00:26 and last 690 seconds, so they end at
        // 09:11:56 and 10:11:56. One writer takes both, which gives one segment but two intervals,
        // with the gap between them.
        const std::uint32_t t = testing::wall_seconds(2008, 5, 1, 9, 0, 26);
        for (const std::uint32_t start : {t, t + 3600}) {
            ASSERT_TRUE(writer->start(testing::clip_header()));
            // Two seconds apart: each file continues the one before it.
            for (std::uint32_t s = start; s <= start + 690; s += 2)
                ASSERT_TRUE(writer->add_packet(testing::clip_packet("jpeg", s)));
            ASSERT_TRUE(writer->stop());
        }
    }

    QString db() const { return dir.path() + u"/db"_s; }
    QTemporaryDir dir;
};

TEST_F(RecdbTool, CommandsPrintOneJsonObjectInTheRecordingsWallClock)
{
    const QByteArray segment_start = "\"start\": \"2008-05-01 09:00:26\"";
    struct Case
    {
        QStringList args;
        QByteArray out;
    };
    // The expected file names hold the hour in hex, so 10 becomes 0a, and end in the seconds since
    // the full hour, also in hex: 26 is 01a and 626 is 272. The second file begins 600 seconds
    // after the first, yet both files form one interval because the recording runs on across them.
    const QList<Case> cases = {
        {{u"locations"_s}, "{\"locations\": [\"Gate\"]}\n"},
        {{u"segments"_s, u"Gate"_s},
         "{\"segments\": [{\"number\": 1, " + segment_start
             + ", \"end\": \"2008-05-01 10:11:56\", \"dss_first\": 1, \"dss_count\": 1}]}\n"},
        {{u"intervals"_s, u"Gate"_s, u"0"_s},
         "{\"intervals\": [{" + segment_start
             + ", \"end\": \"2008-05-01 09:11:56\", \"kind\": 1, \"video_flags\": 1,"
               " \"audio_flags\": 0}, {\"start\": \"2008-05-01 10:00:26\", \"end\": \"2008-05-01"
               " 10:11:56\", \"kind\": 1, \"video_flags\": 1, \"audio_flags\": 0}]}\n"},
        {{u"intervals"_s, u"Gate"_s, u"0"_s, u"2008-05-01 09:30:00"_s, u"2008-05-01 23:59:59"_s},
         "{\"intervals\": [{\"start\": \"2008-05-01 10:00:26\", \"end\": \"2008-05-01 10:11:56\","
         " \"kind\": 1, \"video_flags\": 1, \"audio_flags\": 0}]}\n"},
        {{u"files"_s, u"Gate"_s, u"0"_s},
         "{\"files\": [{\"path\": \"Gate/0001/200805/0109/Gate0001200805010901a.hgd\", "
             + segment_start
             + ", \"end\": \"2008-05-01 09:10:24\"}, "
               "{\"path\": \"Gate/0001/200805/0109/Gate00012008050109272.hgd\", "
               "\"start\": \"2008-05-01 09:10:26\", \"end\": \"2008-05-01 09:11:56\"}, "
               "{\"path\": \"Gate/0001/200805/010a/Gate0001200805010a01a.hgd\", "
               "\"start\": \"2008-05-01 10:00:26\", \"end\": \"2008-05-01 10:10:24\"}, "
               "{\"path\": \"Gate/0001/200805/010a/Gate0001200805010a272.hgd\", "
               "\"start\": \"2008-05-01 10:10:26\", \"end\": \"2008-05-01 10:11:56\"}]}\n"},
    };
    for (const Case &c : cases) {
        QStringList args = c.args;
        // The database path goes between the command and its other arguments: intervals, path,
        // Gate, 0.
        args.insert(1, db());
        const ToolRun run = run_recdb(args);
        EXPECT_EQ(run.exit_code, 0) << run.err.constData();
        EXPECT_EQ(run.out, c.out);
        // Parsing checks the expected text too: a quoting slip in the table could match byte for
        // byte, but it would not parse.
        EXPECT_TRUE(QJsonDocument::fromJson(run.out).isObject());
    }
    const ToolRun deleted = run_recdb({u"delete"_s, db(), u"Gate"_s});
    EXPECT_EQ(deleted.out, "{\"locations\": []}\n");
}

TEST_F(RecdbTool, MissingOrDamagedInputExitsWithTwoAndOneLine)
{
    QDir().mkpath(dir.path() + u"/bad"_s);
    // An empty location list takes ten bytes; this one is shorter, so the list is found but cannot
    // be read.
    testing::write_bytes(dir.path() + u"/bad/vndp.dbs"_s, "\xff\xff\x00\xff");
    // Gate has a single segment, which the command line counts as 0, so 1 is out of range. No
    // Lobby was recorded.
    for (const QStringList &args : {QStringList{u"locations"_s, dir.path() + u"/absent"_s},
                                    QStringList{u"locations"_s, dir.path() + u"/bad"_s},
                                    QStringList{u"segments"_s, db(), u"Lobby"_s},
                                    QStringList{u"intervals"_s, db(), u"Gate"_s, u"1"_s},
                                    QStringList{u"delete"_s, db(), u"Lobby"_s}}) {
        const ToolRun run = run_recdb(args);
        EXPECT_EQ(run.exit_code, 2) << args.join(u' ').toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.constData();
    }
    // A wrong command line exits with 2 too, with one line that points to --help.
    const ToolRun wrong =
        run_recdb({u"intervals"_s, db(), u"Gate"_s, u"0"_s, u"yesterday"_s, u"today"_s});
    EXPECT_EQ(wrong.exit_code, 2);
    EXPECT_TRUE(wrong.out.isEmpty());
    EXPECT_EQ(wrong.err, "recdb: wrong arguments (see --help)\n");
}

} // namespace
} // namespace vestra
