/*
 * Carries out the set-up's network steps on Linux. Pings go through one raw ICMP socket, which
 * open_pinger must have opened before ping is called and which the destructor closes. The
 * neighbour table is changed by running the "ip" tool, after a route lookup has named the
 * interface, while the FTP calls pass address, port and password on each time. The calls block, so
 * they belong on a worker thread.
 */
#include "ipsetter/engine/system_network.h"

#include "ipsetter/codec/icmp_echo.h"
#include "ipsetter/engine/ftp_transfer.h"

#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vestra {

namespace {

constexpr int kTimeoutMs = 2000;

QString failure(const char *what, int code)
{
    QString text = QStringLiteral("%1: %2\n").arg(QLatin1StringView(what)).arg(code);
    text += QString::fromLocal8Bit(std::strerror(code));
    if (code == EPERM || code == EACCES)
        text += QStringLiteral(" (run as root or grant CAP_NET_RAW)");
    return text;
}

// Cut to 32 bits, the count wraps after about 49.7 days. It only stamps the request; ping measures
// its waiting time separately.
quint32 tick_count_ms()
{
    using namespace std::chrono;
    return static_cast<quint32>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

sockaddr_in socket_address(const Ipv4Bytes &address)
{
    sockaddr_in target{};
    target.sin_family = AF_INET;
    // Copied without a byte swap, so Ipv4Bytes must be in network order, with 192 first for
    // 192.168.1.5.
    std::memcpy(&target.sin_addr, address.data(), 4);
    return target;
}

// Runs the "ip" tool with an argument list (never a shell line); its error
// output on failure.
bool run_ip(const QStringList &arguments, QString *output, QString *error_text)
{
    QProcess process;
    process.start(QStringLiteral("ip"), arguments);
    // The wait also fails when the tool cannot be started or runs longer than five seconds, so
    // those cases count as failures like a non-zero exit code.
    if (!process.waitForFinished(5000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        if (error_text)
            *error_text = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        return false;
    }
    if (output)
        *output = QString::fromLocal8Bit(process.readAllStandardOutput());
    return true;
}

// The interface through which this machine reaches the address.
QString route_device(const Ipv4Bytes &address, QString *problem)
{
    QString route;
    if (!run_ip({QStringLiteral("-o"), QStringLiteral("route"), QStringLiteral("get"),
                 ipv4_text(address)},
                &route, problem))
        return {};
    return QRegularExpression(QStringLiteral(" dev (\\S+)")).match(route).captured(1);
}

} // namespace

SystemNetwork::~SystemNetwork()
{
    if (socket_ >= 0)
        ::close(socket_);
}

bool SystemNetwork::open_pinger(QString *error)
{
    socket_ = ::socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
    if (socket_ < 0) {
        *error = failure("Initial WinSock Failed", errno);
        return false;
    }
    // Only whole seconds are passed: 2000 ms becomes 2 s. A constant below 1000 would become zero,
    // which these socket options take as no timeout at all.
    const timeval timeout{kTimeoutMs / 1000, 0};
    if (::setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0) {
        *error = failure("Failed to set recv timeout", errno);
        return false;
    }
    if (::setsockopt(socket_, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout) != 0) {
        *error = failure("Failed to set send timeout", errno);
        return false;
    }
    return true;
}

PingResult SystemNetwork::ping(const Ipv4Bytes &address, quint16 sequence, QString *error)
{
    // The low 16 bits of the process id, so 70000 becomes 4464. They tell this program's replies
    // from those of other pings on the machine.
    const auto identifier = static_cast<quint16>(::getpid() & 0xFFFF);
    const QByteArray request = encode_echo_request(identifier, sequence, tick_count_ms());
    const sockaddr_in target = socket_address(address);
    if (::sendto(socket_, request.constData(), static_cast<size_t>(request.size()), 0,
                 reinterpret_cast<const sockaddr *>(&target), sizeof target)
        < 0) {
        // A request that could not be sent within the send timeout counts as unanswered, so the
        // caller's loop goes on to its next try.
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return PingResult::kTimeout;
        *error = failure("sendto failed ", errno);
        return PingResult::kError;
    }
    // One fixed deadline for the whole wait. Foreign ICMP packets cannot lengthen it: if one
    // arrives after 1500 ms, the next poll gets only the remaining 500.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
    char buffer[1024];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0)
            return PingResult::kTimeout;
        pollfd readable{socket_, POLLIN, 0};
        const int ready = ::poll(&readable, 1, static_cast<int>(left));
        if (ready == 0)
            return PingResult::kTimeout;
        // A signal interrupted the wait; the loop goes on with the time that is left.
        if (ready < 0 && errno == EINTR)
            continue;
        // A failed poll is turned into -1 so that it shares the errno handling below with a failed
        // recv.
        const ssize_t size = ready < 0 ? -1 : ::recv(socket_, buffer, sizeof buffer, 0);
        if (size < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                continue;
            *error = failure("recvfrom failed ", errno);
            return PingResult::kError;
        }
        // The raw socket sees every ICMP packet; only ours from the device count.
        const auto reply = parse_echo_reply(QByteArrayView(buffer, size));
        // The sequence number is not compared, so a late answer to an earlier request from this
        // process counts too.
        if (reply && reply->source == address && reply->identifier == identifier)
            return PingResult::kAnswered;
    }
}

