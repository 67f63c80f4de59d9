#pragma once

#include "ipsetter/codec/search_protocol.h"
#include "ipsetter/engine/local_subnets.h"
#include "ipsetter/engine/search_engine.h"
#include "ipsetter/engine/server_table.h"

#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>

class QUdpSocket;

namespace vestra {

// Ports left empty are not listened to (tests feed their datagrams directly).
struct DiscoveryPorts
{
    std::optional<quint16> dhcp_server = 67; // requests of starting devices
    std::optional<quint16> dhcp_client = 68; // a DHCP server's replies to them
    SearchEndpoints search;
};

// Finds devices: overhears their DHCP traffic, runs the search engine and
// keeps the server list by the rules of each path. Lives on the window's
// thread; every list change happens there.
class Discovery : public QObject
{
    Q_OBJECT
public:
    explicit Discovery(QList<LocalSubnet> subnets, QObject *parent = nullptr);
    ~Discovery() override;

    ServerTable &table() { return table_; }
    const ServerTable &table() const { return table_; }

    // Binds the DHCP ports and starts the search engine. Every failure is
    // reported through error() and the rest goes on.
    void start(const DiscoveryPorts &ports = {});

    // "Search": all rows go and a search is queued.
    void search();
    void queue_search();

    // The arrivals of each path, public so tests feed them directly.
    void handle_dhcp_request(QByteArrayView datagram);
    void handle_dhcp_reply(QByteArrayView datagram);
    void handle_search_result(const vestra::SearchReply &reply);

    // research_timer: each tick doubles the period and searches again, up
    // to ten ticks.
    void research_tick();
    bool research_running() const { return research_running_; }
    int research_period_ms() const { return research_period_ms_; }
    int research_ticks() const { return research_ticks_; }
    int pending_count() const { return pending_count_; }

signals:
    void error(const QString &text, const QString &caption);

private:
    void bind_dhcp(std::optional<quint16> port, void (Discovery::*handler)(QByteArrayView));
    bool address_acceptable(const Ipv4Bytes &address);
    void start_research_timer();
    void stop_research_timer();

    QList<LocalSubnet> subnets_;
    ServerTable table_;
    std::unique_ptr<SearchEngine> engine_;
    QTimer research_timer_;
    int pending_count_ = 0;
    int research_ticks_ = 0;
    int research_period_ms_ = 0;
    bool research_running_ = false;
};

} // namespace vestra
