#include "sim/msgclient/message_client.h"

#include <gtest/gtest.h>

namespace vestra {
namespace {

// The station's stream as TCP hands it over: whole messages come out, the
// rest waits for the next read.
TEST(StationStream, IsCutAtEachPercentBeforeTheNextMessage)
{
    struct Case
    {
        QByteArray stream;
        QList<QByteArray> messages;
        QByteArray rest;
    };
    const QByteArray bell("@\r\n\x04\r\n0100\r\n%");
    const Case cases[] = {
        {{}, {}, {}},
        {bell, {bell}, {}},
        {bell + "@#fire drill%" + bell, {bell, "@#fire drill%", bell}, {}},
        {bell.left(9), {}, bell.left(9)},
        {bell + bell.left(4), {bell}, bell.left(4)},
        // A "%" inside a broadcast text does not end it.
        {"@#50% off%", {"@#50% off%"}, {}},
        {"@#a%@#b", {"@#a%"}, "@#b"},
    };
    for (const Case &c : cases) {
        QByteArray buffer = c.stream;
        EXPECT_EQ(take_station_messages(buffer), c.messages) << c.stream.toHex(' ').constData();
        EXPECT_EQ(buffer, c.rest) << c.stream.toHex(' ').constData();
    }
}

// An overlong message is dropped whether it comes in one read or many, and
// the stream goes on with the message after it.
TEST(StationStream, DropsAMessageLongerThanAnyTheStationSends)
{
    const QByteArray bell("@\r\n\x04\r\n0100\r\n%");
    const QByteArray longest = "@#" + QByteArray(kMaxMessageBytes - 3, 'a') + "%";
    const QByteArray overlong = "@#" + QByteArray(kMaxMessageBytes + 10, 'a') + "%";
    const QByteArray huge = "@#" + QByteArray(3 * kMaxMessageBytes, 'a') + "%";
    const qsizetype past = kMaxMessageBytes + 2;
    const struct
    {
        const char *what;
        QList<QByteArray> reads;
        QList<QByteArray> messages;
        int dropped;
    } cases[] = {
        {"the longest allowed", {longest, bell}, {longest, bell}, 0},
        {"overlong in one read", {overlong + bell}, {bell}, 1},
        {"overlong ending in a later read",
         {overlong.left(1000), overlong.mid(1000) + bell},
         {bell},
         1},
        {"overlong past the limit before its end comes",
         {overlong.left(past), overlong.mid(past, 4), overlong.mid(past + 4), bell},
         {bell},
         1},
        {"three times the limit in pieces",
         {huge.left(past), huge.mid(past, past), huge.mid(2 * past), bell},
         {bell},
         1},
        {"two overlong back to back",
         {overlong + overlong.left(past), overlong.mid(past) + bell},
         {bell},
         2},
    };
    for (const auto &c : cases) {
        StationStream stream;
        QList<QByteArray> messages;
        int dropped = 0;
        for (const QByteArray &read : c.reads) {
            messages += stream.feed(read, &dropped);
            EXPECT_LE(stream.pending(), kMaxMessageBytes) << c.what;
        }
        EXPECT_EQ(messages, c.messages) << c.what;
        EXPECT_EQ(dropped, c.dropped) << c.what;
    }
}

} // namespace
} // namespace vestra
