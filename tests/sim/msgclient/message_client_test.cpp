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

} // namespace
} // namespace vestra
