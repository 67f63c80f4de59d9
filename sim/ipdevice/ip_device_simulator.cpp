/*
 * Plays one network video server on a Linux interface, using UDP sockets, a packet socket, the ip
 * command and a child FTP server. start() opens these in turn, and from then on timers, socket
 * signals and console commands drive the object from the Qt event loop. address_ and restarting_
 * are the shared state: they decide whether searches are answered, whether an echo request may set
 * the address and whether DHCP requests repeat. A changed config.ini or a reboot command leads
 * through restart() to come_back() after a timed silence.
 */
#include "sim/ipdevice/ip_device_simulator.h"

#include "ipsetter/codec/device_traits.h"
#include "sim/ipdevice/device_packets.h"

#include <QDir>
#include <QFile>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QUdpSocket>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vestra {

namespace {

// A changed, non-empty config.ini is taken when two polls in a row read the same bytes, so about
// 250 to 500 ms after the last write. A shorter period would more easily mistake a pause in an
// upload for its end.
constexpr int kConfigPollMs = 250;

// A UDP socket on the device's interface that may broadcast before the
// device has any address.
int broadcast_socket(const QString &interface, quint16 port, QString *error)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    const int on = 1;
    const QByteArray name = interface.toLocal8Bit();
    // The zeroed structure leaves the local address at INADDR_ANY, so the bind works while the
    // interface has no address.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    // The chain stops at the first call that fails, so errno still belongs to that call when the
    // message is built. SO_BROADCAST is required before sending to the broadcast address, and
    // SO_BINDTODEVICE ties the traffic to this interface even with no route set up.
    if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0
        || ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0
        || ::setsockopt(fd, SOL_SOCKET, SO_BINDTODEVICE, name.constData(),
                        static_cast<socklen_t>(name.size()))
               != 0
        || ::bind(fd, reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0) {
        *error = QStringLiteral("UDP port %1 on %2: %3")
                     .arg(port)
                     .arg(interface, QString::fromLocal8Bit(std::strerror(errno)));
        // The message is built before this close, which could overwrite errno. The descriptor is
        // negative when socket() itself failed.
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

void broadcast(int fd, quint16 port, const QByteArray &datagram)
{
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    // The limited broadcast address needs no knowledge of a subnet, which the device lacks before
    // it has an address.
    target.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    ::sendto(fd, datagram.constData(), static_cast<size_t>(datagram.size()), 0,
             reinterpret_cast<const sockaddr *>(&target), sizeof target);
}

// Blocks until the ip command ends. QProcess::execute gives a negative result if the command
// cannot start or crashes, so those cases count as failure too.
bool run_ip(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("ip"), arguments) == 0;
}

// Each tag line is followed by its value line, the layout config_value() reads. The blank line
// after each key is its empty value: without it, "<key 1>" would read as "<key 2>".
const QByteArray kDefaultConfig = "<reset system>\nNO\n<install enabled>\nYES\n"
                                  "<subnet mask>\n255.255.255.0\n<gateway ip>\n0.0.0.0\n"
                                  "<primary name server>\n0.0.0.0\n<secondary name server>\n"
                                  "0.0.0.0\n<SSID>\ndefault\n<wireless mode>\n0\n<channel>\n6\n"
                                  "<Tx rate>\n11M\n<preamble>\nLong preamble\n"
                                  "<data encryption>\nNO\n<authentication mode>\nopen\n"
                                  "<key length>\n64 bit\n<key format>\nASCII\n<key select>\n1\n"
                                  "<key 1>\n\n<key 2>\n\n<key 3>\n\n<key 4>\n\n";

} // namespace

// Also the answer of execute() to an unknown command and a part of the program's usage text, so a
// new command needs a line here as well as a branch there.
const QString IpDeviceSimulator::kHelp =
    QStringLiteral("commands:\n"
                   "  dhcp                       broadcast a DHCP request now\n"
                   "  ack IP MASK GW DNS1 DNS2   play a DHCP server: acknowledge IP to this "
                   "device, which takes it\n"
                   "  reboot                     power cycle: back to installation unless <install "
                   "enabled> is NO\n"
                   "  state                      print the address and state\n"
                   "  config                     print config.ini\n"
                   "  quit");

