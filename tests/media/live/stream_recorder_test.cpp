#include "common/clock.h"
#include "media/clip/clip_reader.h"
#include "media/live/stream_recorder.h"
#include "media/recdb/recording_database.h"
#include "tests/media/live/indexed_recordings.h"
#include "tests/support/small_filesystem.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

void append_be(QByteArray &out, quint32 value, int width)
{
    for (int i = width - 1; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xff));
}

// A video packet written out field by field: frame type 0 is a key picture.
// The stamp is local time, there are no motion windows.
QByteArray picture(int frame_type, quint32 stamp, QByteArrayView payload)
{
    QByteArray out;
    append_be(out, quint32(16 + payload.size()), 4);
    out.append("mp4v", 4);
    out.append(char(frame_type << 4));
    out.append('\0');
    out.append(char(0x20)); // local stamp
    append_be(out, 0, 2);
    append_be(out, stamp, 4);
    append_be(out, 0, 2);
    out.append('\0'); // no extension
    out.append(payload);
    return out;
}

// The header a recording of media type 0x11 opens with (one stream, input 1).
const QByteArray one_stream_head = QByteArray::fromHex("0000000d"
                                                       "64626864"
                                                       "00000000"
                                                       "0c40"
                                                       "0000"
                                                       "00"
                                                       "00000000"
                                                       "64617461");

constexpr int one_stream_input_1 = 0x11;
constexpr quint32 first_stamp = 1709791509; // 2024-03-07 06:05:09

class StreamRecorderTest : public ::testing::Test
{
protected:
    // A recorder of what another control passes on, into location Gate of db.
    void start(const QString &db)
    {
        recorder_.set_media_type(one_stream_input_1);
        recorder_.set_folder(db);
        recorder_.set_name(u"Gate"_s);
        ASSERT_TRUE(recorder_.start()) << recorder_.error().toStdString();
    }

    void pass_on(const QByteArray &packet)
    {
        recorder_.write_passed_on(int(packet.size()), packet);
    }

    // The files location Gate of db indexes, whole, in their order.
    static QList<QByteArray> recorded_files(const QString &db)
    {
        QList<QByteArray> files;
        for (const QString &path : indexed_recordings(db, u"Gate"_s)) {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            files.append(file.readAll());
        }
        return files;
    }

    FakeClock clock_{QDateTime(QDate(2024, 3, 7), QTime(6, 5, 9), Qt::UTC)};
    ScopedClock use_clock_{clock_};
    StreamRecorder recorder_{[] { return QByteArray(); }};
    QSignalSpy started_{&recorder_, &StreamRecorder::record_started};
    QSignalSpy failed_{&recorder_, &StreamRecorder::record_failed};
    QTemporaryDir dir_;
};

// Each piece of a recording opens with a key picture: at the start and after
// the stream broke; what comes before it is not recorded.
TEST_F(StreamRecorderTest, EachPieceOpensAtAKeyPicture)
{
    const QString db = dir_.filePath(u"db"_s);
    ASSERT_NO_FATAL_FAILURE(start(db));
    const QByteArray before = picture(1, first_stamp, "before");
    const QByteArray key = picture(0, first_stamp, "key one");
    const QByteArray next = picture(1, first_stamp + 1, "next");
    const QByteArray lost = picture(1, first_stamp + 5, "lost");
    const QByteArray key2 = picture(0, first_stamp + 6, "key two");
    pass_on(before);
    EXPECT_TRUE(started_.isEmpty());
    pass_on(key);
    pass_on(next);
    EXPECT_EQ(started_.size(), 1);
    recorder_.stream_ended();
    pass_on(lost);
    EXPECT_EQ(started_.size(), 1);
    pass_on(key2);
    EXPECT_EQ(started_.size(), 2);
    recorder_.stop();

    EXPECT_EQ(recorded_files(db),
              (QList<QByteArray>{one_stream_head + key + next, one_stream_head + key2}));
}

// What is passed on is recorded only when it is one whole valid packet.
TEST_F(StreamRecorderTest, PassedOnBytesThatAreNoPacketAreLeftOut)
{
    const QString db = dir_.filePath(u"db"_s);
    ASSERT_NO_FATAL_FAILURE(start(db));
    const QByteArray key = picture(0, first_stamp, "key");
    QByteArray unknown_codec = key;
    unknown_codec.replace(4, 4, "xyzw");
    QByteArray size_zero = key;
    size_zero.replace(0, 4, QByteArray(4, '\0'));
    QByteArray size_beyond = key;
    size_beyond[3] = char(size_beyond[3] + 1);
    const struct
    {
        const char *what;
        int length;
        QByteArray data;
    } cases[] = {
        {"nothing", 0, key},
        {"a negative length", -5, key},
        {"a cut packet", int(key.size()) - 1, key},
        {"a packet and more", int(key.size()) + 3, key + "abc"},
        {"fewer bytes than a packet header", 12, key.left(12)},
        {"an unknown codec", int(key.size()), unknown_codec},
        {"size 0", int(key.size()), size_zero},
        {"a size beyond the bytes", int(key.size()), size_beyond},
        {"noise", 64, QByteArray(64, '\xa5')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        recorder_.write_passed_on(c.length, c.data);
        EXPECT_TRUE(started_.isEmpty());
    }
    // Only the first length bytes count.
    recorder_.write_passed_on(int(key.size()), key + "trailing");
    EXPECT_EQ(started_.size(), 1);
    recorder_.stop();
    EXPECT_EQ(recorded_files(db), QList<QByteArray>{one_stream_head + key});
}

// A full disk: said once; the location is opened again no sooner than
// record_retry_ms after the last failure, at a key picture.
TEST_F(StreamRecorderTest, AfterAFailedWriteTriesAgainOnlyWhenTheWaitIsOver)
{
    testing::SmallFilesystem disk(512 * 1024);
    if (!disk.available())
        GTEST_SKIP() << disk.why().toStdString();
    ASSERT_NO_FATAL_FAILURE(start(disk.path(u"db"_s)));
    // One key picture a second, stamped with the clock's time.
    const auto key_at = [&](qint64 ms) {
        clock_.set(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC));
        pass_on(picture(0, quint32(ms / 1000), QByteArray(2000, 'k')));
    };
    qint64 now = current_msecs_since_epoch();
    key_at(now);
    ASSERT_EQ(started_.size(), 1);
    disk.fill();
    for (int i = 0; i < 30 && failed_.isEmpty(); ++i)
        key_at(now += 1000);
    ASSERT_EQ(failed_.size(), 1);
    EXPECT_TRUE(recorder_.recording());
    const qint64 wait = StreamRecorder::record_retry_ms;

    // Still full when the wait is over: the next wait runs from this try.
    key_at(now + wait - 1);
    key_at(now + wait);
    EXPECT_EQ(failed_.size(), 1) << "said once until the recording goes on";
    EXPECT_EQ(started_.size(), 1);
    disk.free();
    key_at(now + 2 * wait - 1);
    EXPECT_EQ(started_.size(), 1) << "a millisecond early";
    key_at(now + 2 * wait);
    EXPECT_EQ(started_.size(), 2);
    EXPECT_EQ(failed_.size(), 1);
}

} // namespace
} // namespace vestra
