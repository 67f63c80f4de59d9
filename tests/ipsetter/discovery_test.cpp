/*
 * Feeds hand-made DHCP messages and search replies straight into Discovery and checks the server
 * table, the count of devices still waited for and the timer that repeats searches. DHCP ports
 * stay closed in the fixture, so the handlers get only what a test passes them. Searches do leave
 * through the engine, and a loopback socket counts the ones that arrive. Rows are keyed by MAC
 * address, so the order of messages within a test matters: each one changes the row the last one
 * left. The final test needs no network and checks how a row's cells decide what a selection
 * allows.
 */
#include "ipsetter/engine/discovery.h"
#include "ipsetter/engine/selection.h"
#include "tests/ipsetter/dhcp_bytes.h"

#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>

#include "tests/ipsetter/text_list.h"

#include <gtest/gtest.h>

namespace vestra {
namespace {

using testing::text_list;

using testing::dhcp_bytes;
using testing::host_name_option;

const QList<LocalSubnet> kSubnets{{{192, 168, 50, 1}, {255, 255, 255, 0}}};

QStringList cells(const ServerTable &table, int row)
{
    return QStringList(table.row(row).cells.begin(), table.row(row).cells.end());
}

// A discovery whose search engine asks a device port on loopback, where
// the test listens for the requests.
class DiscoveryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Port 0 lets the system pick a free port, so this has to come before localPort() is read
        // for the search settings below.
        ASSERT_TRUE(device.bind(QHostAddress::LocalHost, 0));
        DiscoveryPorts ports;
        ports.dhcp_server.reset();
        ports.dhcp_client.reset();
        ports.search = {QHostAddress::LocalHost, 0, QHostAddress::LocalHost, device.localPort()};
        discovery.start(ports);
    }

    // Search requests that reached the device port, waiting up to wait_ms
    // for `expected` of them (the engine looks at its queue between waits
    // of up to 2 s for replies).
    int requests_seen(int expected, int wait_ms = 3000)
    {
        int seen = 0;
        const auto take = [&] {
            while (device.hasPendingDatagrams())
                if (device.receiveDatagram().data().startsWith('\x01'))
                    ++seen;
            // With expected 0 this never reports success, so the wait runs its full length. That
            // is what lets a caller show that nothing more arrives.
            return seen >= expected && expected > 0;
        };
        // After a timeout, one last look counts datagrams that came in since the previous poll.
        if (!QTest::qWaitFor(take, wait_ms))
            take();
        return seen;
    }

    // Declared before discovery, so it is destroyed after it and the port stays open as long as
    // the engine may send.
    QUdpSocket device;
    Discovery discovery{kSubnets};
};

TEST_F(DiscoveryTest, DeviceWithoutDhcpServerIsListedFromItsRequest)
{
    const QByteArray old_firmware =
        dhcp_bytes(1, "0002d1000001", "00000000", "00000000", host_name_option("IP3133-ACME-0101"));
    discovery.handle_dhcp_request(old_firmware);
    ASSERT_EQ(discovery.table().rowCount(), 1);
    EXPECT_EQ(cells(discovery.table(), 0),
              text_list({"00-02-D1-00-00-01", "0.0.0.0", "No", "0.0.0.0", "0.0.0.0", "0.0.0.0",
                         "0.0.0.0", "Yes", "", "No", "ACME"}));
    // This firmware is not waited for, so the row says "No" at once, yet hearing the device still
    // sends one search.
    EXPECT_EQ(discovery.pending_count(), 0);
    EXPECT_EQ(requests_seen(SearchEngine::kRequestsPerSearch), SearchEngine::kRequestsPerSearch);

    const QByteArray new_firmware =
        dhcp_bytes(1, "0002d1000002", "00000000", "00000000", host_name_option("VS2402-Beta-0300"));
    discovery.handle_dhcp_request(new_firmware);
    ASSERT_EQ(discovery.table().rowCount(), 2);
    // The newer firmware is expected to answer a search, so its row shows dashes and counts as
    // pending until it does.
    EXPECT_EQ(discovery.table().row(1)[kColAssigned], QStringLiteral("------"));
    EXPECT_EQ(discovery.table().row(1)[kColWireless], QStringLiteral("No"));
    EXPECT_EQ(discovery.pending_count(), 1);
    EXPECT_EQ(requests_seen(SearchEngine::kRequestsPerSearch), SearchEngine::kRequestsPerSearch);

    // Heard again while waiting: nothing changes, no further search.
    discovery.handle_dhcp_request(new_firmware);
    EXPECT_EQ(discovery.table().rowCount(), 2);
    EXPECT_EQ(discovery.pending_count(), 1);
    // Waits the full 500 ms; a second search for a device already pending would show up here.
    EXPECT_EQ(requests_seen(0, 500), 0);
}