IpDeviceSimulator::IpDeviceSimulator(IpDeviceOptions options, QObject *parent)
    : QObject(parent)
    , options_(std::move(options))
{
    search_support_ = device_traits(QString::fromLatin1(options_.host_name)).drm_support;
    // Only the wiring is done here; both timers stay idle until start() has the sockets and the
    // file ready.
    connect(&dhcp_timer_, &QTimer::timeout, this, &IpDeviceSimulator::send_dhcp_request);
    connect(&config_timer_, &QTimer::timeout, this, &IpDeviceSimulator::watch_config);
}

IpDeviceSimulator::~IpDeviceSimulator()
{
    // Asks the FTP server to end, kills it if it is still running after 2 seconds, and waits once
    // more so that the process is reaped. The event loop is blocked for about 3 seconds at worst.
    if (ftp_server_.state() != QProcess::NotRunning) {
        ftp_server_.terminate();
        if (!ftp_server_.waitForFinished(2000))
            ftp_server_.kill();
        ftp_server_.waitForFinished(1000);
    }
    // Descriptors stay at -1 until opened, so this also cleans up after a start() that failed
    // halfway.
    for (const int fd : {dhcp_client_socket_, dhcp_server_socket_, packet_socket_})
        if (fd >= 0)
            ::close(fd);
}

