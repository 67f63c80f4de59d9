/*
 * Keeps the server list from three sources: DHCP requests of starting devices, DHCP replies to
 * them, and replies to the search protocol. Each handler checks the vendor prefix and looks the
 * device up by its MAC text, so a later report changes the existing row instead of adding one. A
 * device with DRM support is listed as waiting until a search reply sets it to yes. A DHCP
 * acknowledgement for such a device can start a timer that repeats the search at growing
 * intervals. Searches have no effect until start has set up the engine.
 */
#include "ipsetter/engine/discovery.h"

#include "ipsetter/codec/device_traits.h"
#include "ipsetter/codec/dhcp_message.h"

#include <QRandomGenerator>
#include <QUdpSocket>

namespace vestra {

namespace {

constexpr int kResearchBaseMs = 1500;
constexpr int kResearchMaxTicks = 10;
const Ipv4Bytes kNoAddress{};
const Ipv4Bytes kAllOnes{255, 255, 255, 255};

QString yes_no(bool value)
{
    return QLatin1StringView(value ? kYes : kNo);
}

} // namespace

Discovery::Discovery(QList<LocalSubnet> subnets, QObject *parent)
    : QObject(parent)
    , subnets_(std::move(subnets))
{
    // Single shot, because research_tick arms the next interval itself with a new period.
    research_timer_.setSingleShot(true);
    connect(&research_timer_, &QTimer::timeout, this, &Discovery::research_tick);
}

Discovery::~Discovery() = default;

void Discovery::start(const DiscoveryPorts &ports)
{
    bind_dhcp(ports.dhcp_server, &Discovery::handle_dhcp_request);
    bind_dhcp(ports.dhcp_client, &Discovery::handle_dhcp_reply);
    engine_ = std::make_unique<SearchEngine>(ports.search);
    // The engine emits results on its worker thread. The automatic connection queues them to this
    // object's thread, so the table is not touched from the worker.
    connect(engine_.get(), &SearchEngine::result, this, &Discovery::handle_search_result);
    QString failure;
    if (!engine_->start(&failure)) {
        emit error(QStringLiteral("The error code is  : %1").arg(failure),
                   QStringLiteral("bind(sock) failed"));
        // Without an engine queue_search does nothing, while the DHCP sockets go on listening.
        engine_.reset();
    }
}

void Discovery::bind_dhcp(std::optional<quint16> port, void (Discovery::*handler)(QByteArrayView))
{
    if (!port)
        return;
    auto *bound = new QUdpSocket(this);
    // ShareAddress lets another program use the same port where the platform allows it.
    if (!bound->bind(QHostAddress::AnyIPv4, *port, QUdpSocket::ShareAddress)) {
        emit error(QStringLiteral("The error code is  : %1").arg(int(bound->error())),
                   QStringLiteral("bind(sock) failed"));
        delete bound;
        return;
    }
    connect(bound, &QUdpSocket::readyRead, this, [this, bound, handler] {
        // One readyRead can stand for several datagrams, so the loop reads until none is left;
        // stopping after one could leave the others waiting for the next arrival.
        while (bound->hasPendingDatagrams()) {
            QByteArray datagram(kDhcpMaxDatagram, '\0');
            const qint64 size = bound->readDatagram(datagram.data(), datagram.size());
            // Empty datagrams and failed reads are skipped. Truncating removes the unused zero
            // bytes, so the handler sees only what was received.
            if (size > 0) {
                datagram.truncate(size);
                (this->*handler)(datagram);
            }
        }
    });
}

void Discovery::search()
{
    table_.clear();
    pending_count_ = 0; // the rows it counted are gone
    queue_search();
}

void Discovery::queue_search()
{
    if (engine_)
        engine_->queue(SearchEngine::kSearch);
}

bool Discovery::address_acceptable(const Ipv4Bytes &address)
{
    if (address == kAllOnes) {
        // The all-ones address names no host: refuse it as a failed conversion.
        emit error(QStringLiteral("Convert IP failed"), QStringLiteral("Error"));
        return false;
    }
    // All zeros passes because a starting device may have no address yet; every other address must
    // lie in a local subnet.
    return address == kNoAddress || in_local_subnet(address, subnets_);
}

void Discovery::handle_dhcp_request(QByteArrayView datagram)
{
    const auto message = parse_dhcp_message(datagram);
    if (!message || !has_vendor_prefix(message->hardware)
        || !address_acceptable(message->client_address))
        return;
    const DeviceTraits traits =
        device_traits(message->host_name ? std::optional(QString::fromLatin1(*message->host_name))
                                         : std::nullopt);
    const QString assigned = QLatin1StringView(traits.drm_support ? kWaiting : kNo);
    const QString mac = mac_text(message->hardware);
    if (const auto listed = table_.find(mac)) {
        // Only a device that had its address and is starting again changes.
        if (table_.row(*listed)[kColAssigned] != QLatin1StringView(kYes))
            return;
        table_.set_cell(*listed, kColAssigned, assigned);
        table_.set_cell(*listed, kColDrmSupport, yes_no(traits.drm_support));
        table_.set_cell(*listed, kColBrand, traits.brand);
        // The row has gone from yes back to waiting, so it is pending again; handle_search_result
        // takes one off when it answers.
        if (traits.drm_support)
            ++pending_count_;
        return;
    }
    ServerRow row;
    row[kColSeriesNumber] = mac;
    row[kColCurrentIp] = ipv4_text(message->client_address);
    row[kColAssigned] = assigned;
    for (const int column : {kColSubnet, kColGateway, kColDns1, kColDns2})
        row[column] = ipv4_text(kNoAddress);
    row[kColWireless] = yes_no(traits.wireless);
    row[kColDrmSupport] = yes_no(traits.drm_support);
    row[kColBrand] = traits.brand;
    table_.add(row);
    if (traits.drm_support)
        ++pending_count_;
    // The reply to this search finds the row just added and sets its address and yes. Listed
    // devices have returned above and queue no search.
    queue_search();
}

void Discovery::handle_dhcp_reply(QByteArrayView datagram)
{
    const auto message = parse_dhcp_message(datagram);
    // A client that renews its lease puts its present address in the client address field; only
    // replies to a client without one are used.
    if (!message || !has_vendor_prefix(message->hardware) || message->client_address != kNoAddress
        || !address_acceptable(message->offered_address))
        return;
    // The mask, router and DNS servers are taken from an acknowledgement only. For another type,
    // such as an offer, those columns show all zeros while the offered address is still listed.
    const bool ack = message->message_type == kDhcpAck;
    const Ipv4Bytes settings[] = {
        ack ? message->subnet_mask : kNoAddress, ack ? message->router : kNoAddress,
        ack ? message->dns1 : kNoAddress, ack ? message->dns2 : kNoAddress};
    const int setting_columns[] = {kColSubnet, kColGateway, kColDns1, kColDns2};
    const QString mac = mac_text(message->hardware);
    const auto listed = table_.find(mac);
    if (!listed) {
        ServerRow row;
        row[kColSeriesNumber] = mac;
        row[kColCurrentIp] = ipv4_text(message->offered_address);
        row[kColAssigned] = QLatin1StringView(kNo);
        for (int i = 0; i < 4; ++i)
            row[setting_columns[i]] = ipv4_text(settings[i]);
        table_.add(row);
        return;
    }
    // Neither this handler nor handle_search_result writes a brand, so a filled cell comes from a
    // DHCP request, and such a row is left as it is.
    if (!table_.row(*listed)[kColBrand].isEmpty())
        return;
    table_.set_cell(*listed, kColCurrentIp, ipv4_text(message->offered_address));
    // The device waits again until a search reaches it at the acknowledged address. A timer
    // already running is not restarted, which would set its period back to the short first one.
    if (ack && table_.row(*listed)[kColDrmSupport] == QLatin1StringView(kYes)) {
        table_.set_cell(*listed, kColAssigned, QLatin1StringView(kWaiting));
        if (!research_running_)
            start_research_timer();
    }
    for (int i = 0; i < 4; ++i)
        table_.set_cell(*listed, setting_columns[i], ipv4_text(settings[i]));
}

void Discovery::handle_search_result(const SearchReply &reply)
{
    if (!has_vendor_prefix(reply.mac))
        return;
    const QString mac = mac_text(reply.mac);
    const QString model = model_of_server_name(reply.server_name);
    if (const auto listed = table_.find(mac)) {
        if (pending_count_ < 1)
            stop_research_timer();
        table_.set_cell(*listed, kColCurrentIp, ipv4_text(reply.address));
        // Only a waiting row lowers the count; the cell becomes yes just below, so repeated
        // replies from one device are counted once.
        if (table_.row(*listed)[kColAssigned] == QLatin1StringView(kWaiting))
            --pending_count_;
        table_.set_cell(*listed, kColAssigned, QLatin1StringView(kYes));
        // A device that answers the search is listed with DRM support, whatever its host name gave
        // before.
        table_.set_cell(*listed, kColDrmSupport, QLatin1StringView(kYes));
        return;
    }
    ServerRow row;
    row[kColSeriesNumber] = mac;
    row[kColCurrentIp] = ipv4_text(reply.address);
    row[kColAssigned] = QLatin1StringView(kYes);
    row[kColWireless] = yes_no(search_model_wireless(model));
    row[kColDrmSupport] = QLatin1StringView(kYes);
    table_.add(row);
}

void Discovery::start_research_timer()
{
    research_running_ = true;
    research_ticks_ = 0;
    // bounded() gives 0 to 1499, so the first period is 1500 to 2999 ms.
    research_period_ms_ =
        kResearchBaseMs + static_cast<int>(QRandomGenerator::global()->bounded(kResearchBaseMs));
    research_timer_.start(research_period_ms_);
}

void Discovery::stop_research_timer()
{
    research_timer_.stop();
    research_ticks_ = 0;
    research_running_ = false;
}

void Discovery::research_tick()
{
    ++research_ticks_;
    // Doubling comes before the restart: after a first period of 2000 ms the next waits are 4000
    // and 8000 ms.
    research_period_ms_ *= 2;
    queue_search();
    research_timer_.start(research_period_ms_);
    // This test must follow the restart above, because stopping also cancels the interval just
    // armed.
    if (research_ticks_ > kResearchMaxTicks)
        stop_research_timer();
}

} // namespace vestra