TEST_F(DiscoveryTest, DropsForeignDevicesAndOtherSubnets)
{
    discovery.handle_dhcp_request(dhcp_bytes(1, "0002d2000001", "00000000", "00000000", {}));
    discovery.handle_dhcp_request(dhcp_bytes(1, "0002d1000001", "0a000005", "00000000", {}));
    discovery.handle_dhcp_reply(dhcp_bytes(2, "0002d1000001", "00000000", "0a000005", {}));
    EXPECT_EQ(discovery.table().rowCount(), 0);

    QSignalSpy errors(&discovery, &Discovery::error);
    discovery.handle_dhcp_request(dhcp_bytes(1, "0002d1000001", "ffffffff", "00000000", {}));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0][0].toString(), QStringLiteral("Convert IP failed"));
    EXPECT_EQ(discovery.table().rowCount(), 0);
}

TEST_F(DiscoveryTest, SearchAnswersAndDhcpRepliesShareOneRowPerDevice)
{
    SearchReply reply;
    reply.server_name = QStringLiteral("IP7134-hall");
    reply.mac = {0x00, 0x02, 0xd1, 0, 0, 3};
    reply.address = {192, 168, 50, 30};
    discovery.handle_search_result(reply);
    ASSERT_EQ(discovery.table().rowCount(), 1);
    // A search answer proves the device has its address, so Assigned is "Yes" straight away. The
    // four network settings and the brand stay blank until a DHCP message supplies them.
    EXPECT_EQ(cells(discovery.table(), 0), text_list({"00-02-D1-00-00-03", "192.168.50.30", "Yes",
                                                      "", "", "", "", "Yes", "", "Yes", ""}));

    // The same device restarting: its request puts it back to waiting.
    discovery.handle_dhcp_request(dhcp_bytes(1, "0002d1000003", "c0a8321e", "00000000",
                                             host_name_option("IP7134-Gamma-0400")));
    ASSERT_EQ(discovery.table().rowCount(), 1);
    EXPECT_EQ(discovery.table().row(0)[kColAssigned], QStringLiteral("------"));
    EXPECT_EQ(discovery.table().row(0)[kColBrand], QStringLiteral("Gamma"));
    EXPECT_EQ(discovery.pending_count(), 1);

    // Its acknowledgement is ignored now that the row has a brand.
    const QByteArray ack_options = QByteArray::fromHex("350105"
                                                       "0104ffffff00"
                                                       "0304c0a83201");
    discovery.handle_dhcp_reply(dhcp_bytes(2, "0002d1000003", "00000000", "c0a83263", ack_options));
    EXPECT_EQ(discovery.table().row(0)[kColCurrentIp], QStringLiteral("192.168.50.30"));

    // Its search answer confirms it.
    discovery.handle_search_result(reply);
    EXPECT_EQ(discovery.table().row(0)[kColAssigned], QStringLiteral("Yes"));
    EXPECT_EQ(discovery.pending_count(), 0);
    EXPECT_EQ(discovery.table().rowCount(), 1);

    // A reply for a device of another vendor lists nothing.
    reply.mac = {0x00, 0x11, 0x22, 0, 0, 3};
    discovery.handle_search_result(reply);
    EXPECT_EQ(discovery.table().rowCount(), 1);
}