// Returns false with *error set at the first step that fails; what was opened by then is left to
// the destructor. A failure to set the address only gives a warning.
bool IpDeviceSimulator::start(QString *error)
{
    const QNetworkInterface adapter = QNetworkInterface::interfaceFromName(options_.interface);
    const auto mac = parse_mac_text(adapter.hardwareAddress());
    interface_index_ =
        static_cast<int>(::if_nametoindex(options_.interface.toLocal8Bit().constData()));
    // if_nametoindex() returns 0 for an unknown name. The MAC is needed further on for the DHCP
    // packets, search replies and default FTP password, and the index for the packet socket.
    if (!adapter.isValid() || !mac || interface_index_ == 0) {
        *error = QStringLiteral("no interface %1 with a MAC address").arg(options_.interface);
        return false;
    }
    mac_ = *mac;

    // Port 68 is the DHCP client's side and 67 the server's. Both are tried before the check, so
    // if both fail the error names port 67.
    dhcp_client_socket_ = broadcast_socket(options_.interface, 68, error);
    dhcp_server_socket_ = broadcast_socket(options_.interface, 67, error);
    if (dhcp_client_socket_ < 0 || dhcp_server_socket_ < 0)
        return false;

    // Echo requests addressed to the MAC arrive here even while the device
    // has no address of its own.
    packet_socket_ = ::socket(AF_PACKET, SOCK_DGRAM, htons(ETH_P_IP));
    // Because the socket is SOCK_DGRAM, the kernel strips the link header and read_packet() finds
    // the IP header at byte 0. Binding to the index limits it to this interface.
    sockaddr_ll link{};
    link.sll_family = AF_PACKET;
    link.sll_protocol = htons(ETH_P_IP);
    link.sll_ifindex = interface_index_;
    if (packet_socket_ < 0
        || ::bind(packet_socket_, reinterpret_cast<const sockaddr *>(&link), sizeof link) != 0) {
        *error = QStringLiteral("packet socket: ") + QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // The notifier fires again as long as packets are waiting, which is why read_packet() may take
    // just one per call.
    packet_notifier_ = new QSocketNotifier(packet_socket_, QSocketNotifier::Read, this);
    connect(packet_notifier_, &QSocketNotifier::activated, this, &IpDeviceSimulator::read_packet);

    search_socket_ = new QUdpSocket(this);
    if (!search_socket_->bind(QHostAddress::AnyIPv4, 10000)) {
        *error = QStringLiteral("search port: ") + search_socket_->errorString();
        return false;
    }
    connect(search_socket_, &QUdpSocket::readyRead, this, &IpDeviceSimulator::read_search);

    QDir().mkpath(options_.ftp_root);
    QFile config(QDir(options_.ftp_root).filePath(QStringLiteral("config.ini")));
    // An existing config.ini is kept, so settings survive from one run to the next.
    if (!config.exists() && config.open(QIODevice::WriteOnly))
        config.write(kDefaultConfig);
    config.close();
    // The present content becomes the baseline before polling starts; otherwise the first polls
    // would treat it as a new upload and restart the device.
    if (config.open(QIODevice::ReadOnly))
        config_seen_ = config.readAll();
    config_timer_.start(kConfigPollMs);

    // Error output is merged in so that the handler below traces both streams. It takes whole
    // lines only; a partial line waits for its end.
    ftp_server_.setProcessChannelMode(QProcess::MergedChannels);
    // The FTP server ends with the device, however the device ends.
    ftp_server_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    connect(&ftp_server_, &QProcess::readyRead, this, [this] {
        while (ftp_server_.canReadLine())
            emit trace(QStringLiteral("ftp: ")
                       + QString::fromLocal8Bit(ftp_server_.readLine()).trimmed());
    });
    // The -w switch grants write access, without which config.ini could not be uploaded. An empty
    // password option selects the one derived from mac_, so the MAC must be known by now.
    ftp_server_.start(
        options_.python,
        {QStringLiteral("-m"), QStringLiteral("pyftpdlib"), QStringLiteral("-p"),
         QString::number(options_.ftp_port), QStringLiteral("-d"), options_.ftp_root,
         QStringLiteral("-w"), QStringLiteral("-u"), QStringLiteral("root"), QStringLiteral("-P"),
         options_.ftp_password.isEmpty() ? default_ftp_password(mac_) : options_.ftp_password});
    // This only confirms that the interpreter was launched. Later trouble, such as a missing
    // Python module, shows up in the traced ftp lines.
    if (!ftp_server_.waitForStarted(5000)) {
        *error = QStringLiteral("FTP server: ") + ftp_server_.errorString();
        return false;
    }

    if (!set_address(options_.address))
        emit trace(QStringLiteral("warning: could not set the address"));
    emit trace(QStringLiteral("device %1 %2 on %3, search %4, ftp root %5")
                   .arg(mac_text(mac_), QString::fromLatin1(options_.host_name), options_.interface,
                        search_support_ ? QStringLiteral("answered") : QStringLiteral("ignored"),
                        options_.ftp_root));
    // One request goes out even with a preset address; it repeats on the timer only while there is
    // none.
    send_dhcp_request();
    if (!address_)
        dhcp_timer_.start(options_.dhcp_interval_ms);
    return true;
}

// Records the address, then makes the interface match: old addresses are flushed and the new one,
// if any, is added with the configured prefix length. address_ changes even if the commands fail.
// The add is tried after a failed flush too, but the result is true only if both succeeded.
bool IpDeviceSimulator::set_address(const std::optional<Ipv4Bytes> &address)
{
    address_ = address;
    bool ok = run_ip({QStringLiteral("addr"), QStringLiteral("flush"), QStringLiteral("dev"),
                      options_.interface});
    if (address)
        ok = run_ip(
                 {QStringLiteral("addr"), QStringLiteral("add"),
                  ipv4_text(*address) + QLatin1Char('/') + QString::number(options_.prefix_length),
                  QStringLiteral("dev"), options_.interface})
             && ok;
    return ok;
}

void IpDeviceSimulator::send_dhcp_request()
{
    // Without an address the request carries 0.0.0.0. The transaction counter is shared with
    // send_dhcp_ack() and raised before use, so the first packet carries 1.
    const Ipv4Bytes client = address_.value_or(Ipv4Bytes{});
    broadcast(dhcp_client_socket_, 67,
              device_dhcp_request(mac_, client, options_.host_name, ++transaction_));
    emit trace(QStringLiteral("dhcp> request ciaddr %1 host name %2")
                   .arg(ipv4_text(client), QString::fromLatin1(options_.host_name)));
}

void IpDeviceSimulator::send_dhcp_ack(const QStringList &words)
{
    DhcpLease lease;
    // The order matches the typed words: words[0] is the command itself, so fields[0] takes
    // words[1]. Nothing is sent or changed unless all five parse.
    Ipv4Bytes *fields[] = {&lease.address, &lease.mask, &lease.router, &lease.dns1, &lease.dns2};
    for (int i = 0; i < 5; ++i) {
        const auto value = parse_ipv4(words.value(i + 1));
        if (!value) {
            emit trace(QStringLiteral("usage: ack IP MASK GW DNS1 DNS2"));
            return;
        }
        *fields[i] = *value;
    }
    broadcast(dhcp_server_socket_, 68, dhcp_server_ack(mac_, lease, ++transaction_));
    emit trace(QStringLiteral("dhcp> acknowledgement %1 mask %2 router %3 dns %4 %5")
                   .arg(ipv4_text(lease.address), ipv4_text(lease.mask), ipv4_text(lease.router),
                        ipv4_text(lease.dns1), ipv4_text(lease.dns2)));
    // The address is set directly because nothing here reads the client socket; the broadcast is
    // for others on the network. With an address held, the repeating requests end.
    set_address(lease.address);
    dhcp_timer_.stop();
}

void IpDeviceSimulator::read_search()
{
    // Drains the queue, since readyRead is not emitted again for datagrams left unread.
    while (search_socket_->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = search_socket_->receiveDatagram();
        const QByteArray data = datagram.data();
        const QString from = QStringLiteral("%1:%2")
                                 .arg(datagram.senderAddress().toString())
                                 .arg(datagram.senderPort());
        // A search datagram is one type byte, 1 for a request or 3 for an acknowledgement, and a
        // 4-byte identifier. Size is tested first so that data[0] exists.
        if (data.size() != 5 || (data[0] != 1 && data[0] != 3)) {
            emit trace(
                QStringLiteral("search< %1 bytes from %2 ignored").arg(data.size()).arg(from));
            continue;
        }
        const QString id = QString::fromLatin1(data.mid(1).toHex());
        if (data[0] == 3) {
            emit trace(QStringLiteral("search< acknowledgement id %1 from %2").arg(id, from));
            continue;
        }
        emit trace(QStringLiteral("search< request id %1 from %2").arg(id, from));
        // The request is traced above in any case; it gets a reply only if the model supports
        // searching, an address is held and no restart is running.
        if (!search_support_ || !address_ || restarting_)
            continue;
        // The text after the last dash: "IP3133-ACME-0101" gives "0101". With no dash,
        // lastIndexOf() returns -1 and the whole name is used.
        const QByteArray version = options_.host_name.mid(options_.host_name.lastIndexOf('-') + 1);
        search_socket_->writeDatagram(
            device_search_reply(data.mid(1), options_.host_name, mac_, *address_, version),
            datagram.senderAddress(), static_cast<quint16>(datagram.senderPort()));
        emit trace(QStringLiteral("search> reply %1 to %2").arg(ipv4_text(*address_), from));
    }
}

void IpDeviceSimulator::read_packet()
{
    unsigned char packet[2048];
    sockaddr_ll from{};
    socklen_t from_size = sizeof from;
    const ssize_t size = ::recvfrom(packet_socket_, packet, sizeof packet, 0,
                                    reinterpret_cast<sockaddr *>(&from), &from_size);
    // 28 bytes are the shortest IP header, 20, plus the 8-byte ICMP header; a failed read returns
    // -1 and is dropped here too. PACKET_HOST keeps only packets sent to this interface's own MAC,
    // and protocol 1 is ICMP.
    if (size < 28 || from.sll_pkttype != PACKET_HOST || (packet[0] >> 4) != 4 || packet[9] != 1)
        return;
    // The low four bits count 32-bit words: 0x45 gives 20 bytes, 0x46 gives 24. With options
    // present the packet must be longer, so the size is checked again before the ICMP type, 8 for
    // an echo request, is read.
    const std::size_t header = (packet[0] & 0x0F) * 4u;
    if (static_cast<std::size_t>(size) < header + 8 || packet[header] != 8)
        return;
    const Ipv4Bytes target{packet[16], packet[17], packet[18], packet[19]};
    const quint16 sequence = static_cast<quint16>(packet[header + 6] | packet[header + 7] << 8);
    QString line =
        QStringLiteral("icmp< echo request to %1 sequence %2").arg(ipv4_text(target)).arg(sequence);
    // Only a device with no address adopts the one being pinged; later requests are just traced.
    // Replies are left to the kernel, which holds the address from then on.
    if (!address_ && !restarting_) {
        set_address(target);
        dhcp_timer_.stop();
        line += QStringLiteral(": address taken");
    } else if (restarting_) {
        line += QStringLiteral(": restarting, not answered");
    }
    emit trace(line);
}

void IpDeviceSimulator::watch_config()
{
    QFile file(QDir(options_.ftp_root).filePath(QStringLiteral("config.ini")));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray now = file.readAll();
    // Back to the known content, so a half-seen change is forgotten and a later one is judged
    // afresh.
    if (now == config_seen_) {
        config_candidate_.clear();
        return;
    }
    // Taken once it stays the same for a poll: the upload has ended.
    if (now != config_candidate_) {
        // Say polls read 300, 900 and 900 bytes: the first two land here as candidates, and the
        // third, if its bytes are unchanged, is taken.
        config_candidate_ = now;
        return;
    }
    // Set before the restart so that come_back() reports the new settings and the next poll sees
    // no change.
    config_seen_ = now;
    config_candidate_.clear();
    emit trace(QStringLiteral("config< new config.ini, %1 bytes").arg(now.size()));
    restart();
}

void IpDeviceSimulator::restart()
{
    restarting_ = true;
    dhcp_timer_.stop();
    // Flushes the interface without set_address(), which would also clear address_; come_back()
    // needs that value to restore the address.
    run_ip({QStringLiteral("addr"), QStringLiteral("flush"), QStringLiteral("dev"),
            options_.interface});
    emit trace(QStringLiteral("restart: silent for %1 ms").arg(options_.restart_ms));
    QTimer::singleShot(options_.restart_ms, this, &IpDeviceSimulator::come_back);
}

void IpDeviceSimulator::come_back()
{
    restarting_ = false;
    for (const char *tag :
         {"<reset system>", "<install enabled>", "<SSID>", "<wireless mode>", "<channel>",
          "<Tx rate>", "<preamble>", "<data encryption>", "<authentication mode>", "<key length>",
          "<key format>", "<key select>", "<key 1>", "<key 2>", "<key 3>", "<key 4>"})
        emit trace(QStringLiteral("setting %1 %2")
                       .arg(QLatin1StringView(tag), QString::fromLatin1(config_value(tag))));
    // Puts the kept address back on the interface, or leaves it bare if reboot() cleared it. The
    // steps after it repeat the end of start().
    set_address(address_);
    emit trace(QStringLiteral("restart: back at %1")
                   .arg(address_ ? ipv4_text(*address_) : QStringLiteral("no address")));
    send_dhcp_request();
    if (!address_)
        dhcp_timer_.start(options_.dhcp_interval_ms);
}

void IpDeviceSimulator::reboot()
{
    // Anything but exactly "NO", a missing tag included, clears the address, so the device returns
    // in its installation state. A restart after an upload skips this and keeps the address.
    if (config_value("<install enabled>") != "NO")
        address_.reset();
    restart();
}

QByteArray IpDeviceSimulator::config_value(const QByteArray &tag) const
{
    // Returns the line after the first one matching the tag. Trimming copes with CRLF files:
    // "<channel>\r\n6\r\n" gives "6". A missing tag, a tag on the last line and an empty value all
    // give an empty result.
    const QList<QByteArray> lines = config_seen_.split('\n');
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].trimmed() == tag)
            return lines[i + 1].trimmed();
    return {};
}

// Returns text for the caller to print. Commands that act on the device return nothing and report
// through trace().
QString IpDeviceSimulator::execute(const QString &line)
{
    const QStringList words = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString command = words.value(0);
    if (command == QLatin1StringView("dhcp")) {
        send_dhcp_request();
        return {};
    }
    if (command == QLatin1StringView("ack")) {
        send_dhcp_ack(words);
        return {};
    }
    if (command == QLatin1StringView("reboot")) {
        reboot();
        return {};
    }
    // Restarting takes precedence over the other two states, and the address shown then is the one
    // to be restored, not one on the interface.
    if (command == QLatin1StringView("state"))
        return QStringLiteral("state %1 %2")
            .arg(address_ ? ipv4_text(*address_) : QStringLiteral("0.0.0.0"),
                 restarting_
                     ? QStringLiteral("restarting")
                     : (address_ ? QStringLiteral("running") : QStringLiteral("installation")));
    if (command == QLatin1StringView("config"))
        return QString::fromLatin1(config_seen_);
    if (command == QLatin1StringView("quit")) {
        quit_ = true;
        return {};
    }
    // A blank line has no first word, so it gets no answer instead of the help text.
    return command.isEmpty() ? QString() : kHelp;
}

} // namespace vestra
