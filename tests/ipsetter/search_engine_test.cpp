#include "ipsetter/engine/search_engine.h"

#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>

#include <gtest/gtest.h>

namespace vestra {
namespace {

// The test plays the device on loopback: it answers each search request
// with a reply carrying a wrong identifier, one with a byte over, one longer
// than any reply, and the right one.
TEST(SearchEngine, HandsOnlyMatchingRepliesAndAcknowledgesThem)
{
    QUdpSocket device;
    ASSERT_TRUE(device.bind(QHostAddress::LocalHost, 0));
    SearchEngine engine({QHostAddress::LocalHost, 0, QHostAddress::LocalHost, device.localPort()});
    ASSERT_TRUE(engine.start());
    QSignalSpy results(&engine, &SearchEngine::result);
    engine.queue(SearchEngine::kSearch);

    ASSERT_TRUE(QTest::qWaitFor([&] { return device.hasPendingDatagrams(); }, 5000));
    const QNetworkDatagram request = device.receiveDatagram();
    ASSERT_EQ(request.data().size(), 5);
    EXPECT_EQ(request.data()[0], '\x01');
    const QByteArray id = request.data().mid(1);
    QByteArray wrong_id = id;
    wrong_id[0] = static_cast<char>(wrong_id[0] ^ 0x55);
    const QByteArray items = QByteArray::fromHex("010a") + QByteArray("IP7134-lab")
                             + QByteArray::fromHex("02060002d1000009"
                                                   "0304c0a83209");
    const auto send = [&](const QByteArray &datagram) {
        device.writeDatagram(datagram, request.senderAddress(), quint16(request.senderPort()));
    };
    send(QByteArray::fromHex("02") + wrong_id + items);
    send(QByteArray::fromHex("02") + id + items + QByteArray::fromHex("01"));
    send(QByteArray::fromHex("02") + id + items + QByteArray::fromHex("04ff")
         + QByteArray(255, 'x'));
    send(QByteArray::fromHex("02") + id + items);

    ASSERT_TRUE(QTest::qWaitFor([&] { return results.size() == 1; }, 5000));
    const auto reply = results[0][0].value<SearchReply>();
    EXPECT_EQ(reply.server_name, QStringLiteral("IP7134-lab"));
    EXPECT_EQ(ipv4_text(reply.address), QStringLiteral("192.168.50.9"));

    // Two more requests of the search, then the acknowledgement.
    QByteArrayList seen;
    (void)QTest::qWaitFor(
        [&] {
            while (device.hasPendingDatagrams())
                seen.append(device.receiveDatagram().data());
            return seen.contains(QByteArray::fromHex("03") + id);
        },
        5000);
    EXPECT_EQ(seen.count(QByteArray::fromHex("01") + id), 2);
    EXPECT_EQ(seen.count(QByteArray::fromHex("03") + id), 1);
    QTest::qWait(300);
    EXPECT_EQ(results.size(), 1);
}

TEST(SearchEngine, FullQueueDropsCommands)
{
    QUdpSocket device;
    ASSERT_TRUE(device.bind(QHostAddress::LocalHost, 0));
    SearchEngine engine({QHostAddress::LocalHost, 0, QHostAddress::LocalHost, device.localPort()});
    ASSERT_TRUE(engine.start());
    // The worker takes one command, then waits for a reply: twelve more
    // queued at once leave ten in the queue and lose two. The device answers
    // every request with junk so that the worker never waits long.
    engine.queue(SearchEngine::kSearch);
    ASSERT_TRUE(QTest::qWaitFor([&] { return device.hasPendingDatagrams(); }, 5000));
    for (int i = 0; i < 12; ++i)
        engine.queue(SearchEngine::kSearch);
    QSet<QByteArray> ids;
    (void)QTest::qWaitFor(
        [&] {
            while (device.hasPendingDatagrams()) {
                const QNetworkDatagram request = device.receiveDatagram();
                ids.insert(request.data());
                device.writeDatagram("junk", request.senderAddress(),
                                     quint16(request.senderPort()));
            }
            return false;
        },
        6000);
    EXPECT_EQ(ids.size(), 1 + 10);
}

} // namespace
} // namespace vestra
