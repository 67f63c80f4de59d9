/*
 * Feeds byte chunks to a FrameAssembler and checks which whole frames come out, in what order and
 * when. One helper empties an assembler after a feed; the other runs a list of chunks through a
 * single assembler, so bytes left over from one chunk meet the next. Under the FrameAssembly
 * fixture the clock stands still, which leaves splitting, garbage and damage to look at. The
 * TailWait cases move the clock by hand to pin the 500 ms a started frame may wait for its tail.
 */
#include "common/clock.h"
#include "sim/cardreader/controller_frames.h"
#include "station/link/frame.h"
#include "station/link/frame_assembler.h"

#include <QList>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace vestra {
namespace {

// One chunk can complete several frames, so next_frame is called until it returns an empty
// optional; bytes of an unfinished frame stay in the assembler.
QList<QByteArray> drain(FrameAssembler &assembler)
{
    QList<QByteArray> frames;
    while (auto frame = assembler.next_frame())
        frames.append(*frame);
    return frames;
}

QList<QByteArray> assemble(const QList<QByteArray> &chunks)
{
    FrameAssembler assembler;
    QList<QByteArray> frames;
    for (const QByteArray &chunk : chunks) {
        assembler.feed(chunk);
        frames += drain(assembler);
    }
    return frames;
}

const QByteArray kCard = card_report_frame(1, 0x002A3039, ReaderDirection::entry);
const QByteArray kStatus = status_report_frame(1, 0x01);

// The assembler's tail wait reads the clock; here it stands still.
class FrameAssembly : public ::testing::Test
{
protected:
    FakeClock clock{QDateTime(QDate(2026, 3, 1), QTime(9, 0))};
    // Built from clock, so it must be declared after it: members are constructed in this order.
    ScopedClock use_clock{clock};
};

TEST_F(FrameAssembly, TwoFramesInOneChunkAreBothTaken)
{
    EXPECT_EQ(assemble({kStatus + kCard}), (QList<QByteArray>{kStatus, kCard}));
}

TEST_F(FrameAssembly, FrameSplitAnywhereComesOutOnceWhole)
{
    for (qsizetype cut = 1; cut < kCard.size(); ++cut) {
        FrameAssembler assembler;
        assembler.feed(kCard.left(cut));
        EXPECT_TRUE(drain(assembler).isEmpty()) << cut;
        assembler.feed(kCard.mid(cut) + kStatus.left(3));
        EXPECT_EQ(drain(assembler), QList<QByteArray>{kCard}) << cut;
        EXPECT_EQ(assembler.pending(), 3) << "the next frame's head is kept";
    }
}

TEST_F(FrameAssembly, GarbageAndDamagedFramesAreSkipped)
{
    QByteArray bad_xor = kStatus;
    // The XOR check is the second-last byte and the SUM the last; one flipped bit in the XOR must
    // be enough to drop the frame.
    bad_xor[bad_xor.size() - 2] = static_cast<char>(bad_xor.at(bad_xor.size() - 2) ^ 0x10);
    QByteArray wrong_sum = kCard;
    wrong_sum[wrong_sum.size() - 1] = 0x00;
    const QByteArray five = QByteArray::fromHex("7E03011800"); // too short even if checked

    // A length byte n announces n + 2 bytes in all: 7E 01 means 3, 7E 02 means 4 and 7E 03 means
    // 5. Those bytes are all there, so each false start has to be rejected at once, without the
    // tail wait.
    const QList<QByteArray> got = assemble({QByteArray::fromHex("00FF7E02") + bad_xor, five,
                                            QByteArray::fromHex("7E0113") + wrong_sum + "zz"});
    EXPECT_EQ(got, QList<QByteArray>{wrong_sum}) << "the SUM byte is not examined";
}

struct TimedChunk
{
    qint64 after_ms; // since the previous chunk
    QByteArray bytes;
};

struct TailCase
{
    const char *name;
    QList<TimedChunk> chunks;
    QList<QByteArray> expected;
};

// A card frame whose code bytes 7E 04 00 00 FF FF form a valid frame of
// their own; written out so the fixture does not come from our encoder.
const QByteArray kCardHoldingAFrame = QByteArray::fromHex("7E100100000200"
                                                          "7E040000FFFF"
                                                          "0000008609");
const QByteArray kInnerFrame = QByteArray::fromHex("7E040000FFFF");
// 7E F0 announces a 242-byte frame that never comes.
const QByteArray kStray = QByteArray::fromHex("7EF00102");

void PrintTo(const TailCase &c, std::ostream *os)
{
    *os << c.name;
}

class TailWait : public ::testing::TestWithParam<TailCase>
{};

TEST_P(TailWait, PendingFrameIsGivenUpOnlyAfterItsTailIsOverdue)
{
    // Starting 200 ms before midnight makes the waits of 499 and 500 ms run into the next day.
    FakeClock clock(QDateTime(QDate(2026, 3, 1), QTime(23, 59, 59, 800)));
    const ScopedClock use(clock);
    FrameAssembler assembler;
    QList<QByteArray> frames;
    for (const TimedChunk &chunk : GetParam().chunks) {
        clock.advance_ms(chunk.after_ms);
        assembler.feed(chunk.bytes);
        frames += drain(assembler);
    }
    EXPECT_EQ(frames, GetParam().expected);
}

// An empty chunk adds no bytes and only gives the assembler another look at the clock. left(13)
// ends right after the inner frame, so the outer one still has its 5-byte tail to come. In the
// fourth case 300 + 200 ms count from the stray start: the card bytes arriving in between do not
// restart the wait.
INSTANTIATE_TEST_SUITE_P(
    Cases, TailWait,
    ::testing::Values(TailCase{"card split where its code looks like a frame",
                               {{0, kCardHoldingAFrame.left(13)},
                                {499, kCardHoldingAFrame.mid(13)}},
                               {kCardHoldingAFrame}},
                      TailCase{"card whose tail is overdue: the frame inside it is taken",
                               {{0, kCardHoldingAFrame.left(13)}, {500, {}}},
                               {kInnerFrame}},
                      TailCase{"stray start holds frames back while its tail may come",
                               {{0, kStray + kStatus + kCard}, {499, {}}},
                               {}},
                      TailCase{"stray start gives way after the wait",
                               {{0, kStray + kStatus}, {300, kCard}, {200, {}}},
                               {kStatus, kCard}},
                      TailCase{"a lone start byte waits too",
                               {{0, QByteArray::fromHex("7E")}, {400, kStatus.mid(1)}},
                               {kStatus}}),
    [](const auto &param_info) {
        QString name = QString::fromLatin1(param_info.param.name);
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
        return name.toStdString();
    });

TEST_F(FrameAssembly, StartByteInsideDataDoesNotCutAFrame)
{
    // This code puts 7E into the frame's data three times, so some cuts fall right beside a false
    // start.
    const QByteArray card = card_report_frame(1, 0x7E0D7E7E, ReaderDirection::exit);
    for (qsizetype cut = 1; cut < card.size(); ++cut)
        EXPECT_EQ(assemble({card.left(cut), card.mid(cut)}), QList<QByteArray>{card}) << cut;
}

} // namespace
} // namespace vestra
