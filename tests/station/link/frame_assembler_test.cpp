#include "sim/cardreader/controller_frames.h"
#include "station/link/frame.h"
#include "station/link/frame_assembler.h"

#include <QList>

#include <gtest/gtest.h>

namespace vestra {
namespace {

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

TEST(FrameAssembler, TwoFramesInOneChunkAreBothTaken)
{
    EXPECT_EQ(assemble({kStatus + kCard}), (QList<QByteArray>{kStatus, kCard}));
}

TEST(FrameAssembler, FrameSplitAnywhereComesOutOnceWhole)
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

TEST(FrameAssembler, GarbageAndDamagedFramesAreSkipped)
{
    QByteArray bad_xor = kStatus;
    bad_xor[bad_xor.size() - 2] = static_cast<char>(bad_xor.at(bad_xor.size() - 2) ^ 0x10);
    QByteArray wrong_sum = kCard;
    wrong_sum[wrong_sum.size() - 1] = 0x00;
    const QByteArray five = QByteArray::fromHex("7E03011800"); // too short even if checked

    const QList<QByteArray> got = assemble({QByteArray::fromHex("00FF7E") + bad_xor, five,
                                            QByteArray::fromHex("7E0113") + wrong_sum + "zz"});
    EXPECT_EQ(got, QList<QByteArray>{wrong_sum}) << "the SUM byte is not examined";
}

TEST(FrameAssembler, StrayStartWithLargeLengthDoesNotHoldBackLaterFrames)
{
    // 7E F0 announces a 242-byte frame; the real frames behind it must come
    // through without waiting for 242 bytes.
    const QList<QByteArray> got = assemble({QByteArray::fromHex("7EF00102"), kStatus, kCard});
    EXPECT_EQ(got, (QList<QByteArray>{kStatus, kCard}));
}

TEST(FrameAssembler, StartByteInsideDataDoesNotCutAFrame)
{
    const QByteArray card = card_report_frame(1, 0x7E0D7E7E, ReaderDirection::exit);
    for (qsizetype cut = 1; cut < card.size(); ++cut)
        EXPECT_EQ(assemble({card.left(cut), card.mid(cut)}), QList<QByteArray>{card}) << cut;
}

} // namespace
} // namespace vestra