TEST_F(DiscoveryTest, AcknowledgementFillsTheRowAndStartsTheResearchTimer)
{
    const QByteArray ack_options = QByteArray::fromHex("350105"
                                                       "0104ffffff00"
                                                       "0304c0a83201"
                                                       "0608c0a83202c0a83203");
    // First heard through the DHCP server's acknowledgement.
    discovery.handle_dhcp_reply(dhcp_bytes(2, "0002d1000004", "00000000", "c0a83228", ack_options));
    ASSERT_EQ(discovery.table().rowCount(), 1);
    // With no host name option in the acknowledgement, the wireless and brand cells stay blank.
    // Option 6 holds two addresses, which fill the last two settings cells.
    EXPECT_EQ(cells(discovery.table(), 0),
              text_list({"00-02-D1-00-00-04", "192.168.50.40", "No", "255.255.255.0",
                         "192.168.50.1", "192.168.50.2", "192.168.50.3", "", "", "", ""}));
    EXPECT_FALSE(discovery.research_running());

    // A row of a device that supports searches, with no brand yet.
    SearchReply reply;
    reply.mac = {0x00, 0x02, 0xd1, 0, 0, 5};
    reply.address = {192, 168, 50, 50};
    discovery.handle_search_result(reply);
    // An offer (type 2) moves the address and clears the settings.
    discovery.handle_dhcp_reply(dhcp_bytes(2, "0002d1000005", "00000000", "c0a83233",
                                           QByteArray::fromHex("350102"
                                                               "0104ffffff00")));
    // Cells 1 to 6 run from the address to the second name server. The offer's mask is not taken
    // over: the address moves from .50 to .51, but the mask reads 0.0.0.0.
    EXPECT_EQ(cells(discovery.table(), 1).mid(1, 6),
              text_list({"192.168.50.51", "Yes", "0.0.0.0", "0.0.0.0", "0.0.0.0", "0.0.0.0"}));
    EXPECT_FALSE(discovery.research_running());
    // An acknowledgement for a row that exists and has no brand fills in the settings, puts the
    // row back to waiting and starts the timer. The new row further up did not start it.
    discovery.handle_dhcp_reply(dhcp_bytes(2, "0002d1000005", "00000000", "c0a83234", ack_options));
    EXPECT_EQ(discovery.table().row(1)[kColAssigned], QStringLiteral("------"));
    EXPECT_EQ(discovery.table().row(1)[kColSubnet], QStringLiteral("255.255.255.0"));
    ASSERT_TRUE(discovery.research_running());
    // The starting period is only known to lie in a range, so the checks below are worked out from
    // the value read here.
    const int first_period = discovery.research_period_ms();
    EXPECT_GE(first_period, 1500);
    EXPECT_LT(first_period, 3000);

    // Each tick doubles the period and searches; the eleventh stops it.
    requests_seen(0, 0);
    for (int tick = 1; tick <= 10; ++tick) {
        // Called directly, so the test does not sit through the periods. Starting from 1500 ms,
        // tick 1 gives 3000 and tick 10 gives 1536000, over 25 minutes.
        discovery.research_tick();
        EXPECT_EQ(discovery.research_ticks(), tick);
        EXPECT_EQ(discovery.research_period_ms(), first_period << tick);
    }
    EXPECT_TRUE(discovery.research_running());
    discovery.research_tick();
    EXPECT_FALSE(discovery.research_running());
    EXPECT_EQ(discovery.research_ticks(), 0);
    // At least, not exactly: ten ticks asked for searches, and more than one may have arrived by
    // now.
    EXPECT_GE(requests_seen(SearchEngine::kRequestsPerSearch), SearchEngine::kRequestsPerSearch);
}

TEST(Selection, ClickRulesFollowTheAssignedColumn)
{
    EXPECT_EQ(selection_view(nullptr).selected_text, QStringLiteral("None"));
    ServerRow row;
    row[kColSeriesNumber] = QStringLiteral("00-02-D1-00-00-01");
    row[kColCurrentIp] = QStringLiteral("0.0.0.0");
    row[kColWireless] = QStringLiteral("Yes");
    row[kColAssigned] = QStringLiteral("No");
    // "No" means the device can be given an address but has no page to link to yet.
    SelectionView view = selection_view(&row);
    EXPECT_TRUE(view.set_enabled);
    EXPECT_FALSE(view.link_enabled);
    EXPECT_TRUE(view.selected_wireless);
    EXPECT_EQ(view.selected_text, QStringLiteral("00-02-D1-00-00-01"));
    row[kColAssigned] = QStringLiteral("------");
    view = selection_view(&row);
    EXPECT_FALSE(view.set_enabled);
    EXPECT_FALSE(view.link_enabled);
    // While the row is waiting, this message takes the place of the MAC address and both actions
    // are off.
    EXPECT_EQ(view.selected_text, QStringLiteral("This server has already been assigned IP"));
    row[kColAssigned] = QStringLiteral("Yes");
    row[kColCurrentIp] = QStringLiteral("192.168.50.9");
    view = selection_view(&row);
    EXPECT_TRUE(view.link_enabled);
    EXPECT_EQ(view.ip_text, QStringLiteral("192.168.50.9"));
}

} // namespace
} // namespace vestra