bool SystemNetwork::neighbour_set(const Ipv4Bytes &address, const MacAddress &mac, QString *error)
{
    const QString target = ipv4_text(address);
    QString problem;
    // The entry belongs to one interface, so the route comes first; without a device nothing is
    // changed and the lookup's error text goes into the message.
    const QString device = route_device(address, &problem);
    if (!device.isEmpty()
        && run_ip({QStringLiteral("neigh"), QStringLiteral("replace"), target,
                   QStringLiteral("lladdr"),
                   mac_text(mac).replace(QLatin1Char('-'), QLatin1Char(':')), QStringLiteral("dev"),
                   device, QStringLiteral("nud"), QStringLiteral("permanent")},
                  nullptr, &problem))
        return true;
    *error = QStringLiteral("The address %1 cannot be bound to %2: %3 (run as root or grant "
                            "CAP_NET_ADMIN)")
                 .arg(target, mac_text(mac), problem);
    return false;
}

void SystemNetwork::neighbour_delete(const Ipv4Bytes &address)
{
    // Often there is no entry to delete; that is no fault.
    const QString device = route_device(address, nullptr);
    // The delete command needs the interface too, so an address without a route is left alone. The
    // null pointers discard output and errors.
    if (!device.isEmpty())
        run_ip({QStringLiteral("neigh"), QStringLiteral("del"), ipv4_text(address),
                QStringLiteral("dev"), device},
               nullptr, nullptr);
}

bool SystemNetwork::ftp_login(const Ipv4Bytes &address, const FtpLogin &login)
{
    return ftp_check_login(ipv4_text(address), login.port, login.password);
}

FtpFetch SystemNetwork::ftp_download(const Ipv4Bytes &address, const FtpLogin &login)
{
    // The limit makes an oversized file come back marked as too large, which the worker refuses to
    // rewrite.
    return ftp_fetch(ipv4_text(address), login.port, login.password, QStringLiteral("config.ini"),
                     kMaxConfigBytes);
}

bool SystemNetwork::ftp_upload(const Ipv4Bytes &address, const FtpLogin &login,
                               const QByteArray &file)
{
    return ftp_store(ipv4_text(address), login.port, login.password, QStringLiteral("config.ini"),
                     file);
}

void SystemNetwork::pause_ms(int ms)
{
    // Sleeps on the calling thread for the full time, so a stop request is noticed only
    // afterwards.
    QThread::msleep(static_cast<unsigned long>(ms));
}

} // namespace vestra
